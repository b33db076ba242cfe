#pragma once

#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// HAProxy (Debian's package) as its own process on free loopback ports, in
// front of server instances, as a shop deploys it: round robin over the
// instances, the client's address passed on in X-Forwarded-For, HTTPS ended
// here when a frontend has a certificate.
class LoadBalancer
{
public:
    struct Frontend
    {
        QList<int> serverPorts;
        // A PEM file with the certificate chain and its key: the frontend
        // speaks HTTPS with it. Empty: plain HTTP.
        QString certificate;
    };

    explicit LoadBalancer(const QList<Frontend> &frontends);
    ~LoadBalancer();
    LoadBalancer(const LoadBalancer &) = delete;
    LoadBalancer &operator=(const LoadBalancer &) = delete;

    static bool isInstalled();
    bool isRunning() const { return !m_ports.isEmpty(); }
    // The port of each frontend, in the order given.
    int port(int frontend = 0) const { return m_ports.value(frontend); }
    // HAProxy's messages, for a test that failed to start it.
    QString output() const { return m_output; }

private:
    bool start(const QList<Frontend> &frontends);

    QTemporaryDir m_folder;
    QProcess m_process;
    QList<int> m_ports;
    QString m_output;
};
