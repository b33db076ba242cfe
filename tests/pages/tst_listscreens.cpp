/*
 * Drives the products, price tables and users screens and the users' permissions dialog on the
 * real frame against the reference server. Records are created and counted through the client
 * services rather than the screens. initTestCase starts one server for all tests, while init
 * builds a fresh, signed-in fixture for each test, so records made by one test stay on the server
 * for the next; the names therefore carry the test and key. Notification ids taken before an
 * action let a test see exactly which toasts that action added. Editors are opened and changed
 * through helpers keyed by "produtos", "tabelas", "usuarios" or "permissoes".
 */
#include "FrameFixture.h"
#include "ReferenceServer.h"
#include "TaskOutcome.h"
#include "UserActions.h"
#include "app/PageHost.h"
#include "components/DataGrid.h"
#include "components/DataGridModel.h"
#include "components/DeleteConfirmationDialog.h"
#include "components/DiscardChangesDialog.h"
#include "components/EditorFrame.h"
#include "components/NotificationStore.h"
#include "components/RecordList.h"
#include "components/Toaster.h"
#include "pages/produtos/ProdutosPage.h"
#include "pages/tabelasPreco/TabelaPrecoEditorDialog.h"
#include "pages/tabelasPreco/TabelasPrecoPage.h"
#include "pages/usuarios/PermissoesDialog.h"
#include "pages/usuarios/UsuariosPage.h"
#include "services/ProdutoService.h"
#include "services/TabelaPrecoService.h"
#include "services/UsuarioService.h"

#include <QLabel>
#include <QTableView>

using UserActions::clickAction;
using UserActions::type;

// The list screens built on the shared record list and editor frame
// (products, price tables, users and their permissions), driven on the real
// frame against the reference server: the Delete key asks first, editors ask
// before throwing typed changes away, and a save whose editor was closed
// before the answer still reports, once.
class TestListScreens : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void deleteKeyAsksFirst_data();
    void deleteKeyAsksFirst();
    void deleteWithoutAnIdSaysItFailed();
    void editorsAskBeforeDiscarding_data();
    void editorsAskBeforeDiscarding();
    void discardQuestionIsASmallDialog();
    void editorStaysWhileItsSaveRuns_data();
    void editorStaysWhileItsSaveRuns();

private:
    // What the tests need to know of each screen.
    struct Screen
    {
        QString page;      // in the menu
        QString object;    // the page's object name
        QString search;    // the search field
        QString add;       // the add button
        QString nameField; // the editor's first field
        QString nameKey;   // the record's name
    };
    // Returns the products or price tables entries for those two keys; any other key, "usuarios"
    // and "permissoes" included, gets the users' screen.
    static Screen screen(const QString &key);
    QWidget *openScreen(const QString &key);
    // Returns the page's first RecordList child, or null if it has none.
    static RecordList *recordsOf(QWidget *page) { return page->findChild<RecordList *>(); }
    // The screen's editors ask through the test: counted, and answered.
    static void answerQuestions(QWidget *page, bool discard, int &asked);
    void createRecord(const QString &key, const QString &name);
    int countOnServer(const QString &key, const QString &name);
    EditorFrame *openEditor(const QString &key, QWidget *page);
    static void changeSomething(const QString &key, EditorFrame *editor);
    QStringList ownNotifications() const;
    QList<Notification> notificationsSince(const QStringList &before) const;

    std::unique_ptr<ReferenceServer> m_server;
    std::unique_ptr<FrameFixture> m_fixture;
};

void TestListScreens::initTestCase()
{
    m_server = std::make_unique<ReferenceServer>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->output()));
}

void TestListScreens::init()
{
    m_fixture = std::make_unique<FrameFixture>(m_server->baseUrl());
    QVERIFY(
        m_fixture->signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword));
}

void TestListScreens::cleanup()
{
    m_fixture.reset();
}

