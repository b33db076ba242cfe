/*
 * Runs the listener on one io_context, served by the thread that calls run plus ioThreads−1 more.
 * bind opens the acceptor, and run starts an accept loop and a periodic sweep on it. Each accepted
 * socket becomes an HttpConnection that the ConnectionTable admits or refuses, possibly displacing
 * another. Handlers run on a separate worker pool. stop only stops the io_context; run then closes
 * the acceptor, waits for the workers, closes the remaining connections and polls once, so their
 * pending operations complete.
 */
#include "http/HttpServer.h"

#include "http/ConnectionTable.h"
#include "http/HttpConnection.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>

#include <algorithm>
#include <thread>
#include <vector>

namespace asio = boost::asio;
using tcp = boost::asio::ip::tcp;

struct HttpServer::State
{
    State(int workerCount, const HttpLimits &limits)
        : connections(limits)
        , workers(static_cast<std::size_t>(workerCount))
    {
    }

    // Before the I/O context: handlers it still holds when it goes hold
    // connections, which leave the table as they end.
    ConnectionTable connections;
    asio::io_context io;
    tcp::acceptor acceptor{io};
    asio::steady_timer sweeper{io};
    asio::steady_timer acceptPause{io};
    asio::thread_pool workers;
};

HttpServer::HttpServer(const RouteTable &routes, HttpLimits limits, TrustedProxies proxies)
    : m_routes(routes)
    , m_limits(limits)
    , m_proxies(std::move(proxies))
    , m_state(std::make_unique<State>(std::max(1, limits.workers), limits))
{
}

HttpServer::~HttpServer()
{
    stop();
    // stop() only ends the io_context; the join waits for running handlers, so none is still
    // running when m_state is destroyed.
    m_state->workers.join();
}

bool HttpServer::bind(const std::string &host, int port, QString *error)
{
    boost::system::error_code ec;
    // A literal address is used as is; otherwise the name is resolved and only its first result is
    // taken.
    asio::ip::address address = asio::ip::make_address(host, ec);
    if (ec) {
        tcp::resolver resolver(m_state->io);
        const auto results = resolver.resolve(host, std::to_string(port), ec);
        if (ec || results.empty()) {
            *error = QStringLiteral("cannot resolve the address %1").arg(QString::fromStdString(host));
            return false;
        }
        address = results.begin()->endpoint().address();
    }
    const tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
    tcp::acceptor &acceptor = m_state->acceptor;
    acceptor.open(endpoint.protocol(), ec);
    // SO_REUSEADDR only lets a restarted server bind while old connections
    // linger in TIME_WAIT; without SO_REUSEPORT a live listener keeps its port.
    if (!ec)
        acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    // Each step runs only when the one before succeeded, so ec holds the first failure.
    if (!ec)
        acceptor.bind(endpoint, ec);
    if (!ec)
        acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        const QString where = QStringLiteral("%1:%2").arg(QString::fromStdString(host)).arg(port);
        *error = ec == asio::error::address_in_use
                     ? QStringLiteral("port %1 is already in use on %2").arg(port).arg(QString::fromStdString(host))
                     : QStringLiteral("cannot listen on %1: %2").arg(where, QString::fromStdString(ec.message()));
        boost::system::error_code ignored;
        // Closing the acceptor lets a later bind open it again.
        acceptor.close(ignored);
        return false;
    }
    // Read back from the socket, so binding port 0 reports the port the system chose.
    m_port = acceptor.local_endpoint().port();
    return true;
}

int HttpServer::port() const
{
    return m_port;
}

void HttpServer::accept()
{
    m_state->acceptor.async_accept(asio::make_strand(m_state->io), [this](boost::system::error_code ec,
                                                                          tcp::socket socket) {
        // Once run has closed the acceptor, the pending accept completes here and the loop ends
        // instead of re-arming.
        if (!m_state->acceptor.is_open())
            return;
        if (ec == asio::error::no_descriptors || ec == asio::error::no_buffer_space ||
            ec == asio::error::no_memory) {
            // The connection stays queued: accepting again at once would
            // only spin until some other connection ends.
            m_state->acceptPause.expires_after(std::chrono::milliseconds(50));
            m_state->acceptPause.async_wait([this](boost::system::error_code) { accept(); });
            return;
        }
        // Any other accept error drops that attempt and waits for the next connection.
        if (ec) {
            accept();
            return;
        }
        // Answers leave in one piece; without this the peer's delayed
        // acknowledgement holds back every answer after the first.
        socket.set_option(tcp::no_delay(true), ec);
        // Each socket gets its own strand from make_strand, so the handlers of one connection
        // never run at once on different I/O threads.
        auto connection = std::make_shared<HttpConnection>(std::move(socket), m_routes, m_limits, m_proxies,
                                                           m_state->workers, m_state->connections);
        // The last argument says whether the peer is a trusted proxy. A connection the table
        // displaces is closed, and one it does not admit is never started.
        const ConnectionTable::Admission admission = m_state->connections.admit(
            connection, connection->remoteAddress(), m_proxies.contains(connection->remoteAddress()));
        if (admission.displaced)
            admission.displaced->close();
        if (admission.admitted)
            connection->start();
        // The loop re-arms after every connection, admitted or not.
        accept();
    });
}

void HttpServer::sweep()
{
    // The sweep runs at a quarter of loadedRequestTimeout, but no more often than every 10 ms: 8 s
    // gives every 2 s, and 20 ms gives 10 ms.
    m_state->sweeper.expires_after(std::max<std::chrono::milliseconds>(std::chrono::milliseconds(10),
                                                                       m_limits.loadedRequestTimeout / 4));
    m_state->sweeper.async_wait([this](boost::system::error_code ec) {
        // The wait fails when the timer is cancelled or the context shuts down; the sweep then
        // stops re-arming.
        if (ec)
            return;
        for (const auto &connection : m_state->connections.takeOverdue(ConnectionTable::Clock::now()))
            connection->close();
        sweep();
    });
}

void HttpServer::run()
{
    m_running = true;
    accept();
    sweep();
    std::vector<std::thread> threads;
    // Starting at 1 counts the calling thread, so an ioThreads of 1 or less runs the context on
    // the caller alone.
    for (int i = 1; i < m_limits.ioThreads; ++i)
        threads.emplace_back([this] { m_state->io.run(); });
    m_state->io.run();
    for (std::thread &thread : threads)
        thread.join();
    boost::system::error_code ignored;
    m_state->acceptor.close(ignored);
    // Handlers still running finish; their answers go nowhere.
    m_state->workers.join();
    // Closing the connections ends their pending operations; running those
    // once more releases them, so every client sees its socket closed now.
    for (const auto &connection : m_state->connections.takeAll())
        connection->close();
    // A stopped io_context returns from run or poll at once until restarted. poll then runs the
    // ready handlers without blocking.
    m_state->io.restart();
    m_state->io.poll();
    m_running = false;
}

void HttpServer::stop()
{
    // Thread-safe, and it persists: called before run, it makes run return at once.
    m_state->io.stop();
}

bool HttpServer::isRunning() const
{
    return m_running;
}
