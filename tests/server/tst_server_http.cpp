// The HTTP transport over real sockets: kept-alive connections, slow and
// hostile clients, header limits, byte ranges, the port and stopping.
#include "ApiClient.h"
#include "ManualClock.h"
#include "RawConnection.h"
#include "SpinWellServer.h"
#include "TestServer.h"

#include <QDir>
#include <QTest>
#include <arpa/inet.h>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <vector>

namespace {
// Tests the HTTP transport through raw sockets and the API client. Covered are keep-alive,
// TCP_NODELAY on accepted sockets, slow or silent clients, the request, idle and loaded deadlines,
// per-address and overall connection limits, header size limits, byte ranges on stored files, port
// conflicts and shutdown. Most tests use the per-test TestServer, some with their own HttpLimits.
// OwnServer runs a separate server on its own thread for the tests that stop a server or share its
// port. The request here lacks its closing blank line: appending "\r\n" completes it, and sending
// it bare leaves the request unfinished.
const QByteArray kPostalCodeRequest = "GET /ws/01001000/json/ HTTP/1.1\r\nHost: 127.0.0.1\r\n";

// Returns the local or peer port of a socket, and -1 if the lookup fails or the descriptor is not
// an IPv4 socket. The scan of /proc/self/fd relies on that -1 to skip other descriptors.
int localPort(int fd, bool peer)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    const int result = peer ? ::getpeername(fd, reinterpret_cast<sockaddr *>(&address), &length)
                            : ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    if (result != 0 || address.sin_family != AF_INET)
        return -1;
    return ntohs(address.sin_port);
}

// A server of its own (the tests that stop it or share its port).
struct OwnServer
{
    // Failing to open the database aborts the test. Failing to bind does not: the error is kept in
    // bound and bindError for the test to check. Port 0 leaves the choice of port to the system.
    explicit OwnServer(int port, HttpLimits limits = {})
    {
        ServerConfig config;
        config.port = port;
        config.databasePath = database.location();
        config.passwordStrength = PasswordHasher::Strength::Minimal;
        config.limits = limits;
        server = std::make_unique<SpinWellServer>(config, clock);
        QString error;
        if (!server->open(&error))
            qFatal("cannot open: %s", qPrintable(error));
        bound = server->bind(&error);
        bindError = error;
    }
    ~OwnServer() { stop(); }
    void start()
    {
        // Runs the server loop on its own thread; it is only called after a successful bind.
        thread = std::thread([this] { server->run(); });
    }
    void stop()
    {
        // Only a started server is stopped, and the join waits for run() to return, so the
        // destructor never leaves the thread running.
        if (thread.joinable()) {
            server->stop();
            thread.join();
        }
    }

    // Declared before server, so the clock and database are destroyed after the server that uses
    // them.
    ManualClock clock;
    TestDatabase database;
    std::unique_ptr<SpinWellServer> server;
    std::thread thread;
    bool bound = false;
    QString bindError;
};
} // namespace

class TstServerHttp : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_server = std::make_unique<TestServer>(); }
    void cleanup() { m_server.reset(); }

    void keptAliveConnectionServesManyRequests();
    void acceptedSocketsSendAtOnce();
    void slowClientsLeaveOthersAnswered();
    void requestMustArriveBeforeItsDeadline();
    void idleConnectionsAreClosed();
    void connectionFloodsLeaveOthersServed_data();
    void connectionFloodsLeaveOthersServed();
    void unfinishedRequestsGetTheShorterDeadlineUnderLoad();
    void headerLimits_data();
    void headerLimits();
    void fileRanges_data();
    void fileRanges();
    void usedPortIsRefused();
    void stopClosesIdleConnectionsAndFreesThePort();

private:
    std::unique_ptr<TestServer> m_server;
};

void TstServerHttp::keptAliveConnectionServesManyRequests()
{
    RawConnection connection(m_server->port());
    // Twenty-five requests on one connection, and no answer may ask to close it.
    for (int i = 0; i < 25; ++i) {
        QVERIFY(connection.send(kPostalCodeRequest + "\r\n"));
        const RawConnection::Answer answer = connection.readAnswer();
        QCOMPARE(answer.status, 200);
        QVERIFY(answer.header("Connection") != "close");
    }
}

