#pragma once

#include <QString>
#include <QTemporaryDir>

// A throw-away certificate authority and server certificates it signed,
// made with the openssl command: one valid for 127.0.0.1, one expired, one
// for another host, and one for 127.0.0.1 from an authority nobody trusts.
// Each server certificate is a PEM file with its key, as HAProxy takes it.
class TestCertificates
{
public:
    TestCertificates();

    bool isValid() const { return m_valid; }
    QString error() const { return m_error; }
    // The authority's certificate, to be trusted by the client.
    QString authority() const { return path(QStringLiteral("ca.pem")); }
    QString valid() const { return path(QStringLiteral("valid.pem")); }
    QString expired() const { return path(QStringLiteral("expired.pem")); }
    QString otherHost() const { return path(QStringLiteral("other-host.pem")); }
    QString untrusted() const { return path(QStringLiteral("untrusted.pem")); }

private:
    QString path(const QString &name) const { return m_folder.filePath(name); }
    bool run(const QStringList &arguments);
    bool makeAuthority(const QString &name, const QString &subject);
    bool sign(const QString &authority, const QString &name, const QString &altNames, const QString &start,
              const QString &end);

    QTemporaryDir m_folder;
    bool m_valid = false;
    QString m_error;
};
