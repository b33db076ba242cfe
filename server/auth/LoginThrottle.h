#pragma once

#include <QHash>
#include <QString>
#include <mutex>

class Clock;

// Slows down password guessing: after a few failed logins for one account,
// every further failure locks that account's logins for twice as long as the
// previous one (up to a quarter of an hour). A successful login clears it.
class LoginThrottle
{
public:
    static constexpr int kFreeFailures = 4;
    static constexpr qint64 kMaxLockSeconds = 15 * 60;

    explicit LoginThrottle(const Clock &clock);

    // Seconds until the next attempt for this account is heard; 0 when now.
    qint64 secondsToWait(const QString &account) const;
    void recordFailure(const QString &account);
    void recordSuccess(const QString &account);

private:
    struct Entry
    {
        int failures = 0;
        qint64 lockedUntil = 0;
    };
    void forgetStaleEntries(qint64 now);

    const Clock &m_clock;
    mutable std::mutex m_mutex;
    QHash<QString, Entry> m_entries;
};
