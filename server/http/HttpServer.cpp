#include "http/HttpServer.h"

#include "http/HttpConnection.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>

#include <algorithm>
#include <thread>
#include <vector>

namespace asio = boost::asio;
using tcp = boost::asio::ip::tcp;

struct HttpServer::State
{
    explicit State(int workerCount)
        : workers(static_cast<std::size_t>(workerCount))
    {
    }

    asio::io_context io;
    tcp::acceptor acceptor{io};
    asio::thread_pool workers;
    std::atomic<int> openConnections{0};
    // Only the I/O threads touch this, and stop() after they have ended.
    std::vector<std::weak_ptr<HttpConnection>> connections;
};

HttpServer::HttpServer(const RouteTable &routes, HttpLimits limits)
    : m_routes(routes)
    , m_limits(limits)
    , m_state(std::make_unique<State>(std::max(1, limits.workers)))
{
}

HttpServer::~HttpServer()
{
    stop();
    m_state->workers.join();
}

bool HttpServer::bind(const std::string &host, int port, QString *error)
{
    boost::system::error_code ec;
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
        acceptor.close(ignored);
        return false;
    }
    m_port = acceptor.local_endpoint().port();
    return true;
}

int HttpServer::port() const
{
    return m_port;
}

void HttpServer::remember(const std::shared_ptr<HttpConnection> &connection)
{
    auto &connections = m_state->connections;
    if (connections.size() >= static_cast<std::size_t>(m_limits.maxConnections)) {
        connections.erase(std::remove_if(connections.begin(), connections.end(),
                                         [](const auto &weak) { return weak.expired(); }),
                          connections.end());
    }
    connections.push_back(connection);
}

void HttpServer::accept()
{
    m_state->acceptor.async_accept(asio::make_strand(m_state->io), [this](boost::system::error_code ec,
                                                                          tcp::socket socket) {
        if (!m_state->acceptor.is_open())
            return;
        if (!ec) {
            if (m_state->openConnections.load() >= m_limits.maxConnections) {
                socket.close(ec);
            } else {
                // Answers leave in one piece; without this the peer's delayed
                // acknowledgement holds back every answer after the first.
                socket.set_option(tcp::no_delay(true), ec);
                auto connection = std::make_shared<HttpConnection>(std::move(socket), m_routes, m_limits,
                                                                   m_state->workers, m_state->openConnections);
                remember(connection);
                connection->start();
            }
        }
        accept();
    });
}

void HttpServer::run()
{
    m_running = true;
    accept();
    std::vector<std::thread> threads;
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
    for (const auto &weak : m_state->connections) {
        if (const auto connection = weak.lock())
            connection->close();
    }
    m_state->connections.clear();
    m_state->io.restart();
    m_state->io.poll();
    m_running = false;
}

void HttpServer::stop()
{
    m_state->io.stop();
}

bool HttpServer::isRunning() const
{
    return m_running;
}
