/*
 * Drives the customers page through the real frame, offscreen, against a reference server started
 * once for the whole test case. One admin walk-through creates a customer with two price tables
 * and two addresses, finds it by search, edits it, adds card credit and deletes it. A second user
 * without the view right must see only a notice, and the page's list query must stay idle.
 * Progress is judged from toasts, notifications and the grid model. Each is waited for because
 * server replies arrive asynchronously.
 */
#include "FrameFixture.h"
#include "UserActions.h"
#include "components/RequestCache.h"
#include "ReferenceServer.h"
#include "app/PageHost.h"
#include "components/DataGrid.h"
#include "components/DataGridModel.h"
#include "components/Toaster.h"
#include "pages/clientes/ClientesPage.h"
#include "pages/clientes/SaldoDialog.h"
#include "features/clienteEditor/ClienteEditorDialog.h"
#include "features/clienteEditor/ClienteForm.h"
#include "services/ClienteService.h"

#include <QLabel>
#include <QMenu>
#include <QTableView>

using UserActions::clickAction;
using UserActions::type;

// The customer list end to end: the real frame, offscreen, against the
// reference server.
class TestClientesPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void customerLifecycle();
    void withoutViewRightOnlyTheNoticeShows();

private:
    static QStringList toasts(ClientesPage *page);

    // Started in initTestCase and shared, so both tests sign in to the same server.
    std::unique_ptr<ReferenceServer> m_server;
};

void TestClientesPage::initTestCase()
{
    m_server = std::make_unique<ReferenceServer>();
    // The server's output is shown if it failed to start.
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->output()));
}

QStringList TestClientesPage::toasts(ClientesPage *page)
{
    QStringList messages;
    for (const ToastEntry &toast : page->toaster().toasts())
        messages << toast.message;
    return messages;
}

