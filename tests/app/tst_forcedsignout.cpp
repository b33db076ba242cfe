#include "FrameFixture.h"
#include "ScriptedHttpPeer.h"
#include "TaskOutcome.h"
#include "session/AuthService.h"
#include "session/LoginScreen.h"

#include <QDialog>
#include <QTimer>

using Peer = ScriptedHttpPeer;

// Two requests meet an expired session whose renewal fails: the user is
// signed out once and the interface restarts on the login screen. A healthy
// server does not produce this storm on demand, so a scripted peer plays it.
class TestForcedSignOut : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void simultaneousFailuresSignOutOnce();
    void theRestartWaitsForADialogsOwnLoop();
};

void TestForcedSignOut::simultaneousFailuresSignOutOnce()
{
    Peer peer([](const Peer::Request &request) {
        if (request.path == "/api/Auth/v1/login")
            return Peer::json(200, R"({"idUsuario":1,"nome":"Ana","username":"ana","lstModulos":[
                {"codModulo":1,"desModulo":"Wash","lstPaginas":[{"codPagina":1,"desPagina":"Clientes","flgAcesso":"E"}]}]})");
        if (request.path == "/api/Auth/v1/logout")
            return Peer::json(200, "{}");
        return Peer::json(401, R"({"processMessage":"Sessão expirada"})");
    });
    FrameFixture fixture(peer.baseUrl());
    fixture.services().notifications.addNotification(QStringLiteral("antes"));
    QVERIFY(fixture.signIn(QStringLiteral("DEMO"), QStringLiteral("ana"), QStringLiteral("senha")));
    QPointer<AppFrame> signedInFrame = fixture.frame();

    HttpClient &http = fixture.services().http;
    auto first = TaskOutcomes::capture(http.get(QStringLiteral("/api/Clientes/v1")));
    auto second = TaskOutcomes::capture(http.get(QStringLiteral("/api/Pedidos/v1")));
    QCOMPARE(QCoro::waitFor(first).message(), QStringLiteral("UNAUTHORIZED"));
    QCOMPARE(QCoro::waitFor(second).message(), QStringLiteral("UNAUTHORIZED"));

    QTRY_VERIFY(signedInFrame.isNull());
    QTRY_VERIFY(fixture.frame()->loginScreen() && fixture.frame()->loginScreen()->isVisible());
    int logouts = 0, refreshes = 0;
    for (const Peer::Request &request : peer.requests()) {
        logouts += request.path == "/api/Auth/v1/logout";
        refreshes += request.path == "/api/Auth/v1/refresh";
    }
    QCOMPARE(refreshes, 2);
    QCOMPARE(logouts, 1);
    QVERIFY(!fixture.services().auth.isAuthenticated());
    QVERIFY(!fixture.storage().value(AuthService::storageKey));
    QVERIFY(fixture.services().notifications.notifications().isEmpty());

    // The restarted interface can sign out by force again.
    QVERIFY(fixture.signIn(QStringLiteral("DEMO"), QStringLiteral("ana"), QStringLiteral("senha")));
    QCOMPARE(TaskOutcomes::await(http.get(QStringLiteral("/api/x"))).message(), QStringLiteral("UNAUTHORIZED"));
    QTRY_VERIFY(fixture.frame()->loginScreen() && fixture.frame()->loginScreen()->isVisible());
}

void TestForcedSignOut::theRestartWaitsForADialogsOwnLoop()
{
    Peer peer([](const Peer::Request &request) {
        if (request.path == "/api/Auth/v1/login")
            return Peer::json(200, R"({"idUsuario":1,"nome":"Ana","username":"ana","lstModulos":[]})");
        return Peer::json(200, "{}");
    });
    FrameFixture fixture(peer.baseUrl());
    QVERIFY(fixture.signIn(QStringLiteral("DEMO"), QStringLiteral("ana"), QStringLiteral("senha")));
    QPointer<AppFrame> frame = fixture.frame();
    // A page runs a blocking dialog (a file chooser, the print dialog) and
    // the session ends meanwhile.
    QPointer<QDialog> dialog = new QDialog(frame);
    QTimer::singleShot(0, dialog, [&fixture, dialog] {
        fixture.host().restart();
        QTimer::singleShot(200, dialog, [dialog] { dialog->reject(); });
    });
    dialog->exec();
    // What follows the dialog still runs on a live page...
    QVERIFY(!frame.isNull());
    QVERIFY(!dialog.isNull());
    // ...and then the interface restarts.
    QTRY_VERIFY(frame.isNull());
    QVERIFY(fixture.frame());
}

QTEST_MAIN(TestForcedSignOut)
#include "tst_forcedsignout.moc"