TestListScreens::Screen TestListScreens::screen(const QString &key)
{
    if (key == u"produtos")
        return {QStringLiteral("Produtos"),       QStringLiteral("produtosPage"),
                QStringLiteral("searchProdutos"), QStringLiteral("addProduto"),
                QStringLiteral("desProduto"),     QStringLiteral("desProduto")};
    if (key == u"tabelas")
        return {QStringLiteral("Tabelas de Preço"), QStringLiteral("tabelasPrecoPage"),
                QStringLiteral("searchTabelas"),    QStringLiteral("addTabela"),
                QStringLiteral("desTabelacao"),     QStringLiteral("desTabelacao")};
    // The users' screen, also for their permissions.
    return {QStringLiteral("Usuários"),   QStringLiteral("usuariosPage"), QStringLiteral("searchUsuarios"),
            QStringLiteral("addUsuario"), QStringLiteral("nome"),         QStringLiteral("nome")};
}

// Waits for the page object, then up to 10 s for at least one row; the reference server's own
// records satisfy this even before a test creates any.
QWidget *TestListScreens::openScreen(const QString &key)
{
    const Screen shown = screen(key);
    m_fixture->shell()->pageHost().show(shown.page);
    if (!QTest::qWaitFor([&] { return m_fixture->find<QWidget>(shown.object) != nullptr; }))
        return nullptr;
    QWidget *page = m_fixture->find<QWidget>(shown.object);
    RecordList *records = recordsOf(page);
    const bool listed =
        records && QTest::qWaitFor([records] { return records->grid()->model()->rowCount() > 0; }, 10000);
    return listed ? page : nullptr;
}

void TestListScreens::answerQuestions(QWidget *page, bool discard, int &asked)
{
    // The replacement question counts each call and answers at once with the fixed discard value;
    // it captures asked by reference, so the caller's counter must outlive any question the page
    // asks.
    recordsOf(page)->setDiscardQuestion([&asked, discard](QWidget *, std::function<void(bool)> answer) {
        ++asked;
        answer(discard);
    });
}

// Creates the record through the services and awaits it, so the record exists on the server before
// any screen is opened; an empty result fails the test with the service's message.
void TestListScreens::createRecord(const QString &key, const QString &name)
{
    ClientServices &services = m_fixture->services();
    if (key == u"produtos") {
        Produto produto;
        produto.desProduto = name;
        const auto created = TaskOutcomes::await(services.produtos.createProduto(produto));
        QVERIFY2(created.value, qPrintable(created.message()));
    } else if (key == u"tabelas") {
        Tabelacao tabela;
        tabela.desTabelacao = name;
        const auto created = TaskOutcomes::await(services.tabelasPreco.createTabelaPreco(tabela));
        QVERIFY2(created.value, qPrintable(created.message()));
    } else {
        // A user's login name is the given name, lowercased and without spaces, e.g. "Tecla X"
        // becomes "teclax", which also forms the e-mail.
        const QString username = name.toLower().remove(u' ');
        NovoUsuario usuario{name,
                            username,
                            username + QStringLiteral("@lavanderia.com.br"),
                            QStringLiteral("senha-teste"),
                            QStringLiteral("Y"),
                            std::nullopt};
        const auto created = TaskOutcomes::await(services.usuarios.createUsuario(usuario));
        QVERIFY2(created.value, qPrintable(created.message()));
    }
}

int TestListScreens::countOnServer(const QString &key, const QString &name)
{
    ClientServices &services = m_fixture->services();
    // Asks for page 1 of up to 50 records, searching by the name, then counts only exact matches,
    // so searching "Tecla Delete produtos" does not count "Tecla Delete produtos A".
    const ListQuery query{1, 50, name, {}, {}};
    QStringList names;
    if (key == u"produtos") {
        const auto page = TaskOutcomes::await(services.produtos.getAllProdutos(query));
        for (const Produto &produto : page.value->items)
            names << produto.desProduto;
    } else if (key == u"tabelas") {
        const auto page = TaskOutcomes::await(services.tabelasPreco.getAllTabelaPrecos(query));
        for (const Tabelacao &tabela : page.value->items)
            names << tabela.desTabelacao;
    } else {
        const auto page = TaskOutcomes::await(services.usuarios.getAllUsuarios(query));
        for (const Usuario &usuario : page.value->items)
            names << usuario.nome;
    }
    return static_cast<int>(names.count(name));
}

