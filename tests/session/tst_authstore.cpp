/*
 * Runs AuthStore end to end against a reference server that is started once for the whole test
 * case. Each test builds its own SessionFixture aimed at that server's URL and signs in, out or
 * checks the session through the store. The tests inspect the store's flags and the JSON it
 * persisted, and they build a second store over the same storage to show that state is restored
 * when the store is constructed.
 */
#include "ReferenceServer.h"
#include "SessionFixture.h"
#include "api/JsonText.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

// The session state against the reference server.
class TestAuthStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once; if the server did not start, its output becomes the failure message, and QTest
    // skips the remaining tests.
    void initTestCase();
    void signInPersistsTheStateAndRestoresIt();
    void failedSignInShowsTheServerMessage();
    void signOutClearsEverything();
    void checkAuthFollowsTheServerSession();

private:
    std::unique_ptr<ReferenceServer> m_server;
};

void TestAuthStore::initTestCase()
{
    m_server = std::make_unique<ReferenceServer>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->output()));
}

void TestAuthStore::signInPersistsTheStateAndRestoresIt()
{
    SessionFixture client(m_server->baseUrl());
    QVERIFY(client.signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword));
    QVERIFY(client.store.isAuthenticated());
    QVERIFY(!client.store.isLoading());
    QVERIFY(client.store.hasPermission(QStringLiteral("Access Control"), QStringLiteral("Dashboard")));
    QVERIFY(client.store.hasPermission(QStringLiteral("Wash"), QStringLiteral("Tabelas de Preco")));
    QVERIFY(!client.store.userName().isEmpty());

    // The persisted value is an envelope holding a version and a state object; toInt(-1) makes a
    // missing version fail the check instead of reading as 0.
    const QJsonObject persisted =
        JsonText::parse(client.storage.value(AuthStore::storageKey)->toUtf8())->toObject();
    QCOMPARE(persisted.value(QStringLiteral("version")).toInt(-1), 0);
    const QJsonObject state = persisted.value(QStringLiteral("state")).toObject();
    // The company signed in to is kept beside the user: this machine's unfinished order is its.
    QCOMPARE(state.keys(), (QStringList{QStringLiteral("allowedPages"), QStringLiteral("codigoEmpresa"),
                                        QStringLiteral("isAuthenticated"), QStringLiteral("user")}));
    QCOMPARE(state.value(QStringLiteral("codigoEmpresa")).toString(), client.store.codigoEmpresa());
    QVERIFY(!client.store.codigoEmpresa().isEmpty());
    // Allowed pages are stored as lower-case module::page keys.
    QVERIFY(state.value(QStringLiteral("allowedPages")).toArray().contains(QStringLiteral("wash::clientes")));
    // The fragment catches accessToken, token and refreshToken, whatever the case of the first
    // letter.
    QVERIFY(!client.storage.value(AuthStore::storageKey)->contains(QLatin1String("oken")));

    // A new store over the same storage, as after a restart: signed in at once.
    AuthStore restored(client.service, client.storage);
    QVERIFY(restored.isAuthenticated());
    // The restored store must expose the same user and allowed pages as the live one.
    QCOMPARE(restored.user(), client.store.user());
    QCOMPARE(restored.allowedPages(), client.store.allowedPages());
}

void TestAuthStore::failedSignInShowsTheServerMessage()
{
    SessionFixture client(m_server->baseUrl());
    // A wrong password makes signIn return false; the store must then be neither authenticated nor
    // loading, and must hold an error text that clearError empties.
    QVERIFY(!client.signIn(ReferenceServer::company, QStringLiteral("admin"), QStringLiteral("errada")));
    QVERIFY(!client.store.isAuthenticated());
    QVERIFY(!client.store.isLoading());
    QVERIFY(!client.store.error().isEmpty());
    client.store.clearError();
    QVERIFY(client.store.error().isEmpty());
}

void TestAuthStore::signOutClearsEverything()
{
    SessionFixture client(m_server->baseUrl());
    QVERIFY(client.signIn(ReferenceServer::company, QStringLiteral("balcao"), ReferenceServer::balcaoPassword));
    // The spy is attached after sign-in, so only the signal from logout is counted.
    QSignalSpy signedOut(&client.store, &AuthStore::signedOut);

    TaskOutcomes::await([&]() -> QCoro::Task<bool> {
        co_await client.store.logout();
        co_return true;
    }());
    QCOMPARE(signedOut.size(), 1);
    QVERIFY(!client.store.isAuthenticated());
    QVERIFY(!client.store.user());
    QVERIFY(client.store.allowedPages().isEmpty());
    QVERIFY(!client.storage.value(AuthService::storageKey));
    // The server session must be gone too: validateToken must give false, and a missing value is
    // counted as true so that it fails the check.
    QVERIFY(!TaskOutcomes::await(client.service.validateToken()).value.value_or(true));
}

void TestAuthStore::checkAuthFollowsTheServerSession()
{
    SessionFixture client(m_server->baseUrl());
    const auto check = [&client] {
        TaskOutcomes::await([&]() -> QCoro::Task<bool> {
            co_await client.store.checkAuth();
            co_return true;
        }());
    };
    check(); // nothing stored: ends at once, signed out
    QVERIFY(!client.store.isAuthenticated());

    QVERIFY(client.signIn(ReferenceServer::company, QStringLiteral("oficina"), ReferenceServer::oficinaPassword));
    check();
    QVERIFY(client.store.isAuthenticated());

    // The server no longer knows the session: the check signs out without a message.
    SessionFixture other(m_server->baseUrl());
    // Copies the signed-in client's stored profile into a fixture that never signed in, so the
    // stored user looks signed in while the server has no session for this client.
    other.storage.setValue(AuthService::storageKey, *client.storage.value(AuthService::storageKey));
    AuthStore stale(other.service, other.storage);
    TaskOutcomes::await([&]() -> QCoro::Task<bool> {
        co_await stale.checkAuth();
        co_return true;
    }());
    QVERIFY(!stale.isAuthenticated());
    // A stale session signs out silently: no error text, and the stored profile is removed.
    QVERIFY(stale.error().isEmpty());
    QVERIFY(!other.storage.value(AuthService::storageKey));
}

QTEST_GUILESS_MAIN(TestAuthStore)
#include "tst_authstore.moc"
