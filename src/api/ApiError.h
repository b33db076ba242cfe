#pragma once

#include <QString>

#include <exception>

// The one way an asynchronous operation fails: a message fit to show the user,
// plus the kind of failure, so that layers above can translate without parsing
// the text.
class ApiError : public std::exception
{
public:
    enum class Kind {
        Transport,    // the server could not be reached
        Timeout,      // no answer within the time-out
        Server,       // the server answered with an error, or something unexpected
        Unauthorized, // the session could not be renewed
        Certificate,  // the server's certificate was refused: nothing was sent
    };

    ApiError(Kind kind, QString message, int status = 0);

    Kind kind() const { return m_kind; }
    const QString &message() const { return m_message; }
    // The HTTP status of the answer behind the failure, 0 when there was none.
    int status() const { return m_status; }

    const char *what() const noexcept override { return m_utf8.constData(); }

    static ApiError server(QString message, int status = 0) { return {Kind::Server, std::move(message), status}; }

private:
    Kind m_kind;
    QString m_message;
    int m_status;
    QByteArray m_utf8;
};