void TstServerHttp::acceptedSocketsSendAtOnce()
{
    RawConnection connection(m_server->port());
    QVERIFY(connection.send(kPostalCodeRequest + "\r\n"));
    QCOMPARE(connection.readAnswer().status, 200);
    // The client's local port identifies the server's end of this connection among the process's
    // descriptors.
    const int clientPort = localPort(connection.descriptor(), false);
    // The server runs in this process: find its end of the connection.
    int checked = 0;
    // The Linux /proc/self/fd listing holds every descriptor of this process, the server's
    // included.
    for (const QString &entry : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::System)) {
        const int fd = entry.toInt();
        if (localPort(fd, false) != m_server->port() || localPort(fd, true) != clientPort)
            continue;
        int noDelay = 0;
        socklen_t length = sizeof noDelay;
        QCOMPARE(::getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, &length), 0);
        QVERIFY(noDelay != 0);
        ++checked;
    }
    // Exactly one descriptor must match, so no other connection stands in for the one under test.
    QCOMPARE(checked, 1);
}

void TstServerHttp::slowClientsLeaveOthersAnswered()
{
    // Twenty times as many clients as workers, each in the middle of its
    // headers.
    const int slowCount = 20 * TestServer::testLimits().workers;
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < slowCount; ++i) {
        slow.push_back(std::make_unique<RawConnection>(m_server->port()));
        QVERIFY(slow.back()->send(kPostalCodeRequest));
    }
    auto admin = m_server->signedIn(TestServer::kDemo, QStringLiteral("admin"));
    QCOMPARE(admin->get(QStringLiteral("/api/Clientes/v1")).status, 200);
    // Each slow client sends one more header without ending its request.
    for (auto &connection : slow)
        QVERIFY(connection->send("X-Still-Typing: yes\r\n"));
    QCOMPARE(admin->get(QStringLiteral("/api/Produtos/v1")).status, 200);
    // Finishing late still gets an answer.
    QVERIFY(slow.front()->send("\r\n"));
    QCOMPARE(slow.front()->readAnswer().status, 200);
}