EditorFrame *TestListScreens::openEditor(const QString &key, QWidget *page)
{
    // Permissions are opened from row 0's "permissoes" action rather than an add button, and are
    // ready only once loading has ended with at least one row, waiting up to 10 s.
    if (key == u"permissoes") {
        clickAction(recordsOf(page)->grid(), 0, QStringLiteral("permissoes"));
        if (!QTest::qWaitFor([page] { return page->findChild<PermissoesDialog *>() != nullptr; }))
            return nullptr;
        auto *dialog = page->findChild<PermissoesDialog *>();
        const bool loaded = QTest::qWaitFor(
            [dialog] { return !dialog->editor().isLoading() && !dialog->editor().rows().isEmpty(); }, 10000);
        return loaded ? dialog : nullptr;
    }
    // Every other key opens a new-record editor through the screen's add button.
    QTest::mouseClick(page->findChild<QPushButton *>(screen(key).add), Qt::LeftButton);
    if (!QTest::qWaitFor([page] { return page->findChild<EditorFrame *>() != nullptr; }))
        return nullptr;
    return page->findChild<EditorFrame *>();
}

void TestListScreens::changeSomething(const QString &key, EditorFrame *editor)
{
    if (key == u"permissoes") {
        auto *permissoes = qobject_cast<PermissoesDialog *>(editor);
        // Sets the first listed page to the Read level and requires exactly one change, so the
        // editor has something it could discard.
        const int codPagina = permissoes->editor().rows().constFirst().codPagina;
        QTest::mouseClick(permissoes->levelButton(codPagina, PermissoesEditor::Button::Read), Qt::LeftButton);
        QCOMPARE(permissoes->editor().changedCount(), 1);
        return;
    }
    // For ordinary editors, typing into the first field is enough to count as a change.
    type(editor, screen(key).nameField, QStringLiteral("Digitado e nunca salvo"));
}

QStringList TestListScreens::ownNotifications() const
{
    QStringList ids;
    for (const Notification &notification : m_fixture->services().notifications.notifications())
        ids << notification.id;
    return ids;
}

// New notifications are found by id rather than by count, so notifications already present before
// the action never count.
QList<Notification> TestListScreens::notificationsSince(const QStringList &before) const
{
    QList<Notification> added;
    for (const Notification &notification : m_fixture->services().notifications.notifications()) {
        if (!before.contains(notification.id))
            added << notification;
    }
    return added;
}

// Each row gives the screen key, the object name of its delete confirmation and the expected
// success toast.
void TestListScreens::deleteKeyAsksFirst_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("toast");
    QTest::newRow("Produtos") << "produtos"
                              << "deleteProdutoDialog"
                              << "Produto excluído com sucesso";
    QTest::newRow("Tabelas de Preço") << "tabelas"
                                      << "deleteTabelaDialog"
                                      << "Tabela de preço excluída com sucesso";
    // The users' screen has no list keys (tst_listorderandkeys).
}