void TestClientesPage::customerLifecycle()
{
    FrameFixture fixture(m_server->baseUrl());
    QVERIFY(
        fixture.signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword));
    fixture.shell()->setFocus();
    // Ctrl+3 on the focused shell opens the page; the grid is then awaited until the first load
    // brings rows.
    QTest::keyClick(fixture.shell(), Qt::Key_3, Qt::ControlModifier);
    QTRY_VERIFY(fixture.find<ClientesPage>(QStringLiteral("clientesPage")));
    auto *page = fixture.find<ClientesPage>(QStringLiteral("clientesPage"));
    DataGrid *grid = page->grid();
    QTRY_VERIFY_WITH_TIMEOUT(grid->model()->rowCount() > 0, 10000);

    // Create: two price tables, two addresses (one filled from its postal code).
    QTest::mouseClick(fixture.find<QPushButton>(QStringLiteral("addCliente")), Qt::LeftButton);
    QTRY_VERIFY(page->findChild<ClienteEditorDialog *>());
    auto *editor = page->findChild<ClienteEditorDialog *>();
    QTRY_VERIFY(!editor->form().tablesLoading());
    type(editor, QStringLiteral("nome"), QStringLiteral("Teresa Passadeira"));
    type(editor, QStringLiteral("cpf"), QStringLiteral("52998224725"));
    // The CPF is masked as it is typed.
    QCOMPARE(editor->findChild<QLineEdit *>(QStringLiteral("cpf"))->text(), QStringLiteral("529.982.247-25"));
    type(editor, QStringLiteral("celular"), QStringLiteral("13991234567"));
    for (int link = 0; link < 2; ++link) {
        // Held in a QPointer because the redraw after each pick destroys the button, and that is
        // the signal the link was taken; the next pass finds the new button.
        QPointer<QPushButton> add = editor->findChild<QPushButton *>(QStringLiteral("addTable"));
        QAction *table = nullptr;
        // Keeps the first menu entry that is not a separator.
        for (QAction *action : add->menu()->actions()) {
            if (!action->isSeparator())
                table = table ? table : action;
        }
        QVERIFY(table);
        table->trigger();
        // The form is drawn again with the new link.
        QTRY_VERIFY(add.isNull());
    }
    QCOMPARE(editor->form().cliente().lstTabelacoes.size(), 2);
    // Moves to the address step, where addresses are added.
    QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("nextStep")), Qt::LeftButton);
    QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("addAddress")), Qt::LeftButton);
    QTRY_VERIFY(editor->findChild<QLineEdit *>(QStringLiteral("cep")));
    type(editor, QStringLiteral("cep"), QStringLiteral("01310100"));
    // Typing a postal code starts a lookup; the test waits until the field is locked and the
    // street is filled from the result.
    QTRY_VERIFY(editor->form().addresses()[0].cep.locked);
    QTRY_VERIFY(editor->findChild<QLineEdit *>(QStringLiteral("logradouro"))
                    ->text()
                    .contains(QLatin1String("Paulista")));
    type(editor, QStringLiteral("numero"), QStringLiteral("900"));
    QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("addAddress")), Qt::LeftButton);
    QTRY_COMPARE(editor->findChildren<QLineEdit *>(QStringLiteral("logradouro")).size(), 2);
    // Index 1 is passed to reach the fields of the second address, which has no postal code and is
    // filled by hand.
    type(editor, QStringLiteral("logradouro"), QStringLiteral("Rua XV de Novembro"), 1);
    type(editor, QStringLiteral("bairro"), QStringLiteral("Centro"), 1);
    type(editor, QStringLiteral("cidade"), QStringLiteral("Santos"), 1);
    QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("saveCliente")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!page->findChild<ClienteEditorDialog *>(), 10000);
    QVERIFY(toasts(page).contains(QStringLiteral("Cliente criado com sucesso")));
    // The same message must also be the first entry of the notifications service.
    QVERIFY(fixture.services().notifications.notifications().constFirst().message ==
            QLatin1String("Cliente criado com sucesso"));

    // Find it by search.
    type(page, QStringLiteral("searchClientes"), QStringLiteral("Teresa Passadeira"));
    // The search narrows the grid to this one customer, with the name in the first column.
    QTRY_VERIFY_WITH_TIMEOUT(grid->model()->rowCount() == 1 && grid->model()->index(0, 0).data().toString() ==
                                                                   QLatin1String("Teresa Passadeira"),
                             10000);

    // Edit it.
    clickAction(grid, 0, QStringLiteral("edit"));
    QTRY_VERIFY(page->findChild<ClienteEditorDialog *>());
    editor = page->findChild<ClienteEditorDialog *>();
    // Waits until the stored record has loaded, with both saved addresses back, before the name is
    // changed.
    QTRY_VERIFY_WITH_TIMEOUT(!editor->form().isLoadingRecord() && editor->form().addresses().size() == 2,
                             10000);
    type(editor, QStringLiteral("nome"), QStringLiteral("Teresa Passadeira Lima"));
    QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("nextStep")), Qt::LeftButton);
    QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("saveCliente")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!page->findChild<ClienteEditorDialog *>(), 10000);
    QVERIFY(toasts(page).contains(QStringLiteral("Cliente atualizado com sucesso")));
    type(page, QStringLiteral("searchClientes"), QStringLiteral("Passadeira Lima"));
    QTRY_VERIFY_WITH_TIMEOUT(grid->model()->rowCount() == 1, 10000);

    // Top up its credit by card.
    clickAction(grid, 0, QStringLiteral("saldo"));
    QTRY_VERIFY(page->findChild<SaldoDialog *>());
    auto *saldo = page->findChild<SaldoDialog *>();
    type(saldo, QStringLiteral("valor"), QStringLiteral("50"));
    // F10 picks the card method; the card type and brand are then set on the form directly.
    QTest::keyClick(saldo, Qt::Key_F10);
    QCOMPARE(saldo->form().method(), SaldoForm::Method::Cartao);
    saldo->form().setCardType(QStringLiteral("credito"));
    saldo->form().setBrand(QStringLiteral("VISA"));
    // The button label carries the typed amount, with a non-breaking space after the currency
    // sign.
    QCOMPARE(saldo->findChild<QPushButton *>(QStringLiteral("confirmSaldo"))->text(),
             QStringLiteral("Confirmar Adição de R$\u00a050,00"));
    QTest::mouseClick(saldo->findChild<QPushButton *>(QStringLiteral("confirmSaldo")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!page->findChild<SaldoDialog *>(), 10000);
    QVERIFY(toasts(page).contains(QStringLiteral("Saldo adicionado com sucesso!")));

    // Delete it with the Delete key: no confirmation.
    grid->setFocusedIndex(0);
    page->setFocus();
    QTest::keyClick(page, Qt::Key_Delete);
    QTRY_VERIFY_WITH_TIMEOUT(toasts(page).contains(QStringLiteral("Cliente excluído com sucesso")), 10000);
    // The search still filters on the edited name, so deleting the record leaves the grid empty.
    QTRY_COMPARE_WITH_TIMEOUT(grid->model()->rowCount(), 0, 10000);
}

void TestClientesPage::withoutViewRightOnlyTheNoticeShows()
{
    FrameFixture fixture(m_server->baseUrl());
    QVERIFY(fixture.signIn(ReferenceServer::company, QStringLiteral("oficina"),
                           ReferenceServer::oficinaPassword));
    // Opened through the page host by name rather than by the shortcut.
    fixture.shell()->pageHost().show(QStringLiteral("Clientes"));
    QTRY_VERIFY(fixture.find<QLabel>(QStringLiteral("noPermission")));
    QCOMPARE(fixture.find<QLabel>(QStringLiteral("noPermission"))->text(),
             QStringLiteral("Você não tem permissão para visualizar esta página."));
    // The list is not even asked for: it would only be refused.
    auto *page = fixture.find<QWidget>(QStringLiteral("clientesPage"));
    QVERIFY(page);
    // The page's cached query must be idle, with neither data nor error, showing that no request
    // was made.
    const auto *query = page->findChild<CacheQuery *>();
    QVERIFY(query);
    QVERIFY(!query->isFetching());
    QVERIFY(!query->hasData());
    QVERIFY(!query->error());
}

QTEST_MAIN(TestClientesPage)
#include "tst_clientespage.moc"
