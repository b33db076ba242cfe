// Two server instances over one PostgreSQL database serve one shop: what one
// of them knows, the other knows, since neither keeps it in memory.
#include "ApiClient.h"
#include "OrderFixtures.h"
#include "SpinWellServer.h"
#include "TestServer.h"
#include "auth/LoginThrottle.h"
#include "http/Router.h"

#include <QSet>
#include <QTest>
#include <mutex>
#include <thread>
#include <vector>

namespace {
// A further instance over the test server's database, on its own port and
// with the same clock.
class SecondInstance
{
public:
    // Builds its configuration from the first server (same database location and files directory,
    // minimal password hashing, the test limits) and passes it the first server's clock, so
    // advancing that clock moves time on both instances. Port 0 gives this instance a port of its
    // own, read back through port(). Open and bind must both succeed before the run thread starts;
    // a failure stops the whole run through qFatal rather than failing one test.
    explicit SecondInstance(TestServer &first)
    {
        ServerConfig config;
        config.port = 0;
        config.databasePath = first.databaseLocation();
        config.filesDirectory = first.filesDirectory();
        config.passwordStrength = PasswordHasher::Strength::Minimal;
        config.limits = TestServer::testLimits();
        m_server = std::make_unique<SpinWellServer>(config, first.clock());
        QString error;
        if (!m_server->open(&error) || !m_server->bind(&error))
            qFatal("the second instance cannot start: %s", qPrintable(error));
        // run() occupies its own thread, and the lambda captures this, so the object must outlive
        // that thread; the destructor joins it for that reason.
        m_thread = std::thread([this] { m_server->run(); });
    }
    ~SecondInstance()
    {
        // stop() comes before join() so that run() can return; join() then waits for the thread
        // before m_server is destroyed with the object.
        m_server->stop();
        m_thread.join();
    }
    int port() const { return m_server->port(); }

private:
    std::unique_ptr<SpinWellServer> m_server;
    std::thread m_thread;
};

// A client on another instance holding the same session cookies.
std::unique_ptr<ApiClient> sameSessionOn(int port, const ApiClient &signedIn)
{
    // Only the access and refresh cookies are copied onto a client for the given port, so whatever
    // that instance accepts it can only know from the shared database.
    auto client = std::make_unique<ApiClient>(port);
    for (const QString &name : {Router::kAccessCookie, Router::kRefreshCookie})
        client->setCookie(name, signedIn.cookie(name));
    return client;
}
} // namespace

// Each test gets a fresh pair of instances: init() makes them, cleanup() removes them.
class TstServerInstances : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void signInOnOneIsValidOnTheOther();
    void sessionEndedOnOneIsEndedOnBoth();
    void renewalOnOneIsSeenByTheOther();
    void failedSignInsCountOnEveryInstance();
    void addressBudgetIsSpentOnEveryInstance();
    void pixChargeMadeOnOneIsApprovedOnTheOther();
    void ordersCreatedTogetherGetUniqueRols();

private:
    std::unique_ptr<TestServer> m_first;
    std::unique_ptr<SecondInstance> m_second;
};

void TstServerInstances::init()
{
    // The skip comes before any server exists, so on SQLite nothing is started and cleanup()
    // resets two empty pointers.
    if (!TestDatabase::isPostgres())
        QSKIP("several instances share a PostgreSQL database; this run is on SQLite");
    m_first = std::make_unique<TestServer>();
    // The second instance is built from the first and reads its database location and clock, so
    // the first must exist before it.
    m_second = std::make_unique<SecondInstance>(*m_first);
}

void TstServerInstances::cleanup()
{
    // The second goes first: it shares the first server's clock and database, so it is stopped and
    // joined before the first server is torn down.
    m_second.reset();
    m_first.reset();
}

void TstServerInstances::signInOnOneIsValidOnTheOther()
{
    auto onFirst = m_first->signedIn(TestServer::kDemo, QStringLiteral("balcao"));
    // The sign-in happens on the first instance only; the second sees nothing but the copied
    // cookies.
    auto onSecond = sameSessionOn(m_second->port(), *onFirst);
    const ApiResult me = onSecond->get(QStringLiteral("/api/Auth/v1/validate"));
    QCOMPARE(me.status, 200);
    QCOMPARE(onSecond->get(QStringLiteral("/api/Clientes/v1")).status, 200);
}

