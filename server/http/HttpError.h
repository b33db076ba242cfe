#pragma once

#include <QString>

// A refusal with its HTTP status and the Portuguese text shown to the user.
// Handlers throw it; the router answers it as an error envelope.
class HttpError
{
public:
    // retryAfterSeconds: when the same request may succeed if sent again
    // (answered as "Retry-After"); 0 for none.
    HttpError(int status, QString message, int retryAfterSeconds = 0)
        : m_status(status)
        , m_message(std::move(message))
        , m_retryAfterSeconds(retryAfterSeconds)
    {
    }

    int status() const { return m_status; }
    const QString &message() const { return m_message; }
    int retryAfterSeconds() const { return m_retryAfterSeconds; }

    static HttpError badRequest(const QString &message) { return {400, message}; }
    static HttpError forbidden()
    {
        return {403, QStringLiteral("Você não tem permissão para realizar esta operação.")};
    }
    static HttpError notFound(const QString &message) { return {404, message}; }
    static HttpError conflict(const QString &message) { return {409, message}; }

private:
    int m_status;
    QString m_message;
    int m_retryAfterSeconds = 0;
};
