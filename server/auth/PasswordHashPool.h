#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// The threads that hash passwords for sign-ins. A hash takes tens of
// milliseconds of a core on purpose; on the request threads, a flood of
// sign-ins would keep every other request waiting behind them. Here they
// wait in a line of their own, bounded, so that a flood is refused at once
// instead of piling up.
class PasswordHashPool
{
public:
    PasswordHashPool(int threads, std::size_t maxWaiting);
    // Drops the work still waiting and waits for the work running.
    ~PasswordHashPool();
    PasswordHashPool(const PasswordHashPool &) = delete;
    PasswordHashPool &operator=(const PasswordHashPool &) = delete;

    // Queues the work; false when the line is full. The work must not throw.
    bool trySubmit(std::function<void()> work);
    // Work queued and not yet started.
    std::size_t waiting() const;

private:
    static constexpr int kNiceness = 10;
    void serve();

    const std::size_t m_maxWaiting;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_waiting;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};