void TestListScreens::deleteKeyAsksFirst()
{
    QFETCH(QString, key);
    QFETCH(QString, dialog);
    QFETCH(QString, toast);
    // The two names share a prefix, e.g. "Tecla Delete produtos A" and "Tecla Delete produtos B",
    // so searching that prefix should leave exactly these two rows.
    const QString name = QStringLiteral("Tecla Delete ") + key;
    createRecord(key, name + QStringLiteral(" A"));
    createRecord(key, name + QStringLiteral(" B"));
    QWidget *page = openScreen(key);
    QVERIFY(page);
    DataGrid *grid = recordsOf(page)->grid();
    page->findChild<QLineEdit *>(screen(key).search)->setText(name);
    QTRY_VERIFY_WITH_TIMEOUT(grid->model()->rowCount() == 2 &&
                                 grid->recordAt(0).value(screen(key).nameKey).toString().startsWith(name),
                             10000);

    // Delete on the row the arrow moved to opens the row's own confirmation
    // for that row, and nothing goes before "Sim, excluir".
    const QString second = grid->recordAt(1).value(screen(key).nameKey).toString();
    const QString first = grid->recordAt(0).value(screen(key).nameKey).toString();
    // The page takes focus, Down moves from the first row to the second, and Delete is sent to the
    // page rather than to the table.
    page->setFocus();
    QTest::keyClick(page, Qt::Key_Down);
    QTest::keyClick(page, Qt::Key_Delete);
    QTRY_VERIFY(page->findChild<DeleteConfirmationDialog *>());
    auto *confirmation = page->findChild<DeleteConfirmationDialog *>();
    QCOMPARE(confirmation->objectName(), dialog);
    QCOMPARE(confirmation->findChild<QLabel *>(QStringLiteral("deleteItemName"))->text(),
             QStringLiteral("\"%1\"").arg(second));
    // The record is still on the server while the confirmation is open, so nothing is deleted
    // before confirming.
    QCOMPARE(countOnServer(key, second), 1);
    const QStringList before = ownNotifications();
    QTest::mouseClick(confirmation->confirmButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!notificationsSince(before).isEmpty(), 10000);
    // Exactly one toast, with the screen's own text, then only the second record is gone and the
    // first remains.
    QCOMPARE(notificationsSince(before).size(), 1);
    QCOMPARE(notificationsSince(before).constFirst().message, toast);
    QCOMPARE(countOnServer(key, second), 0);
    QCOMPARE(countOnServer(key, first), 1);
}

// Calls the delete action directly with a record that has a name but no code, then confirms; one
// error toast must follow, and the grid keeps its row count.
void TestListScreens::deleteWithoutAnIdSaysItFailed()
{
    QWidget *page = openScreen(QStringLiteral("produtos"));
    QVERIFY(page);
    DataGrid *grid = recordsOf(page)->grid();
    const int rows = grid->model()->rowCount();
    // A record the server gave without a usable code.
    for (const DataGridAction &action : grid->actions()) {
        if (action.id == u"delete")
            action.onClick(QJsonObject{{QStringLiteral("desProduto"), QStringLiteral("Sem código")}});
    }
    QTRY_VERIFY(page->findChild<DeleteConfirmationDialog *>());
    const QStringList before = ownNotifications();
    QTest::mouseClick(page->findChild<DeleteConfirmationDialog *>()->confirmButton(), Qt::LeftButton);
    QTRY_VERIFY(!notificationsSince(before).isEmpty());
    QCOMPARE(notificationsSince(before).size(), 1);
    QCOMPARE(notificationsSince(before).constFirst().type, QStringLiteral("error"));
    QCOMPARE(notificationsSince(before).constFirst().message, QStringLiteral("Erro ao deletar produto"));
    QCOMPARE(grid->model()->rowCount(), rows);
}

