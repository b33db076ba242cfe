/*
 * Tests AuthService against a scripted HTTP peer that answers requests from a queue and records
 * every request it receives. init builds a fresh peer, transport, config aimed at the peer,
 * in-memory storage and service before each test, so queued answers and stored values never carry
 * over between tests. Each test runs a service coroutine through TaskOutcomes::await. It then
 * checks three things: the returned outcome, the requests the peer recorded, and what the service
 * left in storage under AuthService::storageKey.
 */
#include "ScriptedHttpPeer.h"
#include "TaskOutcome.h"
#include "api/ApiConfig.h"
#include "api/HttpTransport.h"
#include "platform/MemoryKeyValueStore.h"
#include "session/AuthService.h"

#include <QJsonDocument>
#include <QNetworkCookieJar>
#include <QTest>

using Peer = ScriptedHttpPeer;
// Registers Peer::Response as a metatype so the _data functions can use it as a QTest column type.
Q_DECLARE_METATYPE(ScriptedHttpPeer::Response)

namespace {
// A login answer with three token fields and one module holding one page; the tests use it to
// check that tokens are stripped before storage and that the page flag survives.
const QByteArray kProfile = R"({"idUsuario":7,"nome":"Ana Souza","username":"ana","email":"ana@x.com",
 "accessToken":"secret-a","token":"secret-b","refreshToken":"secret-c",
 "lstModulos":[{"codModulo":1,"desModulo":"Wash","lstPaginas":[{"codPagina":3,"codModulo":1,
 "controllerPagina":"Clientes","desPagina":"Clientes","flgAcesso":"E"}]}]})";
}

class TestAuthService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void loginStoresTheProfileWithoutTokens();
    void loginFailures_data();
    void loginFailures();
    void refreshCountsOnlyWithAToken_data();
    void refreshCountsOnlyWithAToken();
    void permissionRowsBecomeModules();
    void logoutRemovesTheProfileEvenWithoutServer();

private:
    std::unique_ptr<Peer> m_peer;
    std::unique_ptr<HttpTransport> m_transport;
    std::unique_ptr<ApiConfig> m_config;
    std::unique_ptr<MemoryKeyValueStore> m_storage;
    std::unique_ptr<AuthService> m_service;
};

// QTest calls this before every test function and before every data row, so each row starts with
// empty storage and a peer with nothing queued.
void TestAuthService::init()
{
    m_peer = std::make_unique<Peer>();
    m_transport = std::make_unique<HttpTransport>(new QNetworkCookieJar, 5000);
    m_config = std::make_unique<ApiConfig>(m_peer->baseUrl());
    m_storage = std::make_unique<MemoryKeyValueStore>();
    m_service = std::make_unique<AuthService>(*m_transport, *m_config, *m_storage, 5000);
}

void TestAuthService::loginStoresTheProfileWithoutTokens()
{
    m_peer->answerInOrder({Peer::json(200, kProfile)});
    const auto outcome = TaskOutcomes::await(
        m_service->login({QStringLiteral("ana"), QStringLiteral(" pw "), QStringLiteral("DEMO")}));
    QVERIFY2(!outcome.error, qPrintable(outcome.message()));
    QCOMPARE(outcome.value->nome, QStringLiteral("Ana Souza"));

    // The first recorded request is the login; its JSON body must hold exactly username, password
    // and company code.
    const Peer::Request &request = m_peer->requests().constFirst();
    QCOMPARE(request.path, QByteArray("/api/Auth/v1/login"));
    QCOMPARE(QJsonDocument::fromJson(request.body).object(),
             (QJsonObject{{QStringLiteral("username"), QStringLiteral("ana")},
                          {QStringLiteral("password"), QStringLiteral(" pw ")},
                          {QStringLiteral("codigoEmpresa"), QStringLiteral("DEMO")}}));

    // A missing key becomes an empty string, which then fails the key comparison below instead of
    // crashing.
    const QString stored = m_storage->value(AuthService::storageKey).value_or(QString());
    // None of the three token values from the answer may reach storage.
    QVERIFY(!stored.contains(QLatin1String("secret")));
    // QJsonObject::keys returns sorted keys, so this pins the exact set of stored fields: five
    // profile fields and nothing else.
    QCOMPARE(QJsonDocument::fromJson(stored.toUtf8()).object().keys(),
             (QStringList{QStringLiteral("email"), QStringLiteral("idUsuario"), QStringLiteral("lstModulos"),
                          QStringLiteral("nome"), QStringLiteral("username")}));
    // The nested page flag must survive the round trip into the service's current user.
    QCOMPARE(m_service->getUser()->lstModulos.constFirst().lstPaginas.constFirst().flgAcesso, QStringLiteral("E"));
}

