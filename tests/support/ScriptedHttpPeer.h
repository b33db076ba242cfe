#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>

#include <functional>
#include <utility>

class QTcpSocket;

// A tiny HTTP/1.1 peer on a loopback port that answers what the test scripts.
// It exists for what a healthy server does not do on demand: time-outs,
// plain-text errors, 401 storms. Each answer closes its connection.
class ScriptedHttpPeer final : public QObject
{
    Q_OBJECT

public:
    struct Request
    {
        QByteArray method;
        QByteArray path; // with the query
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };

    struct Response
    {
        int status = 200;
        QByteArray reason = "OK";
        QByteArray body;
        QList<std::pair<QByteArray, QByteArray>> headers;
        bool silent = false; // never answers, to let the client time out
        bool hangUp = false; // closes the connection without an answer, as a lost network does

        Response &withHeader(const QByteArray &name, const QByteArray &value)
        {
            headers.append(std::pair(name, value));
            return *this;
        }
    };

    using Handler = std::function<Response(const Request &)>;

    explicit ScriptedHttpPeer(Handler handler = {}, QObject *parent = nullptr);
    ~ScriptedHttpPeer() override;

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    // Answers these in order, then 404 for anything more.
    void answerInOrder(QList<Response> responses);

    QString baseUrl() const;
    const QList<Request> &requests() const { return m_requests; }

    static Response json(int status, const QByteArray &body, const QByteArray &reason = {});
    static Response text(int status, const QByteArray &body, const QByteArray &reason = {});
    static Response silence();
    static Response hangUpNow();

private:
    void accept();
    void readFrom(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Request &request);

    QTcpServer m_server;
    Handler m_handler;
    QList<Request> m_requests;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};
