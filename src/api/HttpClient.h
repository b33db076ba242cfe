#pragma once

#include "api/HttpRequest.h"
#include "api/UploadFile.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QString>
#include <optional>

class HttpTransport;
class SessionHandler;

// The request pipeline of every service. Each call yields the decoded answer
// (parsed JSON, else the raw text; undefined for 204) or fails with one
// ApiError whose message can be shown to the user. A 401 renews the session
// once and repeats the request once; a failed renewal signs the user out.
class HttpClient
{
public:
    HttpClient(HttpTransport &transport, SessionHandler &session, QString baseURL, int timeout = 10000,
               HttpHeaders defaultHeaders = jsonHeaders());

    QCoro::Task<QJsonValue> get(const QString &path);
    QCoro::Task<QJsonValue> del(const QString &path);
    // An absent or empty body (undefined, null, 0, "", false) sends no body; an
    // empty object is sent as {}.
    // With a write key, the request carries it as "Idempotency-Key" (see Outbox).
    QCoro::Task<QJsonValue> post(const QString &path, const QJsonValue &body = {}, const QByteArray &writeKey = {});
    QCoro::Task<QJsonValue> put(const QString &path, const QJsonValue &body = {});
    QCoro::Task<QJsonValue> patch(const QString &path, const QJsonValue &body = {});
    QCoro::Task<QJsonValue> upload(const QString &path, const UploadFile &file);

    QCoro::Task<QJsonValue> request(const QString &path, const QByteArray &method,
                                    const QJsonValue &body = {}, const QByteArray &writeKey = {});

    const QString &baseURL() const { return m_baseURL; }
    int timeout() const { return m_timeout; }

    // Runs the session's sign-out the first time only; later calls do nothing
    // until the interface has been restarted.
    void forceSignOut();
    // The session ended or the interface restarted: sign-outs are possible
    // again, and requests sent before now never sign anybody out.
    void resetForcedSignOut()
    {
        m_signOutStarted = false;
        ++m_generation;
    }

private:
    HttpRequest prepare(const QString &path, const QByteArray &method) const;
    QCoro::Task<QJsonValue> send(HttpRequest request);
    // One sending and the handling of its answer; nothing when the session was
    // renewed and the request should go again.
    QCoro::Task<std::optional<QJsonValue>> attempt(const HttpRequest &request, int generation);

    HttpTransport &m_transport;
    SessionHandler &m_session;
    QString m_baseURL;
    int m_timeout;
    HttpHeaders m_defaultHeaders;
    bool m_signOutStarted = false;
    int m_generation = 0;
};
