#include "auth/LoginThrottle.h"

#include "platform/Clock.h"

namespace {
// Failures are remembered per account name, also for names that do not
// exist; bounding the table keeps a flood of invented names from growing it.
constexpr qsizetype kMaxEntries = 10000;
} // namespace

LoginThrottle::LoginThrottle(const Clock &clock)
    : m_clock(clock)
{
}

qint64 LoginThrottle::secondsToWait(const QString &account) const
{
    std::lock_guard guard(m_mutex);
    const auto it = m_entries.constFind(account);
    if (it == m_entries.cend())
        return 0;
    return std::max<qint64>(0, it->lockedUntil - m_clock.nowSeconds());
}

void LoginThrottle::recordFailure(const QString &account)
{
    std::lock_guard guard(m_mutex);
    const qint64 now = m_clock.nowSeconds();
    if (m_entries.size() >= kMaxEntries)
        forgetStaleEntries(now);
    Entry &entry = m_entries[account];
    ++entry.failures;
    if (entry.failures > kFreeFailures) {
        const int doublings = std::min(entry.failures - kFreeFailures - 1, 20);
        entry.lockedUntil = now + std::min<qint64>(qint64(1) << doublings, kMaxLockSeconds);
    }
}

void LoginThrottle::recordSuccess(const QString &account)
{
    std::lock_guard guard(m_mutex);
    m_entries.remove(account);
}

void LoginThrottle::forgetStaleEntries(qint64 now)
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->lockedUntil + kMaxLockSeconds < now)
            it = m_entries.erase(it);
        else
            ++it;
    }
}
