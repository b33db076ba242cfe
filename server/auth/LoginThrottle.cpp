#include "auth/LoginThrottle.h"

#include "platform/Clock.h"

LoginThrottle::LoginThrottle(const Clock &clock, qsizetype capacity)
    : m_clock(clock)
    , m_capacity(std::max<qsizetype>(1, capacity))
{
}

QString LoginThrottle::keyOf(const QString &account, const QString &address)
{
    return account + u'\n' + address;
}

qint64 LoginThrottle::secondsToWait(const QString &account, const QString &address) const
{
    std::lock_guard guard(m_mutex);
    const auto it = m_entries.constFind(keyOf(account, address));
    if (it == m_entries.cend())
        return 0;
    return std::max<qint64>(0, it->lockedUntil - m_clock.nowSeconds());
}

void LoginThrottle::recordFailure(const QString &account, const QString &address)
{
    std::lock_guard guard(m_mutex);
    const qint64 now = m_clock.nowSeconds();
    const QString key = keyOf(account, address);
    if (!m_entries.contains(key) && m_entries.size() >= m_capacity)
        makeRoom(now);
    Entry &entry = m_entries[key];
    ++entry.failures;
    entry.lastFailure = now;
    if (entry.failures > kFreeFailures) {
        const int doublings = std::min(entry.failures - kFreeFailures - 1, 20);
        entry.lockedUntil = now + std::min<qint64>(qint64(1) << doublings, kMaxLockSeconds);
    }
}

void LoginThrottle::recordSuccess(const QString &account, const QString &address)
{
    std::lock_guard guard(m_mutex);
    m_entries.remove(keyOf(account, address));
}

qsizetype LoginThrottle::size() const
{
    std::lock_guard guard(m_mutex);
    return m_entries.size();
}

// Forgets entries whose last wait ended long ago; when all are recent, the
// one with the oldest failure goes, so the table stays within its capacity.
void LoginThrottle::makeRoom(qint64 now)
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->lockedUntil + kMaxLockSeconds < now && it->lastFailure + kMaxLockSeconds < now)
            it = m_entries.erase(it);
        else
            ++it;
    }
    if (m_entries.size() < m_capacity)
        return;
    auto oldest = m_entries.begin();
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->lastFailure < oldest->lastFailure)
            oldest = it;
    }
    m_entries.erase(oldest);
}
