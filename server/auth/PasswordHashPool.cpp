#include "auth/PasswordHashPool.h"

#include <algorithm>
#include <sys/resource.h>
#include <unistd.h>

PasswordHashPool::PasswordHashPool(int threads, std::size_t maxWaiting)
    : m_maxWaiting(maxWaiting)
{
    for (int i = 0; i < std::max(1, threads); ++i)
        m_threads.emplace_back([this] { serve(); });
}

PasswordHashPool::~PasswordHashPool()
{
    // Dropped after the threads end, outside the lock: the work holds its
    // connection, whose end takes other locks.
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        dropped.swap(m_waiting);
    }
    m_wake.notify_all();
    for (std::thread &thread : m_threads)
        thread.join();
}

bool PasswordHashPool::trySubmit(std::function<void()> work)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping || m_waiting.size() >= m_maxWaiting)
            return false;
        m_waiting.push_back(std::move(work));
    }
    m_wake.notify_one();
    return true;
}

std::size_t PasswordHashPool::waiting() const
{
    std::lock_guard lock(m_mutex);
    return m_waiting.size();
}

void PasswordHashPool::serve()
{
    // Below the request threads: where the cores are short, a hash waits
    // rather than a read. (On Linux the priority is the thread's own.)
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kNiceness);
    while (true) {
        std::function<void()> work;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_waiting.empty(); });
            if (m_stopping)
                return;
            work = std::move(m_waiting.front());
            m_waiting.pop_front();
        }
        work();
    }
}
