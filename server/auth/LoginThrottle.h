#pragma once

#include <QString>

class Clock;
class Database;

// Slows down password guessing: after a few failed logins for one account
// from one address, every further failure there makes the next attempt wait
// twice as long as the previous one (up to a quarter of an hour). Only that
// address waits: someone guessing cannot keep the user out from the shop's
// own machines. A successful login clears it. The count lives in the
// database, so that every server instance over it holds back the same
// guesser.
class LoginThrottle
{
public:
    static constexpr int kFreeFailures = 4;
    static constexpr qint64 kMaxLockSeconds = 15 * 60;
    // Failures are remembered also for invented names and addresses; the
    // table never holds more than this many, the oldest going first.
    static constexpr qsizetype kDefaultCapacity = 10000;

    LoginThrottle(Database &database, const Clock &clock, qsizetype capacity = kDefaultCapacity);

    // Seconds until the next attempt for this account from this address is
    // heard; 0 when now.
    qint64 secondsToWait(const QString &account, const QString &address) const;
    void recordFailure(const QString &account, const QString &address);
    void recordSuccess(const QString &account, const QString &address);
    qsizetype size() const;

private:
    Database &m_database;
    const Clock &m_clock;
    const qsizetype m_capacity;
};
