#pragma once

#include "api/HttpReply.h"
#include "api/HttpRequest.h"

#include <QCoroTask>
#include <QObject>

class QNetworkAccessManager;
class QNetworkCookieJar;

// Sends requests with the cookie store attached and a time-out running from the
// start. Cookies set by answers are kept by the store and go out with the next
// request. Never adds an Authorization header and always verifies certificates.
class HttpTransport final : public QObject
{
    Q_OBJECT

public:
    // Takes the jar over.
    HttpTransport(QNetworkCookieJar *cookieJar, int defaultTimeoutMs, QObject *parent = nullptr);

    int defaultTimeout() const { return m_defaultTimeoutMs; }
    // Requests sent and not yet answered, failed or timed out.
    int inFlight() const { return m_inFlight; }

    // Yields the answer whatever its status. Fails with ApiError::Timeout and
    // "Timeout: A requisição demorou mais de {ms}ms" when the time-out fires,
    // ApiError::Certificate with what is wrong with the server's certificate
    // when it is refused (the request never leaves: the connection ends in
    // its handshake), or ApiError::Transport with the network's own text when
    // no answer came.
    QCoro::Task<HttpReply> fetchWithTimeout(HttpRequest request, int timeoutMs);
    QCoro::Task<HttpReply> fetchWithTimeout(HttpRequest request)
    {
        return fetchWithTimeout(std::move(request), m_defaultTimeoutMs);
    }

Q_SIGNALS:
    // The server answered a request, whatever its status.
    void answered();
    // A request timed out or its connection failed: no answer came.
    void unanswered();

private:
    QNetworkAccessManager *m_manager;
    int m_defaultTimeoutMs;
    int m_inFlight = 0;
};
