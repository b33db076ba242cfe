/*
 * A loopback TCP connection over plain POSIX sockets. The constructor makes the socket, bounds
 * every send and receive by the same time-out, can bind to another source address, and connects;
 * on failure the descriptor is -1. send writes until every byte has gone. readAnswer fills
 * m_pending until the end of the headers, parses status and headers, then reads Content-Length
 * bytes of body, and leaves any further bytes buffered for the next call. closedByServer reads
 * until the server's end of stream.
 */
#include "RawConnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

// The match ignores case; lines are split on '\n' and trimmed, which drops the '\r'. The first
// matching line wins, and a missing header gives an empty array.
QByteArray RawConnection::Answer::header(const QByteArray &name) const
{
    for (const QByteArray &line : headers.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        // colon > 0 skips lines without a name before the colon.
        if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

RawConnection::RawConnection(int port, int receiveTimeoutMs, const QByteArray &sourceAddress)
{
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Milliseconds split into seconds and microseconds, e.g. 10000 gives {10, 0} and 1500 gives
    // {1, 500000}.
    timeval timeout{receiveTimeoutMs / 1000, (receiveTimeoutMs % 1000) * 1000};
    ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    // Binding to another 127.x address before connecting makes the server see that address as the
    // peer.
    if (!sourceAddress.isEmpty()) {
        sockaddr_in source{};
        source.sin_family = AF_INET;
        ::inet_pton(AF_INET, sourceAddress.constData(), &source.sin_addr);
        ::bind(m_fd, reinterpret_cast<const sockaddr *>(&source), sizeof source);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<quint16>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // After a failed connect the descriptor is -1, so isConnected answers false.
    if (::connect(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

RawConnection::~RawConnection()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool RawConnection::send(const QByteArray &bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a peer that has closed into a failed send instead of a SIGPIPE.
        const ssize_t n = ::send(m_fd, bytes.constData() + sent, static_cast<size_t>(bytes.size() - sent),
                                 MSG_NOSIGNAL);
        // An error, a time-out or nothing written ends the send with false.
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

bool RawConnection::fill()
{
    char buffer[16384];
    const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
    // 0 is end of stream, below 0 an error or the receive time-out; either makes the caller stop
    // reading.
    if (n <= 0)
        return false;
    m_pending.append(buffer, n);
    return true;
}

RawConnection::Answer RawConnection::readAnswer()
{
    Answer answer;
    // When the stream ends or times out before "\r\n\r\n", the answer keeps status 0 and the bytes
    // read so far stay in m_pending.
    while (!m_pending.contains("\r\n\r\n")) {
        if (!fill())
            return answer;
    }
    const qsizetype end = m_pending.indexOf("\r\n\r\n");
    const QByteArray head = m_pending.left(end);
    m_pending.remove(0, end + 4);
    const qsizetype firstLineEnd = head.indexOf("\r\n");
    // The status is the second space-separated field of the status line, e.g. "HTTP/1.1 429 Too
    // Many Requests" gives 429; a missing field gives 0.
    answer.status = head.left(firstLineEnd).split(' ').value(1).toInt();
    answer.headers = firstLineEnd < 0 ? QByteArray() : head.mid(firstLineEnd + 2);
    // Without a Content-Length the length is 0 and the body is empty.
    const qsizetype length = answer.header("Content-Length").toLongLong();
    // If the stream ends early, the body is whatever arrived.
    while (m_pending.size() < length) {
        if (!fill())
            break;
    }
    answer.body = m_pending.left(length);
    // Only the body's bytes are consumed, so the start of a following answer on the same
    // connection stays buffered.
    m_pending.remove(0, answer.body.size());
    return answer;
}

bool RawConnection::closedByServer()
{
    char byte;
    while (true) {
        // Any bytes still arriving are discarded one by one until end of stream.
        const ssize_t n = ::recv(m_fd, &byte, 1, 0);
        if (n == 0)
            return true;
        // A reset counts as closed; a time-out or other error answers false.
        if (n < 0)
            return errno == ECONNRESET;
    }
}
