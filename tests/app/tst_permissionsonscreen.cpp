#include "FrameFixture.h"
#include "ScriptedHttpPeer.h"
#include "app/PageHost.h"
#include "session/PermissionSync.h"


using Peer = ScriptedHttpPeer;

// The page on screen follows a permission sync: a right lost puts the start
// page in its place at once, a right gained brings the page back.
class TestPermissionsOnScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void thePageOnScreenFollowsTheSync();
};

void TestPermissionsOnScreen::thePageOnScreenFollowsTheSync()
{
    QByteArray access = "E";
    Peer peer([&access](const Peer::Request &request) {
        if (request.path == "/api/Auth/v1/login")
            return Peer::json(200, R"({"idUsuario":1,"nome":"Ana","username":"ana","lstModulos":[
                {"codModulo":1,"desModulo":"Access Control","lstPaginas":[
                    {"codPagina":1,"desPagina":"Configurações","flgAcesso":"E"}]}]})");
        if (request.path.startsWith("/api/Permissoes/v1"))
            return Peer::json(200, R"({"success":true,"data":[{"codPagina":1,"desModulo":"Access Control",
                "desPagina":"Configurações","flgAcesso":")" + access + R"("}]})");
        return Peer::json(200, R"({"success":true,"data":{}})");
    });
    FrameFixture fixture(peer.baseUrl());
    QVERIFY(fixture.signIn(QStringLiteral("DEMO"), QStringLiteral("ana"), QStringLiteral("senha")));
    PageHost &host = fixture.shell()->pageHost();
    host.show(QStringLiteral("Configurações"));
    QTRY_VERIFY(host.currentScreen() && host.currentScreen()->objectName() == u"configuracoesPage");

    const auto syncWith = [&](const QByteArray &flag) {
        access = flag;
        QCoro::waitFor(fixture.services().permissionSync.sync(true));
    };
    syncWith("N");
    QTRY_VERIFY(host.currentScreen() && host.currentScreen()->objectName() == u"welcomePage");
    syncWith("Q");
    QTRY_VERIFY(host.currentScreen() && host.currentScreen()->objectName() == u"configuracoesPage");
    // A sync that changes nothing for the page leaves the screen as it is.
    QPointer<QWidget> shown = host.currentScreen();
    syncWith("E");
    QCOMPARE(host.currentScreen(), shown.data());
}

QTEST_MAIN(TestPermissionsOnScreen)
#include "tst_permissionsonscreen.moc"
