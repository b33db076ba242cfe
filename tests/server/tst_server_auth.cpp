// Sessions over real sockets: login, cookies, renewal, logout and throttling.
#include "ApiClient.h"
#include "ManualClock.h"
#include "RawConnection.h"
#include "TestServer.h"
#include "auth/LoginThrottle.h"
#include "auth/PasswordHashPool.h"

#include <QJsonDocument>
#include <QTest>
#include <future>
#include <thread>
#include <utility>
#include <vector>

namespace {
// The text of a 429 answer; %1 is the wait, e.g. "1 segundo" or "60 segundos".
const QString kTooMany =
    QStringLiteral("Muitas tentativas de login sem sucesso. Aguarde %1 e tente novamente.");

// A login from another loopback address than the tests' clients.
RawConnection::Answer loginFrom(int port, const QByteArray &address, const QString &username,
                                const QString &password)
{
    const QByteArray login =
        QJsonDocument(
            QJsonObject{{"codigoEmpresa", TestServer::kDemo}, {"username", username}, {"password", password}})
            .toJson(QJsonDocument::Compact);
    RawConnection connection(port, 10000, address);
    connection.send(
        "POST /api/Auth/v1/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
        "Content-Length: " +
        QByteArray::number(login.size()) + "\r\n\r\n" + login);
    return connection.readAnswer();
}

QString messageOf(const RawConnection::Answer &answer)
{
    // processMessage of a raw answer; empty when the body is not a JSON object.
    return QJsonDocument::fromJson(answer.body).object().value(QStringLiteral("processMessage")).toString();
}
} // namespace

class TstServerAuth : public QObject
{
    Q_OBJECT

private slots:
    void loginAnswersTheSessionUserAndSetsHttpOnlyCookies();
    void refusedLogins_data();
    void refusedLogins();
    void resourcesNeedASession();
    void validateReflectsTheSession();
    void expiredAccessIsRenewedByRefresh();
    void renewalRotatesTheRefreshToken();
    void logoutRevokesTheSession();
    void repeatedFailuresAreSlowedDown();
    void throttleRemembersABoundedNumberOfFailures();
    void newNamesSpendTheAddressBudget();
    void signInsWaitForTheHashingNotForTheRequestThreads();
    void deactivatedUserLosesSessionAndLogin();
};

void TstServerAuth::loginAnswersTheSessionUserAndSetsHttpOnlyCookies()
{
    TestServer server;
    ApiClient client(server.port());
    // The company is given in lower case and the user name padded and capitalised; the "admin"
    // answered below shows both are normalised.
    const ApiResult result =
        client.login(QStringLiteral("demo"), QStringLiteral(" Admin "), TestServer::kAdminPassword);
    QCOMPARE(result.status, 200);
    const QJsonObject user = result.object();
    QVERIFY2(!user.contains(QStringLiteral("success")), "the login answer is the bare user, not an envelope");
    QCOMPARE(user.value(QStringLiteral("username")).toString(), QStringLiteral("admin"));
    QVERIFY(user.value(QStringLiteral("idUsuario")).toInt() > 0);
    const QJsonArray modules = user.value(QStringLiteral("lstModulos")).toArray();
    // The seeded admin sees two modules; the second lists eight pages, the first of them Clientes
    // with access "E".
    QCOMPARE(modules.size(), 2);
    QCOMPARE(modules.at(0).toObject().value(QStringLiteral("desModulo")).toString(),
             QStringLiteral("Access Control"));
    const QJsonArray wash = modules.at(1).toObject().value(QStringLiteral("lstPaginas")).toArray();
    QCOMPARE(wash.size(), 8);
    const QJsonObject clientes = wash.at(0).toObject();
    QCOMPARE(clientes.value(QStringLiteral("desPagina")).toString(), QStringLiteral("Clientes"));
    QCOMPARE(clientes.value(QStringLiteral("controllerPagina")).toString(), QStringLiteral("Clientes"));
    QCOMPARE(clientes.value(QStringLiteral("flgAcesso")).toString(), QStringLiteral("E"));

    // Both session cookies are HttpOnly and SameSite=Lax, and the refresh cookie is limited to the
    // /api/Auth path.
    QCOMPARE(result.setCookies.size(), 2);
    for (const QString &cookie : result.setCookies) {
        QVERIFY2(cookie.contains(QStringLiteral("HttpOnly")), qPrintable(cookie));
        QVERIFY2(cookie.contains(QStringLiteral("SameSite=Lax")), qPrintable(cookie));
    }
    QVERIFY(result.setCookies.filter(QStringLiteral("sw_refresh="))
                .first()
                .contains(QStringLiteral("Path=/api/Auth")));
    // 256 random bits, base64url without padding.
    QCOMPARE(client.cookie(QStringLiteral("sw_access")).size(), 43);
    // Access and refresh tokens are distinct values.
    QVERIFY(client.cookie(QStringLiteral("sw_access")) != client.cookie(QStringLiteral("sw_refresh")));
}