void TestListScreens::editorsAskBeforeDiscarding_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("closing"); // Escape, the close button or "Cancelar"
    QTest::addColumn<bool>("discard");    // the answer, when asked
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("stays");
    const QStringList keys{QStringLiteral("produtos"), QStringLiteral("tabelas"), QStringLiteral("usuarios"),
                           QStringLiteral("permissoes")};
    // The closing way rotates with the key index: produtos uses escape untouched, button for keep
    // and cancel for discard, while tabelas starts at button, so the three ways change roles
    // across keys; 4 keys give 12 rows.
    const QStringList ways{QStringLiteral("escape"), QStringLiteral("button"), QStringLiteral("cancel")};
    // Each editor closed each way, once untouched and twice changed.
    for (int i = 0; i < keys.size(); ++i) {
        const QString &key = keys.at(i);
        const QString untouched = ways.at(i % 3);
        const QString kept = ways.at((i + 1) % 3);
        const QString discarded = ways.at((i + 2) % 3);
        QTest::addRow("%s untouched, %s", qPrintable(key), qPrintable(untouched))
            << key << false << untouched << false << false << false;
        QTest::addRow("%s changed, %s, keep editing", qPrintable(key), qPrintable(kept))
            << key << true << kept << false << true << true;
        QTest::addRow("%s changed, %s, discard", qPrintable(key), qPrintable(discarded))
            << key << true << discarded << true << true << false;
    }
}

void TestListScreens::editorsAskBeforeDiscarding()
{
    QFETCH(QString, key);
    QFETCH(bool, changed);
    QFETCH(QString, closing);
    QFETCH(bool, discard);
    QFETCH(bool, asked);
    QFETCH(bool, stays);
    QWidget *page = openScreen(key);
    QVERIFY(page);
    int questions = 0;
    answerQuestions(page, discard, questions);
    QPointer<EditorFrame> editor = openEditor(key, page);
    QVERIFY(editor);
    if (changed)
        changeSomething(key, editor);
    const QStringList before = ownNotifications();

    if (closing == u"escape")
        QTest::keyClick(editor, Qt::Key_Escape);
    else
        QTest::mouseClick(closing == u"button" ? editor->closeButton() : editor->cancelButton(),
                          Qt::LeftButton);
    // Runs pending deleteLater calls, so an editor that closed is destroyed and the QPointer reads
    // null before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // An untouched editor closes without asking; a changed one asks exactly once and stays or goes
    // according to the answer; no case may raise a toast.
    QCOMPARE(questions, asked ? 1 : 0);
    QCOMPARE(!editor.isNull() && editor->isVisible(), stays);
    QVERIFY(notificationsSince(before).isEmpty());
}

// Leaves the page's discard question in place, so the real dialog appears: its texts are checked,
// "Continuar editando" keeps the typed text, and a second close with "Descartar" destroys the
// editor.
void TestListScreens::discardQuestionIsASmallDialog()
{
    QWidget *page = openScreen(QStringLiteral("produtos"));
    QVERIFY(page);
    QPointer<EditorFrame> editor = openEditor(QStringLiteral("produtos"), page);
    QVERIFY(editor);
    changeSomething(QStringLiteral("produtos"), editor);

    QTest::keyClick(editor, Qt::Key_Escape);
    QTRY_VERIFY(editor && editor->findChild<DiscardChangesDialog *>());
    auto *question = editor->findChild<DiscardChangesDialog *>();
    QCOMPARE(question->findChild<QLabel *>(QStringLiteral("discardTitle"))->text(),
             QStringLiteral("Descartar alterações?"));
    QCOMPARE(question->keepButton()->text(), QStringLiteral("Continuar editando"));
    QCOMPARE(question->discardButton()->text(), QStringLiteral("Descartar"));
    QTest::mouseClick(question->keepButton(), Qt::LeftButton);
    QTRY_VERIFY(!editor->findChild<DiscardChangesDialog *>());
    QVERIFY(editor->isVisible());
    QCOMPARE(editor->findChild<QLineEdit *>(QStringLiteral("desProduto"))->text(),
             QStringLiteral("Digitado e nunca salvo"));

    QTest::mouseClick(editor->closeButton(), Qt::LeftButton);
    QTRY_VERIFY(editor && editor->findChild<DiscardChangesDialog *>());
    QTest::mouseClick(editor->findChild<DiscardChangesDialog *>()->discardButton(), Qt::LeftButton);
    QTRY_VERIFY(!editor);
}

