/*
 * Builds each request from the base address and default headers, sends it through the transport,
 * and returns the decoded reply or one ApiError. send() makes at most two attempts: a 401 asks the
 * session to renew and, on success, the same request goes once more. A generation counter, raised
 * by resetForcedSignOut(), marks requests sent before a restart, so their 401 ends them without
 * renewing or signing out. m_signOutStarted makes the sign-out happen once per generation, however
 * many requests fail together.
 */
#include "api/HttpClient.h"

#include "api/AnswerBody.h"
#include "api/ApiError.h"
#include "api/HttpTransport.h"
#include "api/JsonText.h"
#include "api/SessionHandler.h"

#include <QJsonObject>

namespace {

// Message of every Unauthorized error raised here, always with status 401.
const QString kUnauthorized = QStringLiteral("UNAUTHORIZED");

// Decides by type alone: an empty array counts as a body, so [] is sent as well.
bool isEmptyBody(const QJsonValue &body)
{
    switch (body.type()) {
    case QJsonValue::Undefined:
    case QJsonValue::Null:
        return true;
    case QJsonValue::Double:
        return body.toDouble() == 0.0;
    case QJsonValue::String:
        return body.toString().isEmpty();
    case QJsonValue::Bool:
        return !body.toBool();
    case QJsonValue::Array:
    case QJsonValue::Object:
        return false;
    }
    return false;
}

// Replaces the transport's technical text for unreachable and timed-out servers with a message for
// the user; the kind is kept and the status becomes 0. Server, Unauthorized and Certificate errors
// are returned unchanged.
ApiError translated(const ApiError &error)
{
    switch (error.kind()) {
    case ApiError::Kind::Transport:
        return {error.kind(),
                QStringLiteral("Não foi possível conectar ao servidor. Verifique sua conexão de internet.")};
    case ApiError::Kind::Timeout:
        return {error.kind(),
                QStringLiteral("O servidor demorou para responder. Tente novamente em instantes.")};
    case ApiError::Kind::Server:
    case ApiError::Kind::Unauthorized:
    case ApiError::Kind::Certificate:
        return error;
    }
    return error;
}

} // namespace

// Transport and session are held by reference, so both must outlive the client.
HttpClient::HttpClient(HttpTransport &transport, SessionHandler &session, QString baseURL, int timeout,
                       HttpHeaders defaultHeaders)
    : m_transport(transport)
    , m_session(session)
    , m_baseURL(std::move(baseURL))
    , m_timeout(timeout)
    , m_defaultHeaders(std::move(defaultHeaders))
{
}

QCoro::Task<QJsonValue> HttpClient::get(const QString &path)
{
    return request(path, "GET");
}

QCoro::Task<QJsonValue> HttpClient::del(const QString &path)
{
    return request(path, "DELETE");
}

QCoro::Task<QJsonValue> HttpClient::post(const QString &path, const QJsonValue &body, const QByteArray &writeKey)
{
    return request(path, "POST", body, writeKey);
}

QCoro::Task<QJsonValue> HttpClient::put(const QString &path, const QJsonValue &body)
{
    return request(path, "PUT", body);
}

QCoro::Task<QJsonValue> HttpClient::patch(const QString &path, const QJsonValue &body)
{
    return request(path, "PATCH", body);
}

QCoro::Task<QJsonValue> HttpClient::request(const QString &path, const QByteArray &method,
                                            const QJsonValue &body, const QByteArray &writeKey)
{
    // The body and the write key are added on top of the prepared request; the Outbox calls
    // request() directly with its stored method.
    HttpRequest prepared = prepare(path, method);
    if (!isEmptyBody(body))
        prepared.body = JsonText::serialize(body);
    // The key is part of the kept request, so both attempts, including the repeat after a renewal,
    // carry the same key.
    if (!writeKey.isEmpty())
        prepared.headers.append({"Idempotency-Key", writeKey});
    return send(std::move(prepared));
}

QCoro::Task<QJsonValue> HttpClient::upload(const QString &path, const UploadFile &file)
{
    HttpRequest prepared = prepare(path, "POST");
    // The transport sets the multipart content type itself.
    prepared.headers = {{"Accept", "application/json"}};
    prepared.file = file;
    return send(std::move(prepared));
}

void HttpClient::forceSignOut()
{
    if (m_signOutStarted)
        return;
    m_signOutStarted = true;
    m_session.endSession();
}

HttpRequest HttpClient::prepare(const QString &path, const QByteArray &method) const
{
    HttpRequest prepared;
    prepared.method = method;
    prepared.url = QUrl(path.startsWith(QLatin1String("http")) ? path : m_baseURL + path);
    prepared.headers = m_defaultHeaders;
    return prepared;
}

QCoro::Task<QJsonValue> HttpClient::send(HttpRequest request)
{
    // The request is kept whole (body or file included) so that a renewed
    // session repeats exactly what was sent.
    const int generation = m_generation;
    try {
        // An empty result means the session was renewed and the request goes again.
        if (std::optional<QJsonValue> result = co_await attempt(request, generation))
            co_return *result;
        // Second and last attempt; an empty result here means a second renewal.
        if (std::optional<QJsonValue> result = co_await attempt(request, generation))
            co_return *result;
        // Renewed a second time: the request is never sent a third time.
        throw ApiError(ApiError::Kind::Unauthorized, kUnauthorized, 401);
    } catch (const ApiError &error) {
        // Failures of either attempt leave through translated(), so callers see user-facing text
        // for transport and time-out failures.
        throw translated(error);
    }
}

QCoro::Task<std::optional<QJsonValue>> HttpClient::attempt(const HttpRequest &request, int generation)
{
    // Time-out, transport and certificate failures are thrown by the transport and pass through
    // attempt() untouched.
    const HttpReply reply = co_await m_transport.fetchWithTimeout(request, m_timeout);

    // Sent before the interface restarted: its session is over already.
    if (reply.status == 401 && generation != m_generation)
        throw ApiError(ApiError::Kind::Unauthorized, kUnauthorized, 401);
    if (reply.status == 401) {
        bool renewed = false;
        try {
            // A renewal that throws counts the same as a refused renewal.
            renewed = co_await m_session.renewSession();
        } catch (const std::exception &) {
            renewed = false;
        }
        // send() decides whether another repeat is allowed.
        if (renewed)
            co_return std::nullopt;
        // The session ended meanwhile (the user signed out): nothing to force.
        if (generation != m_generation)
            throw ApiError(ApiError::Kind::Unauthorized, kUnauthorized, 401);
        // Only a current-generation request whose renewal failed reaches the sign-out, and
        // forceSignOut() keeps that to once.
        forceSignOut();
        throw ApiError(ApiError::Kind::Unauthorized, kUnauthorized, 401);
    }
    // Any status outside 200–299 other than 401 becomes a Server error carrying that status, which
    // the Outbox reads to tell a refusal from a passing failure.
    if (!reply.ok())
        throw ApiError::server(AnswerBody::errorMessage(reply), reply.status);
    co_return AnswerBody::value(reply);
}