void TstServerInstances::sessionEndedOnOneIsEndedOnBoth()
{
    auto onFirst = m_first->signedIn(TestServer::kDemo, QStringLiteral("balcao"));
    auto onSecond = sameSessionOn(m_second->port(), *onFirst);
    QCOMPARE(onSecond->get(QStringLiteral("/api/Clientes/v1")).status, 200);
    // The logout goes through the second instance, while the sign-in was made on the first.
    QCOMPARE(onSecond->post(QStringLiteral("/api/Auth/v1/logout")).status, 200);
    // Cookies are taken again from onFirst, which has not been used since sign-in, so this is
    // exactly the pair the logout ended. Both a data request and a refresh must now be refused on
    // the first instance, and on the second as well.
    auto stale = sameSessionOn(m_first->port(), *onFirst);
    QCOMPARE(stale->get(QStringLiteral("/api/Clientes/v1")).status, 401);
    QCOMPARE(stale->post(QStringLiteral("/api/Auth/v1/refresh")).status, 401);
    QCOMPARE(sameSessionOn(m_second->port(), *onFirst)->get(QStringLiteral("/api/Clientes/v1")).status, 401);
}

void TstServerInstances::renewalOnOneIsSeenByTheOther()
{
    auto onFirst = m_first->signedIn(TestServer::kDemo, QStringLiteral("balcao"));
    // Taken before the refresh, so this client keeps the pair that existed before renewal.
    auto old = sameSessionOn(m_first->port(), *onFirst);
    auto onSecond = sameSessionOn(m_second->port(), *onFirst);
    QCOMPARE(onSecond->post(QStringLiteral("/api/Auth/v1/refresh")).status, 200);
    // The renewed pair works on the first instance; the old pair nowhere.
    QCOMPARE(sameSessionOn(m_first->port(), *onSecond)->get(QStringLiteral("/api/Clientes/v1")).status, 200);
    QCOMPARE(old->get(QStringLiteral("/api/Clientes/v1")).status, 401);
    QCOMPARE(old->post(QStringLiteral("/api/Auth/v1/refresh")).status, 401);
}

void TstServerInstances::failedSignInsCountOnEveryInstance()
{
    ApiClient first(m_first->port());
    ApiClient second(m_second->port());
    // Free failures spread over both instances, then one more: both hold
    // back this account from this address.
    for (int i = 0; i <= LoginThrottle::kFreeFailures; ++i) {
        // Even i uses the first instance and odd i the second. For example, if kFreeFailures were
        // 3, then i from 0 to 3 would go first, second, first, second. Every wrong password, the
        // last one included, still answers 401.
        ApiClient &client = i % 2 ? second : first;
        QCOMPARE(client.login(TestServer::kDemo, QStringLiteral("admin"), QStringLiteral("errada")).status,
                 401);
    }
    // The lock shows only on the next attempt. It refuses even the right password, on the first
    // instance and on the second alike.
    QCOMPARE(first.login(TestServer::kDemo, QStringLiteral("admin"), TestServer::kAdminPassword).status, 429);
    QCOMPARE(second.login(TestServer::kDemo, QStringLiteral("admin"), TestServer::kAdminPassword).status,
             429);
    // Only the first server's clock is advanced. The second instance shares that clock, so the
    // lock has run out there too, and the sign-in there succeeds.
    m_first->clock().advance(LoginThrottle::kMaxLockSeconds);
    QCOMPARE(second.login(TestServer::kDemo, QStringLiteral("admin"), TestServer::kAdminPassword).status,
             200);
}

void TstServerInstances::addressBudgetIsSpentOnEveryInstance()
{
    ApiClient first(m_first->port());
    ApiClient second(m_second->port());
    // The budget is read from a default SignInLimits.
    const int budget = SignInLimits().addressFailures;
    for (int i = 0; i < budget; ++i) {
        ApiClient &client = i % 2 ? second : first;
        QCOMPARE(
            client.login(TestServer::kDemo, QStringLiteral("inventado%1").arg(i), QStringLiteral("errada"))
                .status,
            401);
    }
    for (ApiClient *client : {&first, &second})
        QCOMPARE(client->login(TestServer::kDemo, QStringLiteral("mais"), QStringLiteral("errada")).status,
                 429);
}

