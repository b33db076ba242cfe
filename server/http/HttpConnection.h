#pragma once

#include "http/HttpLimits.h"
#include "http/RouteTable.h"

#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <QString>
#include <memory>
#include <optional>

class ConnectionTable;
class TrustedProxies;

// One client connection: reads requests under the limits, hands each whole
// request to a worker thread and writes the answer back, as often as the
// client keeps the connection alive. Nothing here blocks on the client, so a
// slow one holds only its socket and a bounded buffer. It tells the table of
// connections how far it is, and leaves it when it ends.
class HttpConnection : public std::enable_shared_from_this<HttpConnection>
{
public:
    HttpConnection(boost::asio::ip::tcp::socket socket, const RouteTable &routes, const HttpLimits &limits,
                   const TrustedProxies &proxies, boost::asio::thread_pool &workers, ConnectionTable &table);
    ~HttpConnection();

    const std::string &remoteAddress() const { return m_remoteAddress; }
    void start();
    // Closes the socket, from any thread; pending reads and writes end with
    // an error.
    void close();

private:
    void awaitRequest();
    void readHeader();
    void onHeader(boost::beast::error_code ec);
    void readBody();
    void onRequest(boost::beast::error_code ec);
    void refuse(int status, const QString &message);
    void answer(RouteTable::Reply reply);
    void answerWithFile(RouteTable::Reply reply);
    template<class Message>
    void send(std::shared_ptr<Message> message);
    void closeAfterAnswer();
    void drain();

    boost::beast::tcp_stream m_stream;
    boost::beast::flat_buffer m_buffer;
    std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> m_parser;
    const RouteTable &m_routes;
    const HttpLimits &m_limits;
    const TrustedProxies &m_proxies;
    boost::asio::thread_pool &m_workers;
    ConnectionTable &m_table;
    std::string m_remoteAddress;
    bool m_keepAlive = false;
    bool m_head = false;
    std::string m_range;
    std::uint64_t m_drained = 0;
};
