#pragma once

#include "http/HttpLimits.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class HttpConnection;

// The open connections, where each comes from and how far it is with its
// request, so that a flood of connections cannot lock everyone else out: one
// address holds at most its share, and when the server is full a newcomer
// takes the place of the connection that has waited longest without
// finishing a request (one that trickles its headers or says nothing). Under
// load such connections also get a shorter deadline than idle kept-alive ones.
// The I/O threads and the connections' own handlers use it together.
class ConnectionTable
{
public:
    using Clock = std::chrono::steady_clock;

    struct Admission
    {
        bool admitted = false;
        // The connection that gives way to the new one; to be closed.
        std::shared_ptr<HttpConnection> displaced;
    };

    explicit ConnectionTable(const HttpLimits &limits);

    // Takes a new connection in, unless its address holds its share already
    // or every place is taken by a connection that may not be displaced.
    // A trusted proxy has no share: its connections carry the requests of
    // every client behind it, and it keeps each client to its own share (see
    // the server's README); they count against the whole only.
    Admission admit(const std::shared_ptr<HttpConnection> &connection, const std::string &address,
                    bool trustedProxy = false);
    // The first bytes of a request arrived on a kept-alive connection.
    void requestStarted(const HttpConnection *connection);
    // The whole request arrived; it is being answered.
    void requestComplete(const HttpConnection *connection);
    // Answered; the connection waits for its next request.
    void waitingForNext(const HttpConnection *connection);
    void remove(const HttpConnection *connection);

    // Once three quarters of the places are taken: the unfinished requests
    // older than the shorter deadline, taken out of the table, to be closed.
    std::vector<std::shared_ptr<HttpConnection>> takeOverdue(Clock::time_point now);
    // Every connection, taken out of the table (the server stops).
    std::vector<std::shared_ptr<HttpConnection>> takeAll();

private:
    enum class Phase
    {
        Unfinished, // from the connection or the first byte of a request to its last
        Busy,       // answered by a worker, or the answer is being written
        Idle,       // kept alive between requests
    };
    struct Entry
    {
        std::weak_ptr<HttpConnection> connection;
        std::string address;
        Phase phase = Phase::Unfinished;
        Clock::time_point since;
        // Orders entries that began their phase at the same instant.
        std::uint64_t order = 0;
    };

    void enter(const HttpConnection *connection, Phase phase, bool keepStart);
    // The connection to give way when the table is full; none if all are busy.
    const HttpConnection *displaceable() const;
    std::shared_ptr<HttpConnection> take(const HttpConnection *connection);
    bool underPressure() const;

    const HttpLimits m_limits;
    std::mutex m_mutex;
    std::unordered_map<const HttpConnection *, Entry> m_entries;
    std::unordered_map<std::string, int> m_perAddress;
    std::uint64_t m_order = 0;
};