void TstServerHttp::requestMustArriveBeforeItsDeadline()
{
    HttpLimits limits = TestServer::testLimits();
    // The whole request must arrive within 300 ms. A header every 25 ms, up to 200 of them (about
    // 5 s), would otherwise keep it open indefinitely.
    limits.requestTimeout = std::chrono::milliseconds(300);
    m_server = std::make_unique<TestServer>(SessionLifetimes{}, limits);
    RawConnection connection(m_server->port());
    QVERIFY(connection.send(kPostalCodeRequest));
    // A header line now and then never lets the connection go quiet; only a
    // deadline for the whole request ends it.
    bool closed = false;
    for (int i = 0; i < 200 && !closed; ++i) {
        closed = !connection.send("X-Trickle: " + QByteArray::number(i) + "\r\n");
        QTest::qWait(25);
        char byte;
        const ssize_t peeked = ::recv(connection.descriptor(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        // Closed means the send failed, the peek saw end of stream (0), or it failed with anything
        // other than "no data yet".
        closed = closed || peeked == 0 || (peeked < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }
    QVERIFY(closed);
    QVERIFY(connection.closedByServer());
}

void TstServerHttp::idleConnectionsAreClosed()
{
    HttpLimits limits = TestServer::testLimits();
    // A connection is closed after 200 ms without a request, whether it has already been answered
    // or never sent anything.
    limits.idleTimeout = std::chrono::milliseconds(200);
    m_server = std::make_unique<TestServer>(SessionLifetimes{}, limits);
    RawConnection connection(m_server->port());
    QVERIFY(connection.send(kPostalCodeRequest + "\r\n"));
    QCOMPARE(connection.readAnswer().status, 200);
    QVERIFY(connection.closedByServer());
    // A connection that never sends anything goes the same way.
    RawConnection silent(m_server->port());
    QVERIFY(silent.closedByServer());
}

void TstServerHttp::connectionFloodsLeaveOthersServed_data()
{
    QTest::addColumn<int>("addresses");
    QTest::addColumn<bool>("trickling");
    QTest::newRow("slow, from one address") << 1 << true;
    QTest::newRow("silent, from one address") << 1 << false;
    QTest::newRow("slow, from many addresses") << 8 << true;
    QTest::newRow("silent, from many addresses") << 8 << false;
}

// As many connections as the server takes, halfway through a request or
// saying nothing: from one address they meet its share, from many the
// overall limit, where each newcomer takes the place of the oldest of them.
// Either way everyone else is served, on connections old and new.
void TstServerHttp::connectionFloodsLeaveOthersServed()
{
    QFETCH(int, addresses);
    QFETCH(bool, trickling);
    HttpLimits limits = TestServer::testLimits();
    limits.maxConnections = 40;
    limits.maxConnectionsPerAddress = 10;
    // The time limits are set to an hour so that only the connection limits act during this test.
    limits.requestTimeout = std::chrono::hours(1);
    limits.idleTimeout = std::chrono::hours(1);
    limits.loadedRequestTimeout = std::chrono::hours(1);
    m_server = std::make_unique<TestServer>(SessionLifetimes{}, limits);
    auto admin = m_server->signedIn(TestServer::kDemo, QStringLiteral("admin"));
    RawConnection kept(m_server->port());
    QVERIFY(kept.send(kPostalCodeRequest + "\r\n"));
    QCOMPARE(kept.readAnswer().status, 200);

    std::vector<std::unique_ptr<RawConnection>> flood;
    for (int i = 0; i < limits.maxConnections; ++i) {
        const QByteArray from =
            addresses == 1 ? QByteArray("127.0.0.3") : "127.0.1." + QByteArray::number(1 + i % addresses);
        flood.push_back(std::make_unique<RawConnection>(m_server->port(), 10000, from));
        QVERIFY(flood.back()->isConnected());
        if (trickling)
            QVERIFY(flood.back()->send(kPostalCodeRequest));
    }
    // The admin session and the kept connection are still answered while the flood holds its
    // places.
    for (int read = 0; read < 3; ++read)
        QCOMPARE(admin->get(QStringLiteral("/api/Clientes/v1")).status, 200);
    QVERIFY(kept.send(kPostalCodeRequest + "\r\n"));
    QCOMPARE(kept.readAnswer().status, 200);
    // Beyond its share an address is turned away at once; at the overall
    // limit the oldest unfinished request gave way.
    QVERIFY(addresses == 1 ? flood.back()->closedByServer() : flood.front()->closedByServer());
}

// Under load a request that has not arrived whole is cut off early, while
// kept-alive connections between requests keep their idle time.
void TstServerHttp::unfinishedRequestsGetTheShorterDeadlineUnderLoad()
{
    HttpLimits limits = TestServer::testLimits();
    limits.maxConnections = 8;
    limits.requestTimeout = std::chrono::hours(1);
    limits.idleTimeout = std::chrono::hours(1);
    limits.loadedRequestTimeout = std::chrono::milliseconds(100);
    m_server = std::make_unique<TestServer>(SessionLifetimes{}, limits);
    // Three quarters of the places taken by idle connections: the load
    // lasts while the unfinished ones go.
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 6; ++i) {
        idle.push_back(std::make_unique<RawConnection>(m_server->port()));
        QVERIFY(idle.back()->send(kPostalCodeRequest + "\r\n"));
        QCOMPARE(idle.back()->readAnswer().status, 200);
    }
    RawConnection halfway(m_server->port(), 10000, "127.0.0.3");
    QVERIFY(halfway.send(kPostalCodeRequest));
    RawConnection silent(m_server->port(), 10000, "127.0.0.3");
    QVERIFY(halfway.closedByServer());
    QVERIFY(silent.closedByServer());
    // The idle connections kept their hour and are answered once more.
    for (auto &connection : idle) {
        QVERIFY(connection->send(kPostalCodeRequest + "\r\n"));
        QCOMPARE(connection->readAnswer().status, 200);
    }
}

void TstServerHttp::headerLimits_data()
{
    QTest::addColumn<QByteArray>("headers");
    QTest::addColumn<int>("status");
    QByteArray many;
    // Two thousand short headers and one 20 KB header both exceed the limits and give 431, while
    // twenty headers pass.
    for (int i = 0; i < 2000; ++i)
        many += "X-N" + QByteArray::number(i) + ": v\r\n";
    QTest::newRow("two thousand headers") << many << 431;
    QTest::newRow("one header of 20 KB") << "X-Big: " + QByteArray(20 * 1024, 'a') + "\r\n" << 431;
    QByteArray some;
    for (int i = 0; i < 20; ++i)
        some += "X-N" + QByteArray::number(i) + ": v\r\n";
    QTest::newRow("twenty headers") << some << 200;
}

void TstServerHttp::headerLimits()
{
    QFETCH(QByteArray, headers);
    QFETCH(int, status);
    RawConnection connection(m_server->port());
    connection.send(kPostalCodeRequest + headers + "\r\n");
    QCOMPARE(connection.readAnswer().status, status);
    // A refused header block also ends the connection.
    if (status != 200)
        QVERIFY(connection.closedByServer());
}

void TstServerHttp::fileRanges_data()
{
    QTest::addColumn<QByteArray>("range");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("length");
    // Forty copies of "0-" in one Range header give 416.
    QByteArray forty = "bytes=0-";
    for (int i = 1; i < 40; ++i)
        forty += ",0-";
    QTest::newRow("no range") << QByteArray() << 200 << 0 << 4096;
    QTest::newRow("from the start") << QByteArray("bytes=0-") << 206 << 0 << 4096;
    QTest::newRow("ten bytes") << QByteArray("bytes=10-19") << 206 << 10 << 10;
    // The last 100 of 4096 bytes start at 3996. A range running past the end is cut to 4096 - 4000
    // = 96 bytes.
    QTest::newRow("the last hundred") << QByteArray("bytes=-100") << 206 << 3996 << 100;
    QTest::newRow("beyond the end is cut") << QByteArray("bytes=4000-9999") << 206 << 4000 << 96;
    QTest::newRow("forty copies") << forty << 416 << 0 << 0;
    QTest::newRow("overlapping pair") << QByteArray("bytes=0-99,50-149") << 416 << 0 << 0;
    QTest::newRow("past the end") << QByteArray("bytes=5000-") << 416 << 0 << 0;
    // A Range in another unit is ignored, and the whole file is served with 200.
    QTest::newRow("other unit is ignored") << QByteArray("lines=1-2") << 200 << 0 << 4096;
}

void TstServerHttp::fileRanges()
{
    QFETCH(QByteArray, range);
    QFETCH(int, status);
    QFETCH(int, first);
    QFETCH(int, length);
    // Sixteen fixed header bytes, then filler up to 4096 bytes, so each range maps to known
    // content.
    QByteArray picture("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    for (int i = picture.size(); i < 4096; ++i)
        picture.append(static_cast<char>(i % 251));
    auto admin = m_server->signedIn(TestServer::kDemo, QStringLiteral("admin"));
    const ApiResult stored = admin->upload(QStringLiteral("/api/Storage/upload"), picture,
                                           QStringLiteral("a.png"), QStringLiteral("image/png"));
    QCOMPARE(stored.status, 200);
    // The stored name returned by the upload is the path the file is fetched under.
    const QByteArray name = stored.first().value(QStringLiteral("nome")).toString().toUtf8();

    RawConnection connection(m_server->port());
    QByteArray request = "GET /files/" + name + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!range.isEmpty())
        request += "Range: " + range + "\r\n";
    connection.send(request + "\r\n");
    const RawConnection::Answer answer = connection.readAnswer();
    QCOMPARE(answer.status, status);
    if (status == 416) {
        // An unsatisfiable range gives only the total size, with no body to compare.
        QCOMPARE(answer.header("Content-Range"), QByteArray("bytes */4096"));
        return;
    }
    QCOMPARE(answer.header("Content-Type"), QByteArray("image/png"));
    QCOMPARE(answer.body, picture.mid(first, length));
    if (status == 206)
        QCOMPARE(answer.header("Content-Range"),
                 "bytes " + QByteArray::number(first) + '-' + QByteArray::number(first + length - 1) + "/4096");
}

void TstServerHttp::usedPortIsRefused()
{
    // The second server binds to a port already in use, so it fails and is never started.
    OwnServer second(m_server->port());
    QVERIFY(!second.bound);
    QVERIFY2(second.bindError.contains(QStringLiteral("already in use")), qPrintable(second.bindError));
    // The first server still has every connection.
    ApiClient client(m_server->port());
    QCOMPARE(client.get(QStringLiteral("/ws/01001000/json/")).status, 200);
}

void TstServerHttp::stopClosesIdleConnectionsAndFreesThePort()
{
    HttpLimits limits;
    limits.idleTimeout = std::chrono::hours(1);
    limits.requestTimeout = std::chrono::hours(1);
    // Port 0 and hour-long timeouts, so only stop() can end the connections below.
    auto first = std::make_unique<OwnServer>(0, limits);
    QVERIFY(first->bound);
    const int port = first->server->port();
    first->start();
    RawConnection idle(port);
    QVERIFY(idle.send(kPostalCodeRequest + "\r\n"));
    QCOMPARE(idle.readAnswer().status, 200);
    RawConnection halfway(port);
    QVERIFY(halfway.send(kPostalCodeRequest));

    // Stopping closes both the idle connection and the one halfway through a request.
    first->stop();
    QVERIFY(idle.closedByServer());
    QVERIFY(halfway.closedByServer());
    // Destroying the first server frees its port, and a new server must then bind that same port.
    first.reset();

    OwnServer again(port);
    QVERIFY2(again.bound, qPrintable(again.bindError));
    again.start();
    ApiClient client(port);
    QCOMPARE(client.get(QStringLiteral("/ws/01001000/json/")).status, 200);
}

QTEST_GUILESS_MAIN(TstServerHttp)
#include "tst_server_http.moc"