void TstServerAuth::refusedLogins_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    // Credentials that match nobody give 401; bodies that cannot be read as a login give 400.
    QTest::newRow("wrong password") << QByteArray(
                                           R"({"codigoEmpresa":"DEMO","username":"admin","password":"nope"})")
                                    << 401;
    QTest::newRow("unknown user")
        << QByteArray(R"({"codigoEmpresa":"DEMO","username":"ghost","password":"admin-senha"})") << 401;
    QTest::newRow("other company")
        << QByteArray(R"({"codigoEmpresa":"OUTRA","username":"admin","password":"admin-senha"})") << 401;
    QTest::newRow("unknown company")
        << QByteArray(R"({"codigoEmpresa":"NADA","username":"admin","password":"admin-senha"})") << 401;
    // Text that looks like SQL is only a user name and password that match nobody.
    QTest::newRow("sql in user name")
        << QByteArray(R"({"codigoEmpresa":"DEMO","username":"admin' OR '1'='1","password":"x' OR '1'='1"})")
        << 401;
    QTest::newRow("missing password") << QByteArray(R"({"codigoEmpresa":"DEMO","username":"admin"})") << 400;
    QTest::newRow("password not text")
        << QByteArray(R"({"codigoEmpresa":"DEMO","username":"admin","password":123})") << 400;
    QTest::newRow("malformed json") << QByteArray(R"({"codigoEmpresa":"DEMO",)") << 400;
    QTest::newRow("array body") << QByteArray(R"([1,2])") << 400;
}

void TstServerAuth::refusedLogins()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    TestServer server;
    ApiClient client(server.port());
    // send passes the bytes as they are, with Content-Type application/json, so malformed bodies
    // reach the server unchanged.
    const ApiResult result = client.send(QStringLiteral("POST"), QStringLiteral("/api/Auth/v1/login"), body);
    QCOMPARE(result.status, status);
    // toBool(true) makes a missing "success" read as true and fail the check, so the answer must
    // say false outright.
    QCOMPARE(result.object().value(QStringLiteral("success")).toBool(true), false);
    QVERIFY(!result.message().isEmpty());
    QVERIFY(result.setCookies.isEmpty());
}

void TstServerAuth::resourcesNeedASession()
{
    TestServer server;
    ApiClient client(server.port());
    for (const QString &path :
         {QStringLiteral("/api/Clientes/v1"), QStringLiteral("/api/Produtos/v1"),
          QStringLiteral("/api/Usuarios/v1/me"), QStringLiteral("/api/Config/v1/empresa"),
          QStringLiteral("/api/Permissoes/v1")}) {
        const ApiResult result = client.get(path);
        QCOMPARE(result.status, 401);
        // Every resource answers the same message without a session.
        QCOMPARE(result.message(), QStringLiteral("Sessão expirada ou inválida. Faça login novamente."));
    }
    client.setCookie(QStringLiteral("sw_access"), QStringLiteral("forged-token"));
    // A made-up access token is refused just like no token.
    QCOMPARE(client.get(QStringLiteral("/api/Clientes/v1")).status, 401);
}

void TstServerAuth::validateReflectsTheSession()
{
    TestServer server;
    ApiClient anonymous(server.port());
    QCOMPARE(anonymous.get(QStringLiteral("/api/Auth/v1/validate")).status, 401);
    auto client = server.signedIn(TestServer::kDemo, QStringLiteral("balcao"));
    QCOMPARE(client->get(QStringLiteral("/api/Auth/v1/validate")).status, 200);
}

