#pragma once

#include "auth/SignInLimits.h"

#include <QString>

class Clock;
class Database;

// Slows down password guessing, in two ways.
//
// Per account: after a few failed logins for one account from one address,
// every further failure there makes the next attempt wait twice as long as
// the previous one (up to a quarter of an hour). Only that address waits:
// someone guessing cannot keep the user out from the shop's own machines. A
// successful login clears it.
//
// Per address: an address may fail a number of times under any names at
// once, and then once more every few seconds (the budget of SignInLimits),
// so that new names bring no new tries. Each attempt takes its failure
// before the password is hashed, so attempts running side by side cannot
// all pass; one that succeeds, or is never hashed, gives it back.
//
// Both live in the database, so that every server instance over it holds
// back the same guesser.
class LoginThrottle
{
public:
    static constexpr int kFreeFailures = 4;
    static constexpr qint64 kMaxLockSeconds = 15 * 60;
    // Failures are remembered also for invented names and addresses; each
    // table never holds more than this many, the oldest going first.
    static constexpr qsizetype kDefaultCapacity = 10000;

    LoginThrottle(Database &database, const Clock &clock, const SignInLimits &limits,
                  qsizetype capacity = kDefaultCapacity);

    // Seconds until the next attempt for this account from this address is
    // heard; 0 when now.
    qint64 secondsToWait(const QString &account, const QString &address) const;
    void recordFailure(const QString &account, const QString &address);
    void recordSuccess(const QString &account, const QString &address);
    qsizetype size() const;

    // Seconds until the address has a failure to spend; 0 when now. Only
    // reads, so that a flood past its budget costs little.
    qint64 addressWait(const QString &address) const;
    // Takes one failure of the address's budget for an attempt about to be
    // made: 0 when taken, else the seconds until one is free.
    qint64 takeAddressFailure(const QString &address);
    // Gives it back: the attempt succeeded, or was not made.
    void returnAddressFailure(const QString &address);

private:
    Database &m_database;
    const Clock &m_clock;
    const qint64 m_addressFailures;
    const qint64 m_addressFailureSeconds;
    const qsizetype m_capacity;
};
