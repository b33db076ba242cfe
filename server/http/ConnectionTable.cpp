/*
 * Keeps each admitted connection under one mutex, with its address, its phase and an order number,
 * plus a count per address. Admission uses this to refuse a full address and, when the table is
 * full, to displace the oldest unfinished or idle connection. Under load, unfinished requests past
 * the shorter deadline are taken out. Entries hold weak pointers, so the table never keeps a
 * connection alive. Removals go through take, which keeps the per-address counts in step with the
 * entries.
 */
#include "http/ConnectionTable.h"

#include <algorithm>

ConnectionTable::ConnectionTable(const HttpLimits &limits)
    : m_limits(limits)
{
}

ConnectionTable::Admission ConnectionTable::admit(const std::shared_ptr<HttpConnection> &connection,
                                                  const std::string &address, bool trustedProxy)
{
    Admission admission;
    std::lock_guard lock(m_mutex);
    const auto counted = m_perAddress.find(address);
    // The floor of 1 keeps a zero or negative limit from refusing everyone; an address not yet in
    // the map passes.
    if (!trustedProxy && counted != m_perAddress.end() &&
        counted->second >= std::max(1, m_limits.maxConnectionsPerAddress))
        return admission;
    // When the table is full, one entry is swapped out, so the size stays at the limit. The
    // displaced connection goes to the caller to close, and is null if that connection is already
    // being destroyed.
    if (m_entries.size() >= static_cast<std::size_t>(std::max(1, m_limits.maxConnections))) {
        const HttpConnection *giving = displaceable();
        if (!giving)
            return admission;
        admission.displaced = take(giving);
    }
    ++m_perAddress[address];
    m_entries.emplace(connection.get(),
                      Entry{connection, address, Phase::Unfinished, Clock::now(), ++m_order});
    admission.admitted = true;
    return admission;
}

// The oldest unfinished request goes first: a slow or silent client can
// open another connection, a finished request would be lost. Failing that,
// the longest idle connection, whose client just opens a new one.
const HttpConnection *ConnectionTable::displaceable() const
{
    const HttpConnection *oldestUnfinished = nullptr;
    const HttpConnection *oldestIdle = nullptr;
    std::uint64_t unfinishedOrder = UINT64_MAX;
    std::uint64_t idleOrder = UINT64_MAX;
    for (const auto &[key, entry] : m_entries) {
        // Busy entries are never picked, so when every entry is Busy the result is null and admit
        // refuses.
        if (entry.phase == Phase::Unfinished && entry.order < unfinishedOrder) {
            oldestUnfinished = key;
            unfinishedOrder = entry.order;
        } else if (entry.phase == Phase::Idle && entry.order < idleOrder) {
            oldestIdle = key;
            idleOrder = entry.order;
        }
    }
    return oldestUnfinished ? oldestUnfinished : oldestIdle;
}

void ConnectionTable::enter(const HttpConnection *connection, Phase phase, bool keepStart)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_entries.find(connection);
    if (found == m_entries.end())
        return; // displaced or overdue: being closed
    Entry &entry = found->second;
    // A connection still Unfinished since its admission keeps that time and order, so its deadline
    // counts from the connection rather than from its first byte.
    if (keepStart && entry.phase == phase)
        return;
    entry.phase = phase;
    entry.since = Clock::now();
    entry.order = ++m_order;
}

void ConnectionTable::requestStarted(const HttpConnection *connection)
{
    // A new connection's request began with the connection itself.
    enter(connection, Phase::Unfinished, true);
}

void ConnectionTable::requestComplete(const HttpConnection *connection)
{
    enter(connection, Phase::Busy, false);
}

void ConnectionTable::waitingForNext(const HttpConnection *connection)
{
    enter(connection, Phase::Idle, false);
}

// Callers hold m_mutex. The address count exists because admit made it; it drops, and the key is
// erased at zero, so the map does not keep departed addresses.
std::shared_ptr<HttpConnection> ConnectionTable::take(const HttpConnection *connection)
{
    const auto found = m_entries.find(connection);
    if (found == m_entries.end())
        return nullptr;
    const auto address = m_perAddress.find(found->second.address);
    if (--address->second == 0)
        m_perAddress.erase(address);
    // The lock fails when the connection is already being destroyed; its entry is dropped all the
    // same.
    std::shared_ptr<HttpConnection> taken = found->second.connection.lock();
    m_entries.erase(found);
    return taken;
}

void ConnectionTable::remove(const HttpConnection *connection)
{
    std::lock_guard lock(m_mutex);
    take(connection);
}

bool ConnectionTable::underPressure() const
{
    // Example: maxConnections 1000 gives 750; with 1 the quotient is 0 and the floor of 1 applies.
    return m_entries.size() >= static_cast<std::size_t>(std::max(1, m_limits.maxConnections * 3 / 4));
}

std::vector<std::shared_ptr<HttpConnection>> ConnectionTable::takeOverdue(Clock::time_point now)
{
    std::vector<std::shared_ptr<HttpConnection>> overdue;
    std::lock_guard lock(m_mutex);
    if (!underPressure())
        return overdue;
    std::vector<const HttpConnection *> keys;
    for (const auto &[key, entry] : m_entries) {
        // since is reset on every phase change, so the age counts from the start of the current
        // request.
        if (entry.phase == Phase::Unfinished && now - entry.since >= m_limits.loadedRequestTimeout)
            keys.push_back(key);
    }
    // Keys are gathered first because take erases from the map, which would invalidate the loop's
    // iterators.
    for (const HttpConnection *key : keys) {
        if (auto connection = take(key))
            overdue.push_back(std::move(connection));
    }
    return overdue;
}

std::vector<std::shared_ptr<HttpConnection>> ConnectionTable::takeAll()
{
    std::vector<std::shared_ptr<HttpConnection>> all;
    std::lock_guard lock(m_mutex);
    for (const auto &[key, entry] : m_entries) {
        if (auto connection = entry.connection.lock())
            all.push_back(std::move(connection));
    }
    // Connections destroyed later call remove and find no entry.
    m_entries.clear();
    m_perAddress.clear();
    return all;
}
