/*
 * Serves scripted HTTP answers on a loopback port. accept wires each new socket to readFrom, which
 * gathers its bytes in m_buffers until a whole request is in: the headers, then a body of
 * Content-Length bytes. readFrom records the request in m_requests and hands it to answer. answer
 * asks the handler for a Response and then writes it and disconnects, stays silent, or aborts the
 * socket. The disconnected handler drops the buffer and schedules the socket's deletion; the
 * destructor deletes any sockets still open.
 */
#include "ScriptedHttpPeer.h"

#include <QTcpSocket>

namespace {

// The reason phrase for a Response built without one of its own. Codes not listed here get the
// word Status.
QByteArray defaultReason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

} // namespace

ScriptedHttpPeer::ScriptedHttpPeer(Handler handler, QObject *parent)
    : QObject(parent)
    , m_handler(std::move(handler))
{
    connect(&m_server, &QTcpServer::newConnection, this, &ScriptedHttpPeer::accept);
    // Port 0 asks the system for a free port; baseUrl reads back the one chosen.
    m_server.listen(QHostAddress::LocalHost, 0);
}

ScriptedHttpPeer::~ScriptedHttpPeer()
{
    // The open connections go first, while the buffers they report to still exist.
    for (QTcpSocket *socket : m_server.findChildren<QTcpSocket *>()) {
        // Cutting the connections to this object first keeps the disconnected handler from running
        // while the socket is deleted.
        socket->disconnect(this);
        delete socket;
    }
}

void ScriptedHttpPeer::answerInOrder(QList<Response> responses)
{
    // The shared pointer lets every copy of the std::function consume one queue. Each request
    // takes the next response, in order.
    auto queue = std::make_shared<QList<Response>>(std::move(responses));
    m_handler = [queue](const Request &) {
        if (queue->isEmpty())
            return text(404, "no more scripted answers");
        return queue->takeFirst();
    };
}

QString ScriptedHttpPeer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

ScriptedHttpPeer::Response ScriptedHttpPeer::json(int status, const QByteArray &body, const QByteArray &reason)
{
    return {status, reason.isEmpty() ? defaultReason(status) : reason, body, {{"Content-Type", "application/json"}}};
}

ScriptedHttpPeer::Response ScriptedHttpPeer::text(int status, const QByteArray &body, const QByteArray &reason)
{
    return {status, reason.isEmpty() ? defaultReason(status) : reason, body, {{"Content-Type", "text/plain"}}};
}

ScriptedHttpPeer::Response ScriptedHttpPeer::silence()
{
    Response response;
    response.silent = true;
    return response;
}

ScriptedHttpPeer::Response ScriptedHttpPeer::hangUpNow()
{
    Response response;
    response.hangUp = true;
    return response;
}

void ScriptedHttpPeer::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void ScriptedHttpPeer::readFrom(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;

    Request request;
    // Splitting on '\n' alone leaves a '\r' at the end of each line; the trims below remove it.
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    request.method = requestLine.value(0);
    request.path = requestLine.value(1);
    // Starts at 1 to skip the request line. Lines without a colon, or starting with one, are
    // skipped, and a repeated header keeps its last value.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    // Waits for more bytes until the whole body is in; with no content-length header the body
    // counts as empty. Example: headers ending at index 100 with Content-Length 20 need 124 bytes
    // in the buffer.
    if (buffer.size() < headerEnd + 4 + length)
        return;
    request.body = buffer.mid(headerEnd + 4, length);
    // The whole buffer is cleared, so one request is read per connection.
    buffer.clear();
    m_requests.append(request);
    answer(socket, request);
}

void ScriptedHttpPeer::answer(QTcpSocket *socket, const Request &request)
{
    // With no handler set, every request gets a plain-text 404.
    const Response response = m_handler ? m_handler(request) : text(404, "no handler");
    // A silent response leaves the connection open and unanswered.
    if (response.silent)
        return;
    if (response.hangUp) {
        // abort drops the connection at once, sending nothing.
        socket->abort();
        return;
    }
    QByteArray raw = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + response.reason + "\r\n";
    for (const auto &[name, value] : response.headers)
        raw += name + ": " + value + "\r\n";
    // Content-Length is always computed here from the body, after the response's own headers.
    raw += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\nConnection: close\r\n\r\n";
    raw += response.body;
    socket->write(raw);
    // Closes once the write is sent, so each connection carries exactly one answer.
    socket->disconnectFromHost();
}