void TstServerAuth::expiredAccessIsRenewedByRefresh()
{
    // Access lasts 60 seconds and refresh 3600 seconds here, as the clock steps below bear out.
    TestServer server(SessionLifetimes{60, 3600});
    auto client = server.signedIn(TestServer::kDemo, QStringLiteral("admin"));
    QCOMPARE(client->get(QStringLiteral("/api/Clientes/v1")).status, 200);

    // One second past the access lifetime.
    server.clock().advance(61);
    QCOMPARE(client->get(QStringLiteral("/api/Clientes/v1")).status, 401);

    const QString oldAccess = client->cookie(QStringLiteral("sw_access"));
    // ApiClient sends the refresh cookie to any path, and absorb keeps the new access cookie from
    // the answer.
    const ApiResult renewal = client->post(QStringLiteral("/api/Auth/v1/refresh"));
    QCOMPARE(renewal.status, 200);
    QVERIFY(!renewal.object().value(QStringLiteral("accessToken")).toString().isEmpty());
    QVERIFY(client->cookie(QStringLiteral("sw_access")) != oldAccess);
    QCOMPARE(client->get(QStringLiteral("/api/Clientes/v1")).status, 200);

    // Past the refresh lifetime nothing renews the session.
    server.clock().advance(3601);
    // The clock is now 3662 seconds past sign-in.
    QCOMPARE(client->post(QStringLiteral("/api/Auth/v1/refresh")).status, 401);
}

void TstServerAuth::renewalRotatesTheRefreshToken()
{
    TestServer server;
    auto client = server.signedIn(TestServer::kDemo, QStringLiteral("admin"));
    const QString firstRefresh = client->cookie(QStringLiteral("sw_refresh"));
    const QString firstAccess = client->cookie(QStringLiteral("sw_access"));
    QCOMPARE(client->post(QStringLiteral("/api/Auth/v1/refresh")).status, 200);
    // A successful renewal also hands out a new refresh token.
    QVERIFY(client->cookie(QStringLiteral("sw_refresh")) != firstRefresh);

    ApiClient replay(server.port());
    replay.setCookie(QStringLiteral("sw_refresh"), firstRefresh);
    // The refresh token used once is refused when replayed on another client.
    QCOMPARE(replay.post(QStringLiteral("/api/Auth/v1/refresh")).status, 401);
    replay.setCookie(QStringLiteral("sw_access"), firstAccess);
    // The access token issued before the renewal is refused too, while the renewed client below
    // keeps working.
    QCOMPARE(replay.get(QStringLiteral("/api/Clientes/v1")).status, 401);
    QCOMPARE(client->get(QStringLiteral("/api/Clientes/v1")).status, 200);
}

void TstServerAuth::logoutRevokesTheSession()
{
    TestServer server;
    auto client = server.signedIn(TestServer::kDemo, QStringLiteral("admin"));
    const QString access = client->cookie(QStringLiteral("sw_access"));
    const QString refresh = client->cookie(QStringLiteral("sw_refresh"));
    const ApiResult logout = client->post(QStringLiteral("/api/Auth/v1/logout"));
    QCOMPARE(logout.status, 200);
    // The logout answer clears the access cookie, which absorb removes from the client.
    QVERIFY(client->cookie(QStringLiteral("sw_access")).isEmpty());

    ApiClient stolen(server.port());
    stolen.setCookie(QStringLiteral("sw_access"), access);
    stolen.setCookie(QStringLiteral("sw_refresh"), refresh);
    // Tokens copied before the logout work neither for resources nor for renewal.
    QCOMPARE(stolen.get(QStringLiteral("/api/Clientes/v1")).status, 401);
    QCOMPARE(stolen.post(QStringLiteral("/api/Auth/v1/refresh")).status, 401);
    // Logging out without a session is harmless.
    QCOMPARE(ApiClient(server.port()).post(QStringLiteral("/api/Auth/v1/logout")).status, 200);
}

void TstServerAuth::repeatedFailuresAreSlowedDown()
{
    TestServer server;
    ApiClient client(server.port());
    for (int i = 0; i < 5; ++i)
        QCOMPARE(client.login(TestServer::kDemo, QStringLiteral("admin"), QStringLiteral("wrong")).status,
                 401);
    const ApiResult locked =
        client.login(TestServer::kDemo, QStringLiteral("admin"), TestServer::kAdminPassword);
    // After five failures even the right password waits one second.
    QCOMPARE(locked.status, 429);
    QCOMPARE(locked.message(), kTooMany.arg(QStringLiteral("1 segundo")));
    // Other accounts are not held back.
    QCOMPARE(client.login(TestServer::kDemo, QStringLiteral("balcao"), TestServer::kBalcaoPassword).status,
             200);
    // Nor is the same account from another address: guessing from one
    // machine cannot keep the user out of the shop's others.
    QCOMPARE(
        loginFrom(server.port(), "127.0.0.2", QStringLiteral("admin"), TestServer::kAdminPassword).status,
        200);
    QCOMPARE(client.login(TestServer::kDemo, QStringLiteral("admin"), TestServer::kAdminPassword).status, 429);

    server.clock().advance(2);
    // Two seconds later the one-second wait is over.
    QCOMPARE(client.login(TestServer::kDemo, QStringLiteral("admin"), TestServer::kAdminPassword).status,
             200);
}

