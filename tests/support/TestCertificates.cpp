/*
 * Builds two self-signed authorities and four server certificates in a temporary folder with the
 * openssl command, stopping at the first step that fails. makeAuthority writes each authority's
 * openssl ca config, index and serial files, then makes its key and certificate. sign makes a key
 * and request for a name, has an authority sign it for the given period, and writes the
 * certificate, the authority's certificate and the key into one PEM file. run executes each
 * openssl call in the folder and keeps its output as the error when it fails.
 */
#include "TestCertificates.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>

namespace {
QString asn1Time(const QDateTime &time)
{
    // yyyyMMddHHmmss in UTC followed by Z, the form openssl ca takes for -startdate and -enddate.
    return time.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")) + u'Z';
}

bool append(const QString &from, QFile &to)
{
    QFile source(from);
    // Copies the whole source into the open bundle. False when the source cannot be opened or the
    // write fails.
    return source.open(QIODevice::ReadOnly) && to.write(source.readAll()) >= 0;
}
} // namespace

TestCertificates::TestCertificates()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Starting a day back keeps the certificate valid despite small clock differences. Ending two
    // days ahead stays inside the authorities' three-day span.
    const QString start = asn1Time(now.addDays(-1));
    const QString end = asn1Time(now.addDays(2));
    // The && chain stops at the first failure and leaves m_valid false. m_error holds openssl's
    // output only when the failing step was an openssl call. The expired certificate's whole
    // period lies thirty to twenty days back.
    m_valid = m_folder.isValid() && makeAuthority(QStringLiteral("ca"), QStringLiteral("/CN=SpinWell Teste CA")) &&
              makeAuthority(QStringLiteral("stranger"), QStringLiteral("/CN=Autoridade Desconhecida")) &&
              sign(QStringLiteral("ca"), QStringLiteral("valid"), QStringLiteral("IP:127.0.0.1"), start, end) &&
              sign(QStringLiteral("ca"), QStringLiteral("expired"), QStringLiteral("IP:127.0.0.1"),
                   asn1Time(now.addDays(-30)), asn1Time(now.addDays(-20))) &&
              sign(QStringLiteral("ca"), QStringLiteral("other-host"), QStringLiteral("DNS:outra-loja.example"),
                   start, end) &&
              sign(QStringLiteral("stranger"), QStringLiteral("untrusted"), QStringLiteral("IP:127.0.0.1"), start,
                   end);
}

bool TestCertificates::run(const QStringList &arguments)
{
    QProcess openssl;
    openssl.setWorkingDirectory(m_folder.path());
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"), arguments);
    // A time-out, a crash and a non-zero exit all count as failure. The command line with its
    // merged stdout and stderr becomes m_error.
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        m_error = QStringLiteral("openssl %1: %2").arg(arguments.join(u' '), QString::fromUtf8(openssl.readAll()));
        return false;
    }
    return true;
}

bool TestCertificates::makeAuthority(const QString &name, const QString &subject)
{
    // openssl ca keeps its records in files beside the authority's key.
    QFile config(path(name + QStringLiteral(".cnf")));
    if (!config.open(QIODevice::WriteOnly))
        return false;
    // Policy any with commonName supplied requires only a CN. copy_extensions copy carries each
    // request's subjectAltName into its certificate. unique_subject no lets subjects repeat.
    config.write(QStringLiteral("[ca]\ndefault_ca = this\n[this]\ndatabase = %1.index\nserial = %1.serial\n"
                                "new_certs_dir = .\ncertificate = %1.pem\nprivate_key = %1.key\n"
                                "default_md = sha256\npolicy = any\ncopy_extensions = copy\n"
                                "unique_subject = no\n[any]\ncommonName = supplied\n")
                     .arg(name)
                     .toUtf8());
    config.close();
    QFile index(path(name + QStringLiteral(".index")));
    QFile serial(path(name + QStringLiteral(".serial")));
    // openssl ca needs the index file, here empty, and the serial file to exist before it signs.
    if (!index.open(QIODevice::WriteOnly) || !serial.open(QIODevice::WriteOnly))
        return false;
    serial.write("1000\n");
    serial.close();
    // A self-signed P-256 certificate valid three days, with an unencrypted key (-nodes). Its
    // extensions mark it as a CA that may sign certificates.
    return run({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:P-256"), QStringLiteral("-nodes"),
                QStringLiteral("-keyout"), name + QStringLiteral(".key"), QStringLiteral("-out"),
                name + QStringLiteral(".pem"), QStringLiteral("-days"), QStringLiteral("3"),
                QStringLiteral("-subj"), subject, QStringLiteral("-addext"),
                QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
                QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")});
}

bool TestCertificates::sign(const QString &authority, const QString &name, const QString &altNames,
                            const QString &start, const QString &end)
{
    // First a new key and a request with the name as CN and altNames as its subjectAltName, then
    // the authority signs it with the given start and end dates.
    if (!run({QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-newkey"), QStringLiteral("ec"),
              QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:P-256"), QStringLiteral("-nodes"),
              QStringLiteral("-keyout"), name + QStringLiteral(".key"), QStringLiteral("-out"),
              name + QStringLiteral(".csr"), QStringLiteral("-subj"), QStringLiteral("/CN=") + name,
              QStringLiteral("-addext"), QStringLiteral("subjectAltName=") + altNames}) ||
        !run({QStringLiteral("ca"), QStringLiteral("-batch"), QStringLiteral("-notext"), QStringLiteral("-config"),
              authority + QStringLiteral(".cnf"), QStringLiteral("-in"), name + QStringLiteral(".csr"),
              QStringLiteral("-out"), name + QStringLiteral(".crt"), QStringLiteral("-startdate"), start,
              QStringLiteral("-enddate"), end}))
        return false;
    // HAProxy takes the certificate, its authority and its key in one file.
    QFile bundle(path(name + QStringLiteral(".pem")));
    // The bundle holds the leaf certificate, then the authority's certificate, then the key.
    return bundle.open(QIODevice::WriteOnly) && append(path(name + QStringLiteral(".crt")), bundle) &&
           append(path(authority + QStringLiteral(".pem")), bundle) &&
           append(path(name + QStringLiteral(".key")), bundle);
}
