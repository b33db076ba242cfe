/*
 * Drives the user screens on the full frame against the reference server. The first test creates
 * an account in the editor dialog, sees its error shown and cleared, and grants the account read
 * access to Clientes in the permissions dialog that opens after saving. It then logs out and signs
 * in as that account, finding only Início and Clientes in the menu and no add, edit or delete. The
 * second test removes the admin's own access to Produtos through PermissoesEditor and shows the
 * menu changes only once permissionSync.sync has run.
 */
#include "FrameFixture.h"
#include "ReferenceServer.h"
#include "UserActions.h"
#include "app/PageHost.h"
#include "components/DataGrid.h"
#include "components/DataGridModel.h"
#include "components/Toaster.h"
#include "pages/clientes/ClientesPage.h"
#include "pages/usuarios/PermissoesDialog.h"
#include "pages/usuarios/UsuarioEditorDialog.h"
#include "pages/usuarios/UsuariosPage.h"

#include <QLabel>

using UserActions::clickAction;
using UserActions::type;

// Users end to end on the real frame against the reference server: a new
// account is given read access to "Clientes" and signs in to find only that.
class TestUsuariosPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void newUserWithReadAccessToClientes();
    void ownPermissionChangeReachesTheMenuThroughTheSync();

private:
    static QStringList menuPages(FrameFixture &fixture);

    std::unique_ptr<ReferenceServer> m_server;
};

// Only the server is shared between tests; each test builds and signs in its own FrameFixture.
void TestUsuariosPage::initTestCase()
{
    m_server = std::make_unique<ReferenceServer>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->output()));
}

// Reads the menu as the page property of each button named menuEntry, in findChildren order. This
// makes the comparison after the new user signs in depend on order as well as content.
QStringList TestUsuariosPage::menuPages(FrameFixture &fixture)
{
    QStringList pages;
    for (QPushButton *entry : fixture.window().findChildren<QPushButton *>(QStringLiteral("menuEntry")))
        pages << entry->property("page").toString();
    return pages;
}