void TstServerAuth::deactivatedUserLosesSessionAndLogin()
{
    TestServer server;
    auto admin = server.signedIn(TestServer::kDemo, QStringLiteral("admin"));
    auto balcao = server.signedIn(TestServer::kDemo, QStringLiteral("balcao"));
    // The user's own record, which the admin then saves back with isActive "N".
    const QJsonObject me = balcao->get(QStringLiteral("/api/Usuarios/v1/me")).first();
    const QString path =
        QStringLiteral("/api/Usuarios/v1/%1").arg(me.value(QStringLiteral("idUsuario")).toInt());
    QJsonObject body = me;
    body.insert(QStringLiteral("isActive"), QStringLiteral("N"));
    QCOMPARE(admin->put(path, body).status, 200);

    // The existing session, its renewal and a fresh login all stop working at once.
    QCOMPARE(balcao->get(QStringLiteral("/api/Clientes/v1")).status, 401);
    QCOMPARE(balcao->post(QStringLiteral("/api/Auth/v1/refresh")).status, 401);
    ApiClient again(server.port());
    QCOMPARE(again.login(TestServer::kDemo, QStringLiteral("balcao"), TestServer::kBalcaoPassword).status,
             401);
}

void TstServerAuth::throttleRemembersABoundedNumberOfFailures()
{
    TestServer server;
    ManualClock &clock = server.clock();
    // A throttle built directly over the test's database and clock, with 3 as the bound size() is
    // checked against.
    LoginThrottle throttle(server.database(), clock, SignInLimits(), 3);
    for (int i = 0; i < 50; ++i) {
        // Fifty different names from seven addresses, one second apart; the entry count must never
        // pass 3.
        throttle.recordFailure(QStringLiteral("DEMO:inventado%1").arg(i), QStringLiteral("10.0.0.%1").arg(i % 7));
        clock.advance(1);
        QVERIFY(throttle.size() <= 3);
    }
    // One failure more than kFreeFailures, so the next try from that address must wait.
    for (int i = 0; i <= LoginThrottle::kFreeFailures; ++i)
        throttle.recordFailure(QStringLiteral("DEMO:admin"), QStringLiteral("10.0.0.1"));
    QVERIFY(throttle.secondsToWait(QStringLiteral("DEMO:admin"), QStringLiteral("10.0.0.1")) > 0);
    // The same name from another address has nothing to wait for.
    QCOMPARE(throttle.secondsToWait(QStringLiteral("DEMO:admin"), QStringLiteral("10.0.0.2")), 0);
    // Still three entries, and the newest one, for DEMO:admin, is among them.
    QCOMPARE(throttle.size(), 3);
}

// Failures under names nobody has spend one budget per address: a few at
// once, then one per period, whatever the names; other addresses keep theirs.
void TstServerAuth::newNamesSpendTheAddressBudget()
{
    SignInLimits limits;
    // Three free failures per address, then one more try every 60 seconds.
    limits.addressFailures = 3;
    limits.addressFailureSeconds = 60;
    TestServer server({}, TestServer::testLimits(), {}, limits);
    ApiClient client(server.port());
    int invented = 0;
    // Each guess uses a name never seen before, so no name's own count builds up; only the address
    // budget is spent.
    const auto guess = [&] {
        return client.login(TestServer::kDemo, QStringLiteral("inventado%1").arg(++invented),
                            QStringLiteral("qualquer"));
    };
    for (int i = 0; i < limits.addressFailures; ++i)
        QCOMPARE(guess().status, 401);
    // The fourth guess in a row is held for the full 60 seconds.
    const ApiResult held = guess();
    QCOMPARE(held.status, 429);
    QCOMPARE(held.message(), kTooMany.arg(QStringLiteral("60 segundos")));
    // The address waits for every name, real ones too; others do not.
    QCOMPARE(client.login(TestServer::kDemo, QStringLiteral("admin"), TestServer::kAdminPassword).status,
             429);
    QCOMPARE(
        loginFrom(server.port(), "127.0.0.2", QStringLiteral("admin"), TestServer::kAdminPassword).status,
        200);

    // Fifty-nine seconds on, one second remains.
    server.clock().advance(59);
    QCOMPARE(guess().message(), kTooMany.arg(QStringLiteral("1 segundo")));
    server.clock().advance(1);
    // At 60 seconds one try has come back: it is used and the next is held again.
    QCOMPARE(guess().status, 401);
    QCOMPARE(guess().status, 429);
    // A success gives back the try it took.
    server.clock().advance(60);
    QCOMPARE(client.login(TestServer::kDemo, QStringLiteral("admin"), TestServer::kAdminPassword).status,
             200);
    // After the success the refilled try is still there for a guess, and the guess after it is
    // held.
    QCOMPARE(guess().status, 401);
    QCOMPARE(guess().status, 429);
}