// Each row pairs a failed login answer with the message the outcome must carry. A processMessage
// or message from the server wins. Otherwise the text depends on the status, and a status with no
// text of its own, such as 502, gets a generic message with the code appended.
void TestAuthService::loginFailures_data()
{
    QTest::addColumn<Peer::Response>("response");
    QTest::addColumn<QString>("message");

    QTest::newRow("401 with processMessage")
        << Peer::json(401, R"({"processMessage":"Empresa bloqueada"})") << QStringLiteral("Empresa bloqueada");
    QTest::newRow("401 plain") << Peer::json(401, "{}")
                               << QStringLiteral("Usuário ou senha incorretos. Verifique suas credenciais e tente novamente.");
    QTest::newRow("400 with message") << Peer::json(400, R"({"message":"Campos obrigatórios"})")
                                      << QStringLiteral("Campos obrigatórios");
    // An HTML body is not JSON, so the message falls back to the fixed text for 500.
    QTest::newRow("500 unreadable body") << Peer::text(500, "<html>oops</html>")
                                         << QStringLiteral("Erro no servidor. Tente novamente em alguns instantes.");
    QTest::newRow("503") << Peer::text(503, {})
                         << QStringLiteral("Serviço temporariamente indisponível. Tente novamente mais tarde.");
    QTest::newRow("502 without body")
        << Peer::text(502, {}) << QStringLiteral("Erro ao realizar login. Por favor, tente novamente. (Código: 502)");
}

void TestAuthService::loginFailures()
{
    QFETCH(Peer::Response, response);
    QFETCH(QString, message);
    m_peer->answerInOrder({response});
    const auto outcome = TaskOutcomes::await(m_service->login({QStringLiteral("ana"), QStringLiteral("x"), QStringLiteral("D")}));
    QCOMPARE(outcome.message(), message);
    // A failed login must leave nothing stored.
    QVERIFY(!m_storage->value(AuthService::storageKey));
}

// Only a successful JSON answer with a non-empty accessToken or token yields a token. A missing or
// empty token, a non-JSON body or a refused status all yield no token, shown in the column as a
// null QString.
void TestAuthService::refreshCountsOnlyWithAToken_data()
{
    QTest::addColumn<Peer::Response>("response");
    QTest::addColumn<QString>("token");

    QTest::newRow("accessToken") << Peer::json(200, R"({"accessToken":"a1"})") << QStringLiteral("a1");
    QTest::newRow("token") << Peer::json(200, R"({"token":"t1"})") << QStringLiteral("t1");
    QTest::newRow("neither") << Peer::json(200, R"({"success":true})") << QString();
    QTest::newRow("empty token") << Peer::json(200, R"({"accessToken":""})") << QString();
    QTest::newRow("not json") << Peer::text(200, "ok") << QString();
    // The body holds a token, but the 401 status must still give no token.
    QTest::newRow("refused") << Peer::json(401, R"({"accessToken":"a1"})") << QString();
}

