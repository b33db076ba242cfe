#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

// What one client may take of the server. Connections cost no thread while
// they send or idle; these bounds keep slow or hostile ones from holding
// memory or sockets for long.
struct HttpLimits
{
    // Threads that run the handlers (each keeps its own database connection).
    // Writes are serialised, so more threads than cores only contend; the
    // password hashing of logins has a thread of its own (PasswordHashPool).
    int workers = 2;
    // Threads that move bytes; reading and writing never block on a client.
    int ioThreads = 1;
    // From a request's first byte to the end of its body, and for writing
    // an answer: a client sending one header line now and then is cut off.
    std::chrono::milliseconds requestTimeout{std::chrono::seconds(30)};
    // How long a kept-alive connection may wait for its next request.
    std::chrono::milliseconds idleTimeout{std::chrono::seconds(30)};
    // The request line and all header lines together, and how many headers.
    std::size_t maxHeaderBytes = 16 * 1024;
    std::size_t maxHeaderCount = 100;
    // Room for a 5 MB picture and its multipart framing; JSON bodies have a
    // tighter limit of their own.
    std::uint64_t maxBodyBytes = 6 * 1024 * 1024;
    // Open connections at most. A connection beyond them takes the place of
    // the one that has waited longest without finishing a request (then of
    // the longest idle one); when every connection is being answered, it is
    // closed at once.
    int maxConnections = 1000;
    // Open connections from one address at most; beyond them a new one is
    // closed at once. (Behind a proxy every client has the proxy's address.)
    int maxConnectionsPerAddress = 100;
    // Once three quarters of maxConnections are open, the deadline of a
    // request that has not arrived whole, counted from its first byte (or
    // from the connection, when it has said nothing yet). Idle kept-alive
    // connections keep idleTimeout.
    std::chrono::milliseconds loadedRequestTimeout{std::chrono::seconds(5)};
};
