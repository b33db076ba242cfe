// The client against the reference server as a shop deploys it: behind
// HAProxy, which ends HTTPS with a certificate from an authority the system
// trusts. For this test process that is a throw-away authority added to the
// process's default TLS configuration, where Qt keeps the system's
// authorities (Qt's OpenSSL backend reads the system's certificate folders
// itself, and not the SSL_CERT_FILE or SSL_CERT_DIR of OpenSSL's own
// defaults); verification stays on. Certificates that must not be trusted
// end the connection in its handshake, before any request, with a message
// in Portuguese.
#include "ApiFixture.h"
#include "LoadBalancer.h"
#include "ReferenceServer.h"
#include "ScriptedHttpPeer.h"
#include "TaskOutcome.h"
#include "TestCertificates.h"
#include "api/ApiError.h"

#include <QJsonObject>
#include <QSslConfiguration>
#include <QTest>
#include <memory>

class TstHttps : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void signInAndListOverHttps();
    void refusedCertificates_data();
    void refusedCertificates();

private:
    QString httpsUrl(int frontend) const
    {
        return QStringLiteral("https://127.0.0.1:%1").arg(m_balancer->port(frontend));
    }

    std::unique_ptr<TestCertificates> m_certificates;
    std::unique_ptr<ReferenceServer> m_server;
    // Stands behind the frontends whose certificates are refused, and is a
    // plain-HTTP address of the same host: it sees every request that
    // reaches it.
    ScriptedHttpPeer m_witness{[](const ScriptedHttpPeer::Request &) {
        return ScriptedHttpPeer::json(200, R"({"success":true,"data":[]})");
    }};
    std::unique_ptr<LoadBalancer> m_balancer;
};

void TstHttps::initTestCase()
{
    if (!LoadBalancer::isInstalled())
        QSKIP("HAProxy is not installed (Debian: haproxy; scripts/setup installs it)");
    m_certificates = std::make_unique<TestCertificates>();
    QVERIFY2(m_certificates->isValid(), qPrintable(m_certificates->error()));
    QSslConfiguration trusted = QSslConfiguration::defaultConfiguration();
    trusted.addCaCertificates(m_certificates->authority());
    QSslConfiguration::setDefaultConfiguration(trusted);

    // Behind HTTPS the session cookies are Secure; HAProxy names the client.
    m_server = std::make_unique<ReferenceServer>(
        QStringList{QStringLiteral("--secure-cookies"), QStringLiteral("--trusted-proxy"), QStringLiteral("127.0.0.1")});
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->output()));
    const int witness = QUrl(m_witness.baseUrl()).port();
    m_balancer = std::make_unique<LoadBalancer>(QList<LoadBalancer::Frontend>{
        {{QUrl(m_server->baseUrl()).port()}, m_certificates->valid()},
        {{witness}, m_certificates->expired()},
        {{witness}, m_certificates->otherHost()},
        {{witness}, m_certificates->untrusted()}});
    QVERIFY2(m_balancer->isRunning(), qPrintable(m_balancer->output()));
}

void TstHttps::signInAndListOverHttps()
{
    ApiFixture api(httpsUrl(0));
    QVERIFY(api.session.signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword));
    const auto page = TaskOutcomes::await(api.http.get(QStringLiteral("/api/Clientes/v1?pageNum=1&itemsPerPage=5")));
    QVERIFY2(!page.error, qPrintable(page.message()));
    QVERIFY(page.value->toObject().value(QStringLiteral("pagination")).toObject().value(QStringLiteral("totalRecords")).toInt() > 0);

    // The same client asking the same host over plain HTTP does not send
    // the session: the cookie is for the encrypted connection only.
    const qsizetype before = m_witness.requests().size();
    const auto plain = TaskOutcomes::await(api.http.get(m_witness.baseUrl() + QStringLiteral("/api/Clientes/v1")));
    QVERIFY2(!plain.error, qPrintable(plain.message()));
    QCOMPARE(m_witness.requests().size(), before + 1);
    QVERIFY(!m_witness.requests().last().headers.value("cookie").contains("sw_"));
}

void TstHttps::refusedCertificates_data()
{
    QTest::addColumn<int>("frontend");
    QTest::addColumn<QString>("message");
    const QString refused = QStringLiteral(" A conexão foi recusada para proteger seus dados.");
    QTest::newRow("expired") << 1 << QStringLiteral("O certificado de segurança do servidor expirou.") + refused;
    QTest::newRow("another host")
        << 2 << QStringLiteral("O certificado de segurança não pertence a este servidor (127.0.0.1).") + refused;
    QTest::newRow("untrusted authority")
        << 3 << QStringLiteral("O certificado de segurança do servidor não vem de uma autoridade confiável.") + refused;
}

void TstHttps::refusedCertificates()
{
    QFETCH(int, frontend);
    QFETCH(QString, message);
    const qsizetype before = m_witness.requests().size();
    SessionFixture session(httpsUrl(frontend));
    const auto signIn = TaskOutcomes::await([&]() -> QCoro::Task<bool> {
        co_await session.store.login({QStringLiteral("admin"), ReferenceServer::adminPassword, ReferenceServer::company});
        co_return true;
    }());
    QVERIFY(signIn.error);
    QCOMPARE(signIn.error->kind(), ApiError::Kind::Certificate);
    QCOMPARE(signIn.message(), message);
    QCOMPARE(m_witness.requests().size(), before);
}

QTEST_GUILESS_MAIN(TstHttps)
#include "tst_https.moc"