// Sign-ins wait in a bounded line for the hashing thread, not on the
// request threads: reads are served meanwhile, a sign-in beyond the line is
// refused at once, and a spent address is refused before it would queue.
void TstServerAuth::signInsWaitForTheHashingNotForTheRequestThreads()
{
    SignInLimits limits;
    // One hashing thread, six places in its line, and two free failures per address.
    limits.hashThreads = 1;
    limits.hashWaiting = 6;
    limits.addressFailures = 2;
    // More waiting sign-ins than request threads.
    QVERIFY(limits.hashWaiting > static_cast<std::size_t>(TestServer::testLimits().workers));
    TestServer server({}, TestServer::testLimits(), {}, limits);
    const int port = server.port();
    // Signed in before the hashing thread is blocked, so this client can prove reads still work
    // later.
    auto admin = server.signedIn(TestServer::kDemo, QStringLiteral("admin"));
    for (int i = 0; i < limits.addressFailures; ++i)
        QCOMPARE(loginFrom(port, "127.0.0.3", QStringLiteral("inventado"), QStringLiteral("qualquer")).status,
                 401);

    // Holds the hashing thread until released, at the latest when a check
    // fails and the test ends.
    std::vector<int> statuses(limits.hashWaiting);
    // release opens the gate and joins every sign-in thread; the destructor calls it too, so
    // leaving early never destroys a joinable std::thread.
    struct Held
    {
        std::promise<void> gate;
        bool open = false;
        std::vector<std::thread> signIns;
        void release()
        {
            // exchange lets set_value run only once, since a second set_value on a promise throws.
            if (!std::exchange(open, true))
                gate.set_value();
            for (std::thread &thread : signIns)
                thread.join();
            signIns.clear();
        }
        ~Held() { release(); }
    } held;
    std::shared_future<void> released = held.gate.get_future().share();
    // The single hashing thread takes this task and stays busy until the gate opens.
    QVERIFY(server.passwordHashPool().trySubmit([released] { released.wait(); }));
    // Nothing waiting means the task has left the line and holds the thread.
    QTRY_COMPARE(server.passwordHashPool().waiting(), std::size_t(0));
    for (std::size_t i = 0; i < limits.hashWaiting; ++i) {
        // Each thread writes only its own slot, which is read after the joins in release.
        held.signIns.emplace_back([&statuses, i, port] {
            statuses[i] = loginFrom(port, "127.0.1." + QByteArray::number(i + 1), QStringLiteral("admin"),
                                    TestServer::kAdminPassword)
                              .status;
        });
    }
    // All six are queued, more than the four request threads, so the waiting sign-ins do not hold
    // request threads.
    QTRY_COMPARE(server.passwordHashPool().waiting(), limits.hashWaiting);

    const RawConnection::Answer busy =
        loginFrom(port, "127.0.0.4", QStringLiteral("inventado"), QStringLiteral("qualquer"));
    // A seventh sign-in finds the line full and is refused at once with 503 and Retry-After 1.
    QCOMPARE(busy.status, 503);
    QCOMPARE(busy.header("Retry-After"), QByteArray("1"));
    QVERIFY(!messageOf(busy).isEmpty());
    // The spent address gets 429 rather than 503, so its budget is checked before it would queue.
    QCOMPARE(loginFrom(port, "127.0.0.3", QStringLiteral("inventado"), QStringLiteral("qualquer")).status,
             429);
    // Reads are served while the hashing thread is blocked.
    QCOMPARE(admin->get(QStringLiteral("/api/Clientes/v1")).status, 200);

    // Once the gate opens, all six queued sign-ins complete with 200.
    held.release();
    for (const int status : statuses)
        QCOMPARE(status, 200);
    // The sign-in turned away took nothing from its address's budget.
    for (int i = 0; i < limits.addressFailures; ++i)
        QCOMPARE(loginFrom(port, "127.0.0.4", QStringLiteral("inventado"), QStringLiteral("qualquer")).status,
                 401);
}

// Runs every private slot in turn with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TstServerAuth)
#include "tst_server_auth.moc"
