/*
 * Tests PermissionSync, which keeps the signed-in user's modules in step with the server. It syncs
 * after sign-in, on window focus once enough time has passed, and only while someone is signed in.
 * A helper signs in as admin in its own fixture and changes one page's flag on the server, so a
 * later sync has something new to bring. The sync takes three durations and, optionally, a clock
 * function; the test holds the clock value and advances it by hand.
 */
#include "ReferenceServer.h"
#include "SessionFixture.h"
#include "api/JsonText.h"
#include "session/PermissionSync.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

// Permission sync against the reference server, with short timers and a
// clock the test moves by hand.
class TestPermissionSync : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void keepsPermissionsFreshWithinItsThrottle();
    void nothingRunsWhileSignedOut();
    void anAnswerForAnotherUserIsDropped();

private:
    bool setAccess(const QJsonValue &idUsuario, int codPagina, const QString &flag);

    std::unique_ptr<ReferenceServer> m_server;
};

void TestPermissionSync::initTestCase()
{
    m_server = std::make_unique<ReferenceServer>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->output()));
}

// Signs in as admin in a separate fixture and PUTs a one-row array for the given user and page.
// Returns true only when the request completed with a success status.
bool TestPermissionSync::setAccess(const QJsonValue &idUsuario, int codPagina, const QString &flag)
{
    SessionFixture admin(m_server->baseUrl());
    if (!admin.signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword))
        return false;
    HttpRequest request = HttpRequest::make(
        "PUT", QUrl(admin.config.getPermissoesUrl(QStringLiteral("/v1/%1").arg(idUsuario.toInteger()))),
        jsonHeaders());
    request.body = JsonText::serialize(QJsonArray{
        QJsonObject{{QStringLiteral("codPagina"), codPagina}, {QStringLiteral("flgAcesso"), flag}}});
    const auto outcome = TaskOutcomes::await(admin.transport.fetchWithTimeout(request));
    return outcome.value && outcome.value->ok();
}

void TestPermissionSync::keepsPermissionsFreshWithinItsThrottle()
{
    SessionFixture client(m_server->baseUrl());
    QVERIFY(
        client.signIn(ReferenceServer::company, QStringLiteral("balcao"), ReferenceServer::balcaoPassword));
    QVERIFY(client.store.hasPermission(QStringLiteral("Wash"), QStringLiteral("Clientes")));

    // The clock value is in milliseconds, as the later steps of 10'000 and 31'000 show.
    qint64 now = 1'000'000;
    PermissionSync sync(client.store, client.service, {1h, 30ms, 30s}, [&now] { return now; });
    QSignalSpy synced(&sync, &PermissionSync::synced);
    QSignalSpy userChanged(&client.store, &AuthStore::userChanged);

    // The forced sync after sign-in brings the server's rows; the change of the
    // user record schedules one more forced sync, which finds nothing new.
    QVERIFY(synced.wait(5000));
    QVERIFY(synced.wait(5000));
    // Only the first sync changed the user record.
    QCOMPARE(userChanged.size(), 1);
    // No further sync runs on its own within 200 ms.
    QVERIFY(!synced.wait(200));

    // Focus ten seconds after the last sync does nothing; after the throttle it syncs.
    now += 10'000;
    sync.windowFocused();
    QVERIFY(!synced.wait(200));

    // Looks up the code of the Clientes page among the user's modules so the server's flag for it
    // can be changed.
    const QList<Modulo> modules = client.store.user()->lstModulos;
    int clientes = 0;
    for (const Modulo &module : modules) {
        for (const Pagina &page : module.lstPaginas) {
            if (page.desPagina == QLatin1String("Clientes"))
                clientes = page.codPagina;
        }
    }
    QVERIFY(clientes > 0);
    QVERIFY(setAccess(client.store.user()->idUsuario, clientes, QStringLiteral("N")));

    // Now 41 s after the last sync, past the throttle, so focus starts a sync that brings the N
    // flag.
    now += 31'000;
    sync.windowFocused();
    QVERIFY(synced.wait(5000));
    QVERIFY(!client.store.hasPermission(QStringLiteral("Wash"), QStringLiteral("Clientes")));
    // The sync must write the new modules into the service as well as the store.
    QCOMPARE(client.service.getUser()->lstModulos, client.store.user()->lstModulos);
    QCOMPARE(userChanged.size(), 2);
}

void TestPermissionSync::nothingRunsWhileSignedOut()
{
    SessionFixture client(m_server->baseUrl());
    // Very short durations, so a sync started in error would show up within the waits below.
    PermissionSync sync(client.store, client.service, {20ms, 20ms, 0ms});
    QSignalSpy synced(&sync, &PermissionSync::synced);
    // Focus while signed out must not start a sync.
    sync.windowFocused();
    QVERIFY(!synced.wait(150));

    QVERIFY(
        client.signIn(ReferenceServer::company, QStringLiteral("oficina"), ReferenceServer::oficinaPassword));
    // Sign-in alone starts a sync.
    QVERIFY(synced.wait(5000));
    TaskOutcomes::await([&]() -> QCoro::Task<bool> {
        co_await client.store.logout();
        co_return true;
    }());
    // A sync already under way may finish; none starts afterwards.
    QTRY_VERIFY(!sync.isRunning());
    // Drops signals from before logout so that only later ones count.
    synced.clear();
    QVERIFY(!synced.wait(150));
}

void TestPermissionSync::anAnswerForAnotherUserIsDropped()
{
    SessionFixture client(m_server->baseUrl());
    QVERIFY(
        client.signIn(ReferenceServer::company, QStringLiteral("balcao"), ReferenceServer::balcaoPassword));
    // Long durations, so only the focus below starts a sync.
    PermissionSync sync(client.store, client.service, {1h, 1h, 0ms});
    QSignalSpy synced(&sync, &PermissionSync::synced);
    // balcão's rows are on their way when someone else takes the seat.
    sync.windowFocused();
    // The request must still be in flight when the user changes.
    QVERIFY(sync.isRunning());
    const SessionUser other{
        QJsonValue(4242), QStringLiteral("Outra Pessoa"), QStringLiteral("outra"), QString(), {}};
    client.store.setUser(other);
    QVERIFY(synced.wait(5000));
    // The rows for the earlier user still arrive, but the new user's record, with no modules, must
    // stay untouched.
    QCOMPARE(*client.store.user(), other);
}

QTEST_GUILESS_MAIN(TestPermissionSync)
#include "tst_permissionsync.moc"