// The username "admin" is already taken, so that row expects the error toast; only a created user
// expects the permissions dialog afterwards.
void TestListScreens::editorStaysWhileItsSaveRuns_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("kind"); // of the toast
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("permissions");
    QTest::newRow("new product") << "produtos"
                                 << "Produto Fechado Salvando"
                                 << ""
                                 << "success"
                                 << "Produto criado com sucesso" << false;
    QTest::newRow("new price table") << "tabelas"
                                     << "Tabela Fechada Salvando"
                                     << ""
                                     << "success"
                                     << "Tabela de preço criada com sucesso!" << false;
    QTest::newRow("new user") << "usuarios"
                              << "Usuario Fechado Salvando"
                              << "fechado"
                              << "success"
                              << "Usuário criado com sucesso" << true;
    QTest::newRow("new user with a taken username") << "usuarios"
                                                    << "Usuario Recusado Salvando"
                                                    << "admin"
                                                    << "error"
                                                    << "Falha ao criar usuário" << false;
}

void TestListScreens::editorStaysWhileItsSaveRuns()
{
    QFETCH(QString, key);
    QFETCH(QString, name);
    QFETCH(QString, username);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QFETCH(bool, permissions);
    QWidget *page = openScreen(key);
    QVERIFY(page);
    int questions = 0;
    answerQuestions(page, false, questions);
    QPointer<EditorFrame> editor = openEditor(key, page);
    QVERIFY(editor);
    type(editor, screen(key).nameField, name);
    // A price table also needs its tipo set through the form, and a user needs an e-mail, a
    // username and a password before the save can succeed.
    if (key == u"tabelas") {
        qobject_cast<TabelaPrecoEditorDialog *>(editor.data())->form().setTipo(QStringLiteral("A"));
    } else if (key == u"usuarios") {
        type(editor, QStringLiteral("email"), username + QStringLiteral("@lavanderia.com.br"));
        type(editor, QStringLiteral("username"), username);
        type(editor, QStringLiteral("password"), QStringLiteral("senha-teste"));
    }
    const QStringList before = ownNotifications();

    // Closing while the request is out, every way there is, closes nothing:
    // a failure must find the typed record still there.
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    QVERIFY(editor->isSaving());
    QVERIFY(!editor->closeButton()->isEnabled());
    QVERIFY(!editor->cancelButton()->isEnabled());
    QTest::mouseClick(editor->closeButton(), Qt::LeftButton);
    QTest::keyClick(editor, Qt::Key_Escape);
    editor->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(editor && editor->isVisible());
    QCOMPARE(questions, 0);

    QTRY_VERIFY_WITH_TIMEOUT(!notificationsSince(before).isEmpty(), 10000);
    // Lets any further queued report arrive before the check for exactly one notification.
    QCoreApplication::processEvents();
    const QList<Notification> reported = notificationsSince(before);
    QCOMPARE(reported.size(), 1);
    QCOMPARE(reported.constFirst().type, kind);
    QCOMPARE(reported.constFirst().message, message);
    // The record exists exactly once after a success and not at all after a failure.
    QCOMPARE(countOnServer(key, name), kind == u"success" ? 1 : 0);
    // A success closes the editor; a failure leaves it open with what was typed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (kind == u"success") {
        QVERIFY(!editor);
    } else {
        QVERIFY(editor && editor->isVisible() && editor->closeButton()->isEnabled());
        QCOMPARE(editor->findChild<QLineEdit *>(screen(key).nameField)->text(), name);
    }
    // After a successful new user, the page opens that user's permissions dialog, titled with the
    // name; no other row may open it.
    if (permissions) {
        // The new account's permissions still open, from the page.
        QTRY_VERIFY(page->findChild<PermissoesDialog *>());
        QCOMPARE(page->findChild<PermissoesDialog *>()->windowTitle(), name);
    } else {
        QVERIFY(!page->findChild<PermissoesDialog *>());
    }
}

QTEST_MAIN(TestListScreens)
#include "tst_listscreens.moc"
