#pragma once

#include "http/HttpLimits.h"
#include "http/TrustedProxies.h"

#include <QString>
#include <atomic>
#include <memory>
#include <string>

class HttpConnection;
class RouteTable;

// The HTTP/1.1 listener, on Boost.Beast over Asio. A few threads move the
// bytes of every connection without waiting on any client, and a pool of
// workers runs the handlers of complete requests, so idle, slow or hostile
// connections cannot take the workers away from the others; nor can they
// take every connection (see ConnectionTable).
class HttpServer
{
public:
    HttpServer(const RouteTable &routes, HttpLimits limits, TrustedProxies proxies = {});
    ~HttpServer();

    // Binds the listening socket. The port is not shared: a port already in
    // use is an error, not a second listener splitting the connections.
    bool bind(const std::string &host, int port, QString *error);
    int port() const;
    // Serves until stop(); then every connection is closed.
    void run();
    // Ends run(), from any thread, also before run() has started.
    void stop();
    bool isRunning() const;

private:
    struct State;
    void accept();
    // Under load, closes the requests past the shorter deadline, now and then.
    void sweep();

    const RouteTable &m_routes;
    HttpLimits m_limits;
    TrustedProxies m_proxies;
    std::unique_ptr<State> m_state;
    int m_port = 0;
    std::atomic<bool> m_running{false};
};