void TestUsuariosPage::newUserWithReadAccessToClientes()
{
    FrameFixture fixture(m_server->baseUrl());
    QVERIFY(fixture.signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword));
    fixture.shell()->pageHost().show(QStringLiteral("Usuários"));
    QTRY_VERIFY(fixture.find<UsuariosPage>(QStringLiteral("usuariosPage")));
    auto *page = fixture.find<UsuariosPage>(QStringLiteral("usuariosPage"));
    QTRY_VERIFY_WITH_TIMEOUT(page->grid()->model()->rowCount() > 0, 10000);

    QTest::mouseClick(fixture.find<QPushButton>(QStringLiteral("addUsuario")), Qt::LeftButton);
    QTRY_VERIFY(page->findChild<UsuarioEditorDialog *>());
    auto *editor = page->findChild<UsuarioEditorDialog *>();
    type(editor, QStringLiteral("nome"), QStringLiteral("Caio Consulta"));
    type(editor, QStringLiteral("email"), QStringLiteral("caio@lavanderia.com.br"));
    type(editor, QStringLiteral("username"), QStringLiteral("caio"));
    // Five characters makes the first save fail validation and show the 6-character message.
    // Typing a valid password must hide the error label again before the second save.
    type(editor, QStringLiteral("password"), QStringLiteral("12345"));
    QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("salvarUsuario")), Qt::LeftButton);
    QCOMPARE(editor->findChild<QLabel *>(QStringLiteral("usuarioError"))->text(),
             QStringLiteral("Senha deve ter no mínimo 6 caracteres"));
    type(editor, QStringLiteral("password"), QStringLiteral("caio-senha"));
    QVERIFY(editor->findChild<QLabel *>(QStringLiteral("usuarioError"))->isHidden());
    QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("salvarUsuario")), Qt::LeftButton);

    // The new account's permissions open at once.
    QTRY_VERIFY_WITH_TIMEOUT(page->findChild<PermissoesDialog *>(), 10000);
    // By the time the permissions dialog is up, the editor dialog is gone and the last toast
    // carries the creation message.
    QVERIFY(!page->findChild<UsuarioEditorDialog *>());
    QCOMPARE(page->toaster().toasts().constLast().message, QStringLiteral("Usuário criado com sucesso"));
    auto *permissoes = page->findChild<PermissoesDialog *>();
    // The editor loads rows asynchronously, so the search waits until loading ends with rows
    // present. Clientes is found by desPagina because its codPagina comes from the server.
    QTRY_VERIFY_WITH_TIMEOUT(!permissoes->editor().isLoading() && !permissoes->editor().rows().isEmpty(), 10000);
    int clientes = -1;
    for (const PermissaoPagina &row : permissoes->editor().rows()) {
        if (row.desPagina == u"Clientes")
            clientes = row.codPagina;
    }
    QVERIFY(clientes > 0);
    QPushButton *save = permissoes->findChild<QPushButton *>(QStringLiteral("salvarPermissoes"));
    // Save stays disabled until something changes. One Read click turns Clientes to Q, shown as
    // Consulta in its nivel_ label, and counts as one change.
    QVERIFY(!save->isEnabled());
    QTest::mouseClick(permissoes->levelButton(clientes, PermissoesEditor::Button::Read), Qt::LeftButton);
    QCOMPARE(permissoes->findChild<QLabel *>(QStringLiteral("nivel_%1").arg(clientes))->text(),
             QStringLiteral("Consulta"));
    QCOMPARE(permissoes->editor().changedCount(), 1);
    QTest::mouseClick(save, Qt::LeftButton);
    // After a successful save the dialog goes away and the update toast becomes the last one.
    QTRY_VERIFY_WITH_TIMEOUT(!page->findChild<PermissoesDialog *>(), 10000);
    QCOMPARE(page->toaster().toasts().constLast().message, QStringLiteral("Permissões atualizadas com sucesso"));

    // Signed in as the new user: the start page and "Clientes", to read only.
    QCoro::waitFor(fixture.services().auth.logout());
    // Logging out must bring back the sign-in form, found by its codigoEmpresa field, before the
    // new user signs in.
    QTRY_VERIFY_WITH_TIMEOUT(fixture.find<QLineEdit>(QStringLiteral("codigoEmpresa")), 10000);
    QVERIFY(fixture.signIn(ReferenceServer::company, QStringLiteral("caio"), QStringLiteral("caio-senha")));
    QTRY_COMPARE(menuPages(fixture), (QStringList{QStringLiteral("Início"), QStringLiteral("Clientes")}));
    fixture.shell()->pageHost().show(QStringLiteral("Clientes"));
    QTRY_VERIFY(fixture.find<ClientesPage>(QStringLiteral("clientesPage")));
    auto *lista = fixture.find<ClientesPage>(QStringLiteral("clientesPage"));
    QTRY_VERIFY_WITH_TIMEOUT(lista->grid()->model()->rowCount() > 0, 10000);
    // Read-only access must hide the add button and leave the grid without edit and delete
    // actions.
    QVERIFY(!fixture.find<QPushButton>(QStringLiteral("addCliente"))->isVisible());
    QStringList actions;
    for (const DataGridAction &action : lista->grid()->actions())
        actions << action.id;
    QVERIFY(!actions.contains(QStringLiteral("edit")));
    QVERIFY(!actions.contains(QStringLiteral("delete")));
    // Other screens stay closed.
    fixture.shell()->pageHost().show(QStringLiteral("Usuários"));
    // Either the Usuários page never appears or it shows the noPermission label.
    QTRY_VERIFY(!fixture.find<UsuariosPage>(QStringLiteral("usuariosPage")) ||
                fixture.find<QLabel>(QStringLiteral("noPermission")));
}

void TestUsuariosPage::ownPermissionChangeReachesTheMenuThroughTheSync()
{
    FrameFixture fixture(m_server->baseUrl());
    QVERIFY(fixture.signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword));
    QVERIFY(menuPages(fixture).contains(QStringLiteral("Produtos")));

    // The permission editor's save, for the signed-in user's own rows.
    const int id = fixture.services().auth.user()->idUsuario.toInt();
    PermissoesEditor editor(fixture.services().permissoes, id);
    QCoro::waitFor(editor.load(fixture.services().auth.user()));
    int produtos = -1;
    // Keeps the index of the last row whose desPagina is Produtos; it stays -1 if there is none.
    for (int row = 0; row < editor.rows().size(); ++row)
        produtos = editor.rows().at(row).desPagina == u"Produtos" ? row : produtos;
    QVERIFY(produtos >= 0);
    editor.click(produtos, PermissoesEditor::Button::None);
    QVERIFY(QCoro::waitFor(editor.save()));
    // Not reloaded by the editor: the sync brings it to the menu.
    QVERIFY(menuPages(fixture).contains(QStringLiteral("Produtos")));
    // Running the sync is what updates the menu: afterwards Produtos must leave it while Usuários
    // remains.
    QCoro::waitFor(fixture.services().permissionSync.sync(true));
    QTRY_VERIFY(!menuPages(fixture).contains(QStringLiteral("Produtos")));
    QVERIFY(menuPages(fixture).contains(QStringLiteral("Usuários")));
}

QTEST_MAIN(TestUsuariosPage)
#include "tst_usuariospage.moc"
