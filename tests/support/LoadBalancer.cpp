/*
 * Runs HAProxy as a child process for tests. start() writes a config into the temporary folder
 * with one frontend per entry, each bound to a fresh loopback port and balancing round robin over
 * its server ports, then launches the binary on that file and polls until every frontend port
 * accepts connections. The constructor calls start() up to three times, and a non-empty m_ports is
 * what marks the balancer as running; the destructor stops the process, first gently, then by
 * force.
 */
#include "LoadBalancer.h"

#include <QDeadlineTimer>
#include <algorithm>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace {
// Looks on PATH first, then in /usr/sbin; empty when neither has it, which is what isInstalled()
// checks.
QString haproxy()
{
    QString found = QStandardPaths::findExecutable(QStringLiteral("haproxy"));
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(QStringLiteral("haproxy"), {QStringLiteral("/usr/sbin")});
    return found;
}

// Binding port 0 lets the system pick a free port, but the probe closes on return, so another
// process may take the port before HAProxy binds it.
int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// True once a TCP connection opens within 200 ms, meaning something listens on that port.
bool accepts(int port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    return socket.waitForConnected(200);
}
} // namespace

LoadBalancer::LoadBalancer(const QList<Frontend> &frontends)
{
    // A port picked free may be taken before HAProxy binds it: try again.
    for (int attempt = 0; attempt < 3 && !isRunning(); ++attempt) {
        // start() leaves its ports filled when it fails, so they are cleared here to keep
        // isRunning() false and let the loop try again.
        if (!start(frontends))
            m_ports.clear();
    }
}

LoadBalancer::~LoadBalancer()
{
    m_process.terminate();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
}

bool LoadBalancer::isInstalled()
{
    return !haproxy().isEmpty();
}

bool LoadBalancer::start(const QList<Frontend> &frontends)
{
    if (!isInstalled() || !m_folder.isValid())
        return false;
    m_ports.clear();
    QString config = QStringLiteral("global\n    nbthread 1\n    maxconn 512\n"
                                    "defaults\n    mode http\n    option forwardfor\n"
                                    "    timeout connect 5s\n    timeout client 30s\n    timeout server 30s\n");
    for (qsizetype i = 0; i < frontends.size(); ++i) {
        const Frontend &frontend = frontends.at(i);
        m_ports << freePort();
        config += QStringLiteral("frontend f%1\n    bind 127.0.0.1:%2%3\n    default_backend b%1\n")
                      .arg(i)
                      .arg(m_ports.last())
                      .arg(frontend.certificate.isEmpty() ? QString()
                                                          : QStringLiteral(" ssl crt ") + frontend.certificate);
        config += QStringLiteral("backend b%1\n    balance roundrobin\n").arg(i);
        for (qsizetype s = 0; s < frontend.serverPorts.size(); ++s)
            config += QStringLiteral("    server s%1 127.0.0.1:%2\n").arg(s).arg(frontend.serverPorts.at(s));
    }
    QFile file(m_folder.filePath(QStringLiteral("haproxy.cfg")));
    if (!file.open(QIODevice::WriteOnly) || file.write(config.toUtf8()) < 0)
        return false;
    file.close();

    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(haproxy(), {QStringLiteral("-f"), file.fileName(), QStringLiteral("-db")});
    QDeadlineTimer deadline(10000);
    // Polls every 20 ms for up to 10 s, and stops early once the process has exited, as it does
    // when it cannot bind a port.
    while (!deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
        if (std::all_of(m_ports.cbegin(), m_ports.cend(), accepts))
            return true;
        QThread::msleep(20);
    }
    // Keeps what HAProxy printed (both channels are merged) for output(), and kills a process
    // still running so the next attempt starts without it.
    m_process.waitForFinished(1000);
    m_output += QString::fromUtf8(m_process.readAll());
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(1000);
    }
    return false;
}
