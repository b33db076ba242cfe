#pragma once

#include <QByteArray>
#include <QList>

// A plain loopback TCP connection for the tests that must send what no HTTP
// client library would: partial requests, odd headers, several requests on
// one connection. Every wait is bounded by a receive time-out.
class RawConnection
{
public:
    struct Answer
    {
        int status = 0; // 0: none (closed or timed out)
        QByteArray headers;
        QByteArray body;
        QByteArray header(const QByteArray &name) const;
    };

    // sourceAddress: another loopback address (127.0.0.2 …) to come from.
    explicit RawConnection(int port, int receiveTimeoutMs = 10000, const QByteArray &sourceAddress = {});
    ~RawConnection();
    RawConnection(const RawConnection &) = delete;
    RawConnection &operator=(const RawConnection &) = delete;

    bool isConnected() const { return m_fd >= 0; }
    int descriptor() const { return m_fd; }
    bool send(const QByteArray &bytes);
    // Reads one answer (its body by Content-Length).
    Answer readAnswer();
    // True once the server has closed its side (reads end of stream).
    bool closedByServer();

private:
    bool fill();

    int m_fd = -1;
    QByteArray m_pending;
};