void TestAuthService::refreshCountsOnlyWithAToken()
{
    QFETCH(Peer::Response, response);
    QFETCH(QString, token);
    m_peer->answerInOrder({response});
    const auto outcome = TaskOutcomes::await(m_service->refreshToken());
    // value_or turns an empty inner optional into a null QString to compare with the row's token.
    QCOMPARE(outcome.value->value_or(QString()), token);
    // Whatever the answer, the call must go out as a POST to the v1 refresh path.
    QCOMPARE(m_peer->requests().constFirst().method, QByteArray("POST"));
    QCOMPARE(m_peer->requests().constFirst().path, QByteArray("/api/Auth/v1/refresh"));
}

void TestAuthService::permissionRowsBecomeModules()
{
    // Logging in first gives the service user id 7, which the permissions query uses. The second
    // answer holds flat permission rows: two for one module and one for another. The service must
    // group them by desModulo, keeping the order in which each module first appears.
    m_peer->answerInOrder({Peer::json(200, kProfile), Peer::json(200, R"({"success":true,"data":[
        {"desModulo":"Wash","codPagina":3,"nome":"Clientes","desPagina":"Clientes","flgAcesso":"Q"},
        {"desModulo":"Access Control","codPagina":1,"desPagina":"Dashboard","flgAcesso":"E"},
        {"desModulo":"Wash","codPagina":4,"nome":"Pedidos","desPagina":"Pedidos","flgAcesso":"N"}]})")});
    TaskOutcomes::await(m_service->login({QStringLiteral("ana"), QStringLiteral("pw"), QStringLiteral("DEMO")}));

    const auto outcome = TaskOutcomes::await(m_service->fetchUpdatedModules());
    // The id comes from the stored profile, and the page size is fixed at 500.
    QCOMPARE(m_peer->requests().constLast().path, QByteArray("/api/Permissoes/v1?IdUsuario=7&itemsPerPage=500"));
    // The outcome's value holds an optional list, so two levels are unwrapped.
    const QList<Modulo> modules = **outcome.value;
    QCOMPARE(modules.size(), 2);
    QCOMPARE(modules[0].desModulo, QStringLiteral("Wash"));
    QCOMPARE(modules[0].lstPaginas.size(), 2);
    // Expected page for the third row: codPagina 4, codModulo 0 because the row carries none, and
    // the row's nome turned into controllerPagina.
    QCOMPARE(modules[0].lstPaginas[1], (Pagina{4, 0, QStringLiteral("Pedidos"), QStringLiteral("Pedidos"), QStringLiteral("N")}));
    // The Dashboard row has no nome, so its controller name stays empty.
    QCOMPARE(modules[1].lstPaginas[0].controllerPagina, QString());

    // Replacing the modules must keep the rest of the profile, such as the name.
    m_service->updateUserModules(modules);
    QCOMPARE(m_service->getUser()->lstModulos, modules);
    QCOMPARE(m_service->getUser()->nome, QStringLiteral("Ana Souza"));
}

// Seeds storage directly, with no login, and logs out through a service whose config points at a
// local address where the test expects no server to answer.
void TestAuthService::logoutRemovesTheProfileEvenWithoutServer()
{
    m_storage->setValue(AuthService::storageKey, QStringLiteral(R"({"nome":"x"})"));
    ApiConfig unreachable(QStringLiteral("http://127.0.0.1:1"));
    AuthService service(*m_transport, unreachable, *m_storage, 2000);
    // logout is wrapped in a coroutine that returns bool so TaskOutcomes::await can run it.
    TaskOutcomes::await([&]() -> QCoro::Task<bool> {
        co_await service.logout();
        co_return true;
    }());
    // Both the stored profile and the service's in-memory user must be gone even though the logout
    // request cannot succeed.
    QVERIFY(!m_storage->value(AuthService::storageKey));
    QVERIFY(!service.getUser());
}

QTEST_GUILESS_MAIN(TestAuthService)
#include "tst_authservice.moc"
