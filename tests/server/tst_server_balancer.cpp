// The server as a shop deploys it with several instances: HAProxy (a real
// process) in front of two instances over one PostgreSQL database (one
// instance on SQLite, whose file is one instance's), spreading the requests
// round robin. The client's contract holds through it, and the sign-in
// throttle sees each client, not the balancer.
#include "ApiClient.h"
#include "LoadBalancer.h"
#include "OrderFixtures.h"
#include "RawConnection.h"
#include "SpinWellServer.h"
#include "TestServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <memory>
#include <thread>

namespace {
const QByteArray kBalancerAddress = "127.0.0.1";

TrustedProxies balancer()
{
    TrustedProxies proxies;
    std::string invalid;
    proxies.set({kBalancerAddress.toStdString()}, &invalid);
    return proxies;
}

// A further instance over the test server's database, trusting the balancer.
class Instance
{
public:
    Instance(TestServer &first, const SignInLimits &signIns)
    {
        ServerConfig config;
        config.port = 0;
        config.databasePath = first.databaseLocation();
        config.filesDirectory = first.filesDirectory();
        config.passwordStrength = PasswordHasher::Strength::Minimal;
        config.limits = TestServer::testLimits();
        config.signIns = signIns;
        config.trustedProxies = balancer();
        m_server = std::make_unique<SpinWellServer>(config, first.clock());
        QString error;
        if (!m_server->bind(&error) || !m_server->open(&error))
            qFatal("the second instance cannot start: %s", qPrintable(error));
        m_thread = std::thread([this] { m_server->run(); });
    }
    ~Instance()
    {
        m_server->stop();
        m_thread.join();
    }
    int port() const { return m_server->port(); }

private:
    std::unique_ptr<SpinWellServer> m_server;
    std::thread m_thread;
};

// A failed sign-in sent through the balancer from the given loopback address.
int failedSignIn(int port, const QByteArray &source, int attempt)
{
    const QByteArray body = QJsonDocument(QJsonObject{{"codigoEmpresa", TestServer::kDemo},
                                                      {"username", QStringLiteral("inventado%1").arg(attempt)},
                                                      {"password", QStringLiteral("errada")}})
                                .toJson(QJsonDocument::Compact);
    RawConnection connection(port, 10000, source);
    if (!connection.send("POST /api/Auth/v1/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                         "Content-Length: " +
                         QByteArray::number(body.size()) + "\r\n\r\n" + body))
        return 0;
    return connection.readAnswer().status;
}
} // namespace

class TstServerBalancer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void contractHoldsThroughTheBalancer();
    void throttleSeesEachClientBehindIt();

private:
    SignInLimits m_signIns;
    std::unique_ptr<TestServer> m_first;
    std::unique_ptr<Instance> m_second;
    std::unique_ptr<LoadBalancer> m_balancer;
};

void TstServerBalancer::init()
{
    if (!LoadBalancer::isInstalled())
        QSKIP("HAProxy is not installed (Debian: haproxy; scripts/setup installs it)");
    m_signIns.addressFailures = 2;
    m_signIns.addressFailureSeconds = 60;
    m_first = std::make_unique<TestServer>(SessionLifetimes{}, TestServer::testLimits(), QString(), m_signIns,
                                           balancer());
    QList<int> ports{m_first->port()};
    if (TestDatabase::isPostgres()) {
        m_second = std::make_unique<Instance>(*m_first, m_signIns);
        ports << m_second->port();
    }
    m_balancer = std::make_unique<LoadBalancer>(QList<LoadBalancer::Frontend>{{ports, QString()}});
    QVERIFY2(m_balancer->isRunning(), qPrintable(m_balancer->output()));
}

void TstServerBalancer::cleanup()
{
    m_balancer.reset();
    m_second.reset();
    m_first.reset();
}

// Sign-in, reads, writes, renewal and sign-out, each request going to the
// next instance in turn: nothing depends on which one answers.
void TstServerBalancer::contractHoldsThroughTheBalancer()
{
    ApiClient client(m_balancer->port());
    QCOMPARE(client.login(TestServer::kDemo, QStringLiteral("admin"), TestServer::kAdminPassword).status, 200);
    const qint64 next = client.get(QStringLiteral("/api/Pedidos/v1/proximoRol")).data().toInteger();
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(client.get(QStringLiteral("/api/Clientes/v1?itemsPerPage=5")).status, 200);
        const ApiResult created = client.post(QStringLiteral("/api/Pedidos/v1"), OrderFixtures::body({{1, 10.0}}));
        QCOMPARE(created.status, 201);
        QCOMPARE(created.data()[QStringLiteral("rol")].toInteger(), next + i);
    }
    QCOMPARE(client.post(QStringLiteral("/api/Auth/v1/refresh")).status, 200);
    QCOMPARE(client.get(QStringLiteral("/api/Auth/v1/validate")).status, 200);
    QCOMPARE(client.post(QStringLiteral("/api/Auth/v1/logout")).status, 200);
    QCOMPARE(client.get(QStringLiteral("/api/Clientes/v1")).status, 401);
}

// Guessing from one shop machine spends that machine's budget only.
void TstServerBalancer::throttleSeesEachClientBehindIt()
{
    int attempt = 0;
    for (int i = 0; i < m_signIns.addressFailures; ++i)
        QCOMPARE(failedSignIn(m_balancer->port(), "127.0.0.2", ++attempt), 401);
    QCOMPARE(failedSignIn(m_balancer->port(), "127.0.0.2", ++attempt), 429);
    QCOMPARE(failedSignIn(m_balancer->port(), "127.0.0.3", ++attempt), 401);
}

QTEST_GUILESS_MAIN(TstServerBalancer)
#include "tst_server_balancer.moc"
