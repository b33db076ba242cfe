// Behind a trusted load balancer the server takes the client's address from
// X-Forwarded-For, for the sign-in throttles, and leaves the balancer's own
// connections out of the per-address cap; from anyone else the header is
// ignored.
#include "RawConnection.h"
#include "TestServer.h"
#include "http/TrustedProxies.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <memory>
#include <vector>

namespace {
const QByteArray kProxy = "127.0.0.1";

TrustedProxies trusting(const std::vector<std::string> &addresses)
{
    TrustedProxies proxies;
    std::string invalid;
    if (!proxies.set(addresses, &invalid))
        qFatal("not an address: %s", invalid.c_str());
    return proxies;
}

// A failed sign-in under a made-up name, sent from source with the given
// X-Forwarded-For header (none when empty); the answer's status.
int failedSignIn(int port, const QByteArray &source, const QByteArray &forwardedFor, int attempt)
{
    const QByteArray body = QJsonDocument(QJsonObject{{"codigoEmpresa", TestServer::kDemo},
                                                      {"username", QStringLiteral("inventado%1").arg(attempt)},
                                                      {"password", QStringLiteral("errada")}})
                                .toJson(QJsonDocument::Compact);
    QByteArray request = "POST /api/Auth/v1/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                         "Content-Length: " +
                         QByteArray::number(body.size()) + "\r\n";
    if (!forwardedFor.isEmpty())
        request += "X-Forwarded-For: " + forwardedFor + "\r\n";
    RawConnection connection(port, 10000, source);
    if (!connection.send(request + "\r\n" + body))
        return 0;
    return connection.readAnswer().status;
}
} // namespace

class TstServerProxy : public QObject
{
    Q_OBJECT

private slots:
    void clientAddress_data();
    void clientAddress();
    void signInBudgetsCountTheForwardedClient();
    void proxyConnectionsAreNotCappedPerAddress();
};

void TstServerProxy::clientAddress_data()
{
    QTest::addColumn<QString>("peer");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QString>("client");

    // Trusted: 127.0.0.1 and 127.0.0.9.
    QTest::newRow("untrusted peer: header ignored") << "127.0.0.2" << QStringList{"192.0.2.7"} << "127.0.0.2";
    QTest::newRow("trusted, no header") << "127.0.0.1" << QStringList{} << "127.0.0.1";
    QTest::newRow("trusted, one client") << "127.0.0.1" << QStringList{"192.0.2.7"} << "192.0.2.7";
    QTest::newRow("client's own entry before it is not believed")
        << "127.0.0.1" << QStringList{"198.51.100.1, 192.0.2.7"} << "192.0.2.7";
    QTest::newRow("chain of trusted proxies") << "127.0.0.1" << QStringList{"192.0.2.7,127.0.0.9"} << "192.0.2.7";
    QTest::newRow("several header lines in order")
        << "127.0.0.1" << QStringList{"198.51.100.1", "192.0.2.7"} << "192.0.2.7";
    QTest::newRow("not an address: the proxy") << "127.0.0.1" << QStringList{"unknown"} << "127.0.0.1";
    QTest::newRow("not an address behind a trusted hop")
        << "127.0.0.1" << QStringList{"192.0.2.7, nonsense, 127.0.0.9"} << "127.0.0.9";
    QTest::newRow("IPv6 client") << "127.0.0.1" << QStringList{" 2001:db8::7 "} << "2001:db8::7";
    QTest::newRow("IPv4-mapped peer") << "::ffff:127.0.0.1" << QStringList{"192.0.2.7"} << "192.0.2.7";
}

void TstServerProxy::clientAddress()
{
    QFETCH(QString, peer);
    QFETCH(QStringList, headers);
    QFETCH(QString, client);
    const TrustedProxies proxies = trusting({"127.0.0.1", "127.0.0.9"});
    std::vector<std::string> texts;
    for (const QString &header : headers)
        texts.push_back(header.toStdString());
    const std::vector<std::string_view> views(texts.begin(), texts.end());
    QCOMPARE(QString::fromStdString(proxies.clientAddress(peer.toStdString(), views)), client);
}

// Each client behind the balancer spends its own sign-in budget; a client
// talking to the server itself cannot pick another budget by writing the
// header.
void TstServerProxy::signInBudgetsCountTheForwardedClient()
{
    SignInLimits limits;
    limits.addressFailures = 2;
    limits.addressFailureSeconds = 60;
    TestServer server({}, TestServer::testLimits(), {}, limits, trusting({kProxy.toStdString()}));
    int attempt = 0;
    for (int i = 0; i < limits.addressFailures; ++i)
        QCOMPARE(failedSignIn(server.port(), kProxy, "192.0.2.1", ++attempt), 401);
    QCOMPARE(failedSignIn(server.port(), kProxy, "192.0.2.1", ++attempt), 429);
    QCOMPARE(failedSignIn(server.port(), kProxy, "192.0.2.2", ++attempt), 401);

    for (int i = 0; i < limits.addressFailures; ++i)
        QCOMPARE(failedSignIn(server.port(), "127.0.0.2", "192.0.2.3" + QByteArray::number(i), ++attempt), 401);
    QCOMPARE(failedSignIn(server.port(), "127.0.0.2", "192.0.2.99", ++attempt), 429);
}

// The balancer's connections carry every client's requests: they count
// against the server's whole, not against one address's share.
void TstServerProxy::proxyConnectionsAreNotCappedPerAddress()
{
    HttpLimits limits = TestServer::testLimits();
    limits.maxConnectionsPerAddress = 2;
    TestServer server({}, limits, {}, {}, trusting({kProxy.toStdString()}));
    const QByteArray request = "GET /ws/01001000/json/ HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    const auto opened = [&](const QByteArray &source) {
        std::vector<std::unique_ptr<RawConnection>> connections;
        for (int i = 0; i <= limits.maxConnectionsPerAddress; ++i)
            connections.push_back(std::make_unique<RawConnection>(server.port(), 10000, source));
        return connections;
    };
    // Each connection asks once, the last one opened included.
    const auto fromProxy = opened(kProxy);
    for (const auto &connection : fromProxy) {
        QVERIFY(connection->send(request));
        QCOMPARE(connection->readAnswer().status, 200);
    }
    const auto fromClient = opened("127.0.0.2");
    QVERIFY(fromClient.front()->send(request));
    QCOMPARE(fromClient.front()->readAnswer().status, 200);
    QVERIFY(fromClient.back()->closedByServer());
}

QTEST_GUILESS_MAIN(TstServerProxy)
#include "tst_server_proxy.moc"
