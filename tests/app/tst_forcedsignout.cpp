#include "FrameFixture.h"
#include "ScriptedHttpPeer.h"
#include "TaskOutcome.h"
#include "app/PageHost.h"
#include "features/etiquetas/EtiquetasPedidoModal.h"
#include "features/pedidoDetalhes/ComprovanteServicoDialog.h"
#include "pages/novoPedido/ClienteTrocaDialog.h"
#include "session/AuthService.h"
#include "session/LoginScreen.h"

#include <QDialog>
#include <QJsonArray>
#include <QTimer>

#include <functional>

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
    void aSignOutKeepsThePageUnderADialogsOwnLoop_data();
    void aSignOutKeepsThePageUnderADialogsOwnLoop();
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

// Opens, over a page, a dialog whose work runs an event loop of its own:
// `during` runs inside that loop, `after` in the code right after it.
using Hook = std::function<void()>;
using DialogOpener = std::function<void(FrameFixture &, QWidget *page, Hook during, Hook after)>;
Q_DECLARE_METATYPE(DialogOpener)

namespace {
// Stands for the system print dialog: a loop of its own, then "Cancelar".
PrintDestination printDialog(const Hook &during, const Hook &after)
{
    return [during, after](QPrinter &, QWidget *parent) {
        auto *dialog = new QDialog(parent);
        QTimer::singleShot(0, dialog, [dialog, during] {
            during();
            dialog->reject();
        });
        dialog->exec();
        after();
        delete dialog;
        return false;
    };
}

void runSoon(int, QObject *context, std::function<void()> callback)
{
    QTimer::singleShot(0, context, std::move(callback));
}

const QJsonObject kPedido{{"rol", 7},
                          {"lstProdutos", QJsonArray{QJsonObject{{"desProduto", "Camisa"}, {"quantidade", 1}}}}};
} // namespace

void TestForcedSignOut::aSignOutKeepsThePageUnderADialogsOwnLoop_data()
{
    QTest::addColumn<DialogOpener>("open");
    QTest::newRow("labels' print dialog") << DialogOpener([](FrameFixture &fixture, QWidget *page, Hook during,
                                                             Hook after) {
        auto *labels = new EtiquetasPedidoModal(fixture.services().pedidos, fixture.services().theme, page);
        labels->setScheduler(&runSoon);
        labels->setDestination(printDialog(during, after));
        labels->openForPedido(Pedido::fromJson(kPedido));
        labels->print();
    });
    QTest::newRow("receipt's print dialog") << DialogOpener([](FrameFixture &fixture, QWidget *page, Hook during,
                                                               Hook after) {
        auto *receipt = new ComprovanteServicoDialog(Pedido::fromJson(kPedido), fixture.services().empresaConfig,
                                                     fixture.services().theme, page);
        receipt->setScheduler(&runSoon);
        receipt->setDestination(printDialog(during, after));
        receipt->show();
        receipt->print();
    });
    QTest::newRow("customer change question") << DialogOpener([](FrameFixture &, QWidget *page, Hook during,
                                                                 Hook after) {
        QTimer::singleShot(0, page, [page, during, after] {
            auto *question = new ClienteTrocaDialog(ClienteTrocaDialog::Kind::Change, 2, page);
            QTimer::singleShot(0, question, [question, during] {
                during();
                question->reject();
            });
            question->exec();
            after();
            delete question;
        });
    });
}

void TestForcedSignOut::aSignOutKeepsThePageUnderADialogsOwnLoop()
{
    QFETCH(DialogOpener, open);
    Peer peer([](const Peer::Request &request) {
        if (request.path == "/api/Auth/v1/login")
            return Peer::json(200, R"({"idUsuario":1,"nome":"Ana","username":"ana","lstModulos":[]})");
        if (request.path == "/api/Auth/v1/refresh" || request.path == "/api/x")
            return Peer::json(401, R"({"processMessage":"Sessão expirada"})");
        return Peer::json(200, "{}");
    });
    FrameFixture fixture(peer.baseUrl());
    QVERIFY(fixture.signIn(QStringLiteral("DEMO"), QStringLiteral("ana"), QStringLiteral("senha")));
    QPointer<QWidget> page = &fixture.shell()->pageHost();
    // Inside the dialog's loop the session ends by force, and that loop goes
    // on turning (deferred deletes included) before the dialog closes.
    bool signedOut = false, pageAliveAfter = false, ended = false;
    const Hook during = [&fixture, &signedOut] {
        auto failed = TaskOutcomes::capture(fixture.services().http.get(QStringLiteral("/api/x")));
        signedOut = QTest::qWaitFor([&fixture] { return !fixture.services().auth.isAuthenticated(); });
        QTest::qWait(100);
        Q_UNUSED(QCoro::waitFor(failed));
    };
    const Hook after = [&page, &pageAliveAfter, &ended] {
        pageAliveAfter = !page.isNull();
        ended = true;
    };
    open(fixture, page, during, after);
    QTRY_VERIFY(ended);
    QVERIFY(signedOut);
    // The code after the loop ran on a live page...
    QVERIFY(pageAliveAfter);
    // ...and then the session's screens went, and the login screen is shown.
    QTRY_VERIFY(page.isNull());
    QTRY_VERIFY(fixture.frame()->loginScreen() && fixture.frame()->loginScreen()->isVisible());
}

QTEST_MAIN(TestForcedSignOut)
#include "tst_forcedsignout.moc"