void TstServerInstances::pixChargeMadeOnOneIsApprovedOnTheOther()
{
    auto onFirst = m_first->signedIn(TestServer::kDemo, QStringLiteral("admin"));
    auto onSecond = sameSessionOn(m_second->port(), *onFirst);
    // The order and the PIX charge for it are both made through the first instance. Its status is
    // then read through the second.
    const qint64 rol = OrderFixtures::create(*onFirst, {{1, 30.0}});
    const ApiResult charge = onFirst->post(
        QStringLiteral("/api/Pagamentos/v1/cobrar"),
        QJsonObject{{"pedidoRol", rol}, {"valor", 30.0}, {"formaPagamento", "PIX"}, {"parcelas", 1}});
    QCOMPARE(charge.status, 201);
    const QString id = charge.data()[QStringLiteral("transacaoId")].toString();
    const QString statusPath = QStringLiteral("/api/Pagamentos/v1/status/") + id;
    QCOMPARE(onSecond->get(statusPath).data()[QStringLiteral("status")].toString(),
             QStringLiteral("PENDENTE"));
    // The first server's clock, which is also the second's, is advanced; the status is then read
    // again through the second instance.
    m_first->clock().advance(60);
    QCOMPARE(onSecond->get(statusPath).data()[QStringLiteral("status")].toString(),
             QStringLiteral("APROVADO"));
    // Approval also shows on the order itself, read back through the first instance.
    QCOMPARE(OrderFixtures::read(*onFirst, rol)[QStringLiteral("flgSituacaoPagamento")].toString(),
             QStringLiteral("C"));
}

void TstServerInstances::ordersCreatedTogetherGetUniqueRols()
{
    constexpr int kClientsPerInstance = 3;
    constexpr int kOrdersEach = 8;
    auto admin = m_first->signedIn(TestServer::kDemo, QStringLiteral("admin"));
    // Read before any thread starts, this is the ROL the next create should take. The last check
    // expects the lowest ROL created to equal it.
    const qint64 before = admin->get(QStringLiteral("/api/Pedidos/v1/proximoRol")).data().toInteger();

    std::mutex mutex;
    QList<qint64> rols;
    QStringList failures;
    std::vector<std::thread> clients;
    for (int i = 0; i < 2 * kClientsPerInstance; ++i) {
        // Six threads: even i posts to the first instance and odd i to the second, 8 orders each,
        // so 48 in all. Everything is captured by reference except i, which each thread keeps by
        // value. Item n of thread i uses product 1 + n at price 10.0 + i.
        clients.emplace_back([&, i] {
            auto client = sameSessionOn(i % 2 ? m_second->port() : m_first->port(), *admin);
            for (int n = 0; n < kOrdersEach; ++n) {
                const ApiResult created =
                    client->post(QStringLiteral("/api/Pedidos/v1"), OrderFixtures::body({{1 + n, 10.0 + i}}));
                // The lock guards only the shared rols and failures lists. The HTTP calls stay
                // outside it, so requests to both instances really overlap.
                std::lock_guard guard(mutex);
                if (created.status == 201)
                    rols << created.data()[QStringLiteral("rol")].toInteger();
                else
                    failures
                        << QStringLiteral("%1 %2").arg(created.status).arg(QString::fromUtf8(created.body));
            }
        });
    }
    // All threads are joined before the lists are read, so nothing is still writing to them.
    for (std::thread &client : clients)
        client.join();

    // Any non-201 answer is reported with its status and body, one per line.
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
    QCOMPARE(rols.size(), 2 * kClientsPerInstance * kOrdersEach);
    const QSet<qint64> distinct(rols.cbegin(), rols.cend());
    QCOMPARE(distinct.size(), rols.size());
    // No number was skipped either: each create took the next one.
    QCOMPARE(*std::min_element(rols.cbegin(), rols.cend()), before);
    QCOMPARE(*std::max_element(rols.cbegin(), rols.cend()), before + rols.size() - 1);
}

QTEST_GUILESS_MAIN(TstServerInstances)
#include "tst_server_instances.moc"
