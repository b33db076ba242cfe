/*
 * Runs the customer list page inside the real application frame, offscreen, against one reference
 * server, and checks how its keys, local sort, access changes, top-up dialog and customer editor
 * behave. initTestCase starts the server once for the whole run. init builds a fresh FrameFixture
 * and signs in as admin before every test, and cleanup drops both the page pointer and the
 * fixture, so no widget outlives its test. Helpers create customers straight through the services,
 * open the page through the page host, and read names either from the server or from the grid
 * model. A test can therefore compare what is shown with what is stored, and each test narrows the
 * list with a search on its own surname.
 */
#include "FrameFixture.h"
#include "api/Outbox.h"
#include "ReferenceServer.h"
#include "TaskOutcome.h"
#include "app/PageHost.h"
#include "components/DataGrid.h"
#include "components/DataGridModel.h"
#include "components/ToastHost.h"
#include "components/Toaster.h"
#include "pages/clientes/ClientesPage.h"
#include "pages/clientes/SaldoDialog.h"
#include "features/clienteEditor/ClienteEditorDialog.h"
#include "features/clienteEditor/ClienteForm.h"
#include "services/ClienteService.h"
#include "services/TabelaPrecoService.h"

#include <QHeaderView>
#include <QTableView>

// The customer list where the keys, the access rules and the top-up dialog
// used to go wrong: the real frame, offscreen, against the reference server.
class TestClientesPageFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void keysActOnTheRowShownAfterALocalSort();
    void deleteKeyActsOnlyOnTheRecordSeen();
    void accessChangeKeepsThePageAndItsDialogs();
    void enterInTheTopUpConfirmsTheAmount();
    void editorKeysAndTexts();
    void postalCodeLookupKeepsTheFieldBeingTyped();

private:
    void createCustomer(const QString &nome);
    ClientesPage *openPage();
    QStringList namesOnServer(const QString &search);
    QStringList shownNames() const;

    // One server for all tests; only the frame and session are rebuilt per test.
    std::unique_ptr<ReferenceServer> m_server;
    std::unique_ptr<FrameFixture> m_fixture;
    // Non-owning pointer to a widget found inside the fixture's frame; it is set by openPage and
    // must be cleared with the fixture.
    ClientesPage *m_page = nullptr;
};

void TestClientesPageFaults::initTestCase()
{
    m_server = std::make_unique<ReferenceServer>();
    // If the server does not start, its captured output becomes the failure message and no test
    // function runs.
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->output()));
}

void TestClientesPageFaults::init()
{
    m_fixture = std::make_unique<FrameFixture>(m_server->baseUrl());
    // Every test begins with the admin's full access, which accessChangeKeepsThePageAndItsDialogs
    // then takes away.
    QVERIFY(
        m_fixture->signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword));
}

void TestClientesPageFaults::cleanup()
{
    // Cleared first, because the page lives in the frame that the fixture reset destroys.
    m_page = nullptr;
    m_fixture.reset();
}

void TestClientesPageFaults::createCustomer(const QString &nome)
{
    ClientServices &services = m_fixture->services();
    // The price tables are read first because the new customer must be linked to one. A failed
    // QVERIFY here only returns from this helper, but the calling test is still marked failed.
    const auto tables = TaskOutcomes::await(services.tabelasPreco.queryForFilter());
    QVERIFY(tables.value && !tables.value->isEmpty());
    Cliente cliente;
    cliente.nome = nome;
    cliente.celular = QStringLiteral("(11) 91234-5678");
    // A single link whose second member is the first table's value read as an int.
    cliente.lstTabelacoes = {{0, tables.value->first().value().toInt(), QStringLiteral("Y"), {}, {}}};
    Endereco endereco;
    endereco.logradouro = QStringLiteral("Rua A");
    endereco.numero = QStringLiteral("1");
    endereco.bairro = QStringLiteral("Centro");
    endereco.cidade = QStringLiteral("Santos");
    endereco.uf = QStringLiteral("SP");
    endereco.cep = QStringLiteral("11010-000");
    endereco.flgEnderecoPadrao = QStringLiteral("Y");
    cliente.lstEnderecos = {endereco};
    // Each creation asks Outbox::newKey() for its own key.
    const auto created = TaskOutcomes::await(services.clientes.createCliente(cliente, Outbox::newKey()));
    QVERIFY2(created.value, qPrintable(created.message()));
}

ClientesPage *TestClientesPageFaults::openPage()
{
    // Emptying the cache keeps the page from showing a list read before the customers just
    // created.
    m_fixture->services().cache.clear();
    m_fixture->shell()->pageHost().show(QStringLiteral("Clientes"));
    // qWaitFor polls with its default five-second limit. On timeout this returns nullptr, which
    // every caller checks with QVERIFY.
    if (!QTest::qWaitFor([this] { return m_fixture->find<ClientesPage>(QStringLiteral("clientesPage")); }))
        return nullptr;
    m_page = m_fixture->find<ClientesPage>(QStringLiteral("clientesPage"));
    return m_page;
}

QStringList TestClientesPageFaults::namesOnServer(const QString &search)
{
    ListQuery query{1, 50, search, {}, {}};
    // Reads through the service rather than the grid, so the result reflects the server and not
    // what the page shows.
    const auto page = TaskOutcomes::await(m_fixture->services().clientes.getAllClientes(query));
    QStringList names;
    for (const Cliente &cliente : page.value->items)
        names << cliente.nome;
    // Sorted so that comparisons do not depend on the order the server returns.
    names.sort();
    return names;
}

QStringList TestClientesPageFaults::shownNames() const
{
    QStringList names;
    // Reads column 0 in model row order, which is the order after any local sort; the tests rely
    // on that.
    for (int row = 0; row < m_page->grid()->model()->rowCount(); ++row)
        names << m_page->grid()->model()->index(row, 0).data().toString();
    return names;
}

void TestClientesPageFaults::keysActOnTheRowShownAfterALocalSort()
{
    // Created in an order that neither the codes nor the raw texts sort as
    // people read them.
    for (const char *nome : {"ZULEICA Quixaba", "zélia Quixaba", "Zelia Antunes Quixaba"})
        createCustomer(QString::fromUtf8(nome));
    QVERIFY(openPage());
    auto *search = m_page->findChild<QLineEdit *>(QStringLiteral("searchClientes"));
    search->setText(QStringLiteral("Quixaba"));
    // The search filters asynchronously, so the count is polled for up to ten seconds.
    QTRY_COMPARE_WITH_TIMEOUT(m_page->grid()->model()->rowCount(), 3, 10000);

    // A click on the name header sorts the page as people read.
    QHeaderView *header = m_page->grid()->table()->horizontalHeader();
    // The click goes to the header's viewport, ten pixels into section 0 and halfway down, where
    // QHeaderView takes mouse presses.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(0) + 10, header->height() / 2));
    // The expected order ignores case and accents. "zelia a" precedes "zelia q", and "zelia"
    // precedes "zuleica" because e comes before u.
    const QStringList expected{QStringLiteral("Zelia Antunes Quixaba"), QString::fromUtf8("zélia Quixaba"),
                               QStringLiteral("ZULEICA Quixaba")};
    QTRY_COMPARE_WITH_TIMEOUT(shownNames(), expected, 10000);

    // Delete on the first row deletes the customer shown there.
    m_page->grid()->setFocusedIndex(0);
    m_page->setFocus();
    QTest::keyClick(m_page, Qt::Key_Delete);
    // Polls the server until one of the three is gone. The next line checks that it is the name
    // shown first, not the first by creation or code.
    QTRY_COMPARE_WITH_TIMEOUT(namesOnServer(QStringLiteral("Quixaba")).size(), 2, 10000);
    QVERIFY(!namesOnServer(QStringLiteral("Quixaba")).contains(QStringLiteral("Zelia Antunes Quixaba")));
}

void TestClientesPageFaults::deleteKeyActsOnlyOnTheRecordSeen()
{
    // Created in reverse alphabetical order, so the local sort moves rows.
    for (const char *nome : {"Carla Jatoba", "Bruna Jatoba", "Ana Jatoba"})
        createCustomer(QString::fromUtf8(nome));
    QVERIFY(openPage());
    m_page->findChild<QLineEdit *>(QStringLiteral("searchClientes"))->setText(QStringLiteral("Jatoba"));
    QTRY_COMPARE_WITH_TIMEOUT(m_page->grid()->model()->rowCount(), 3, 10000);
    DataGrid *grid = m_page->grid();
    const auto focusedName = [grid] {
        // Names the focused record rather than the focused row, so it stays comparable after rows
        // move.
        return grid->recordAt(grid->focusedIndex()).value(QStringLiteral("nome")).toString();
    };

    // The focus follows its record through a local sort.
    m_page->setFocus();
    QTest::keyClick(m_page, Qt::Key_Down);
    const QString chosen = focusedName();
    QHeaderView *header = grid->table()->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(0) + 10, header->height() / 2));
    // Ana is created last, so seeing her first shows that the local sort has run.
    QTRY_COMPARE(shownNames().constFirst(), QStringLiteral("Ana Jatoba"));
    // The same record keeps the focus even though its row number may have changed.
    QCOMPARE(focusedName(), chosen);

    // Pressed twice, Delete deletes the one record seen, and once the list
    // is read again no row is focused: a third press deletes nothing.
    QTest::keyClick(m_page, Qt::Key_Delete);
    // The second press comes straight after the first, before the list is read again, and must not
    // delete a second record.
    QTest::keyClick(m_page, Qt::Key_Delete);
    QTRY_COMPARE_WITH_TIMEOUT(grid->model()->rowCount(), 2, 10000);
    // After the reload the focus is -1, which is why the third press has no target.
    QCOMPARE(grid->focusedIndex(), -1);
    QTest::keyClick(m_page, Qt::Key_Delete);
    // Lets any work from the third press run before the server is checked.
    QCoreApplication::processEvents();
    QStringList left{QStringLiteral("Ana Jatoba"), QStringLiteral("Bruna Jatoba"), QStringLiteral("Carla Jatoba")};
    // The two names not chosen, already in alphabetical order, match namesOnServer's sorted
    // output.
    left.removeOne(chosen);
    QTRY_COMPARE_WITH_TIMEOUT(namesOnServer(QStringLiteral("Jatoba")), left, 10000);
    // The only message is the one delete's.
    QCOMPARE(m_fixture->services().notifications.notifications().constFirst().message,
             QStringLiteral("Cliente excluído com sucesso"));
    // Either the delete's message is the only one, or the next one is not an error. A second
    // delete of the same record must not report a failure.
    QVERIFY(m_fixture->services().notifications.notifications().size() < 2
            || m_fixture->services().notifications.notifications().at(1).type != QLatin1String("error"));

    // An arrow chooses again.
    QTest::keyClick(m_page, Qt::Key_Down);
    // From no focus, an arrow lands on row 0.
    QCOMPARE(grid->focusedIndex(), 0);
}

void TestClientesPageFaults::accessChangeKeepsThePageAndItsDialogs()
{
    QVERIFY(openPage());
    QTRY_VERIFY_WITH_TIMEOUT(m_page->grid()->model()->rowCount() > 0, 10000);
    DataGrid *grid = m_page->grid();
    const int rows = grid->model()->rowCount();
    m_page->openSaldo(grid->recordAt(0));
    // A QPointer becomes null if the dialog is destroyed, which lets the test notice a dialog
    // rebuilt or deleted by the access change.
    QPointer<SaldoDialog> dialog = m_page->findChild<SaldoDialog *>();
    QVERIFY(dialog);

    // The sync takes edit and delete away: the page changes in place.
    SessionUser user = *m_fixture->services().auth.user();
    for (Modulo &module : user.lstModulos) {
        for (Pagina &page : module.lstPaginas) {
            if (page.desPagina == QLatin1String("Clientes"))
                page.flgAcesso = QStringLiteral("Q");
        }
    }
    m_fixture->services().auth.setUser(user);
    // The same grid object shows that the page was changed in place, not rebuilt.
    QCOMPARE(m_page->grid(), grid);
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    dialog->close();
    // Closing deletes the dialog, so the QPointer turns null.
    QTRY_VERIFY(!dialog);
    // Only one toast host remains in the window after the access change.
    QCOMPARE(m_fixture->window().findChildren<ToastHost *>().size(), 1);
    QVERIFY(!m_page->findChild<QPushButton *>(QStringLiteral("addCliente"))->isVisible());
    // None of the grid's remaining actions has the id delete or edit.
    for (const DataGridAction &action : grid->actions())
        QVERIFY(action.id != QLatin1String("delete") && action.id != QLatin1String("edit"));

    // Delete no longer deletes: the record is still on the server.
    const int codCliente = grid->recordAt(0).value(QStringLiteral("codCliente")).toInt();
    grid->setFocusedIndex(0);
    m_page->setFocus();
    QTest::keyClick(m_page, Qt::Key_Delete);
    QTest::qWait(200); // a delete would have been sent by now
    // The customer can still be read by its code, so no delete reached the server.
    QVERIFY(TaskOutcomes::await(m_fixture->services().clientes.getClienteById(codCliente)).value);
    QCOMPARE(grid->model()->rowCount(), rows);
}

void TestClientesPageFaults::enterInTheTopUpConfirmsTheAmount()
{
    QVERIFY(openPage());
    QTRY_VERIFY_WITH_TIMEOUT(m_page->grid()->model()->rowCount() > 0, 10000);
    m_page->openSaldo(m_page->grid()->recordAt(0));
    auto *dialog = m_page->findChild<SaldoDialog *>();
    QVERIFY(dialog);
    // F9 is pressed before any amount is typed.
    QTest::keyClick(dialog, Qt::Key_F9);
    auto *amount = dialog->findChild<QLineEdit *>(QStringLiteral("valor"));
    amount->setFocus();
    // Typed key by key, as a clerk would type it.
    QTest::keyClicks(amount, QStringLiteral("1.000"));
    QCOMPARE(dialog->findChild<QPushButton *>(QStringLiteral("confirmSaldo"))->text(),
             QStringLiteral("Confirmar Adição de R$\u00a01.000,00"));
    // Return in the amount field confirms the top-up.
    QTest::keyClick(amount, Qt::Key_Return);
    // After F9 and Return, the form's method is Pix.
    QCOMPARE(dialog->form().method(), SaldoForm::Method::Pix);
    // While it is processed the dialog cannot be closed from its header.
    QCOMPARE(dialog->findChild<QPushButton *>(QStringLiteral("confirmSaldo"))->text(),
             QStringLiteral("Processando..."));
    // The header's close button stays disabled while the request is out.
    QVERIFY(!dialog->findChild<QPushButton *>(QStringLiteral("fecharSaldo"))->isEnabled());
    // On success the dialog removes itself from the page within ten seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!m_page->findChild<SaldoDialog *>(), 10000);
    QTRY_COMPARE(m_fixture->services().notifications.notifications().constFirst().message,
                 QStringLiteral("Saldo adicionado com sucesso!"));
}

void TestClientesPageFaults::editorKeysAndTexts()
{
    QVERIFY(openPage());
    // An empty record opens the editor for a new customer.
    m_page->openEditor({});
    auto *editor = m_page->findChild<ClienteEditorDialog *>();
    QVERIFY(editor);
    // The form reports tablesLoading until the price tables arrive; the test waits for that before
    // any key is pressed.
    QTRY_VERIFY(!editor->form().tablesLoading());
    QVERIFY(editor->findChild<QPushButton *>(QStringLiteral("closeEditor")));
    // A new customer's credit field starts as 0,00.
    QCOMPARE(editor->findChild<QLineEdit *>(QStringLiteral("creditos"))->text(), QStringLiteral("0,00"));

    // Enter on the first step goes on; on the second it saves, never back.
    auto *nome = editor->findChild<QLineEdit *>(QStringLiteral("nome"));
    nome->setFocus();
    // With the other first-step fields still empty, Return on the name still moves to step 2.
    QTest::keyClick(nome, Qt::Key_Return);
    QCOMPARE(editor->form().step(), 2);
    // The address fields are created after the click, so the test polls for them.
    QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("addAddress")), Qt::LeftButton);
    QTRY_VERIFY(editor->findChild<QLineEdit *>(QStringLiteral("logradouro")));
    auto *street = editor->findChild<QLineEdit *>(QStringLiteral("logradouro"));
    street->setFocus();
    QTest::keyClick(street, Qt::Key_Return);
    QCOMPARE(editor->form().step(), 2);
    // A non-empty error shows that Return on step 2 ran the save's checks instead of going back a
    // step.
    QVERIFY(!editor->form().error().isEmpty()); // the save ran its checks
    editor->close();
}

void TestClientesPageFaults::postalCodeLookupKeepsTheFieldBeingTyped()
{
    QVERIFY(openPage());
    m_page->openEditor({});
    auto *editor = m_page->findChild<ClienteEditorDialog *>();
    QVERIFY(editor);
    QTRY_VERIFY(!editor->form().tablesLoading());
    // Jumps straight to the address step without filling step 1.
    editor->form().setStep(2);
    QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("addAddress")), Qt::LeftButton);
    QTRY_VERIFY(editor->findChild<QLineEdit *>(QStringLiteral("numero")));
    QPointer<QLineEdit> cep = editor->findChild<QLineEdit *>(QStringLiteral("cep"));
    QPointer<QLineEdit> numero = editor->findChild<QLineEdit *>(QStringLiteral("numero"));
    QPointer<QLineEdit> street = editor->findChild<QLineEdit *>(QStringLiteral("logradouro"));

    // The clerk goes on to "Número" while the lookup is out.
    cep->setFocus();
    // Eight digits start the lookup: loading is already true right after the last key.
    QTest::keyClicks(cep, QStringLiteral("01310100"));
    QVERIFY(editor->form().addresses().constFirst().cep.loading);
    numero->setFocus();
    QTest::keyClicks(numero, QStringLiteral("12"));
    // The clerk types in the number while the lookup runs, and the test waits up to ten seconds
    // for it to end.
    QTRY_VERIFY_WITH_TIMEOUT(!editor->form().addresses().constFirst().cep.loading, 10000);

    // The answer fills the fields in place: the same field keeps the focus
    // and what was typed, and the next keystroke lands after it.
    QVERIFY(cep && numero && street);
    QCOMPARE(editor->focusWidget(), numero.data());
    // A third digit lands after "12", so the cursor was not moved by the fill.
    QTest::keyClicks(numero, QStringLiteral("3"));
    QCOMPARE(numero->text(), QStringLiteral("123"));
    QCOMPARE(editor->form().addresses().constFirst().endereco.numero, QStringLiteral("123"));
    // A successful lookup locks the address, which makes the street read-only and shows
    // editManually.
    QVERIFY(editor->form().addresses().constFirst().cep.locked);
    QCOMPARE(street->text(), editor->form().addresses().constFirst().endereco.logradouro);
    QVERIFY(!street->text().isEmpty());
    QVERIFY(street->isReadOnly());
    QVERIFY(editor->findChild<QPushButton *>(QStringLiteral("editManually"))->isVisible());

    // "Editar manualmente" opens the fields again, still in place.
    QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("editManually")), Qt::LeftButton);
    // Unlocking also keeps the same street field.
    QVERIFY(street);
    QVERIFY(!street->isReadOnly());
    QVERIFY(!editor->findChild<QPushButton *>(QStringLiteral("editManually"))->isVisible());
    editor->close();
}

// QTEST_MAIN builds a full application, which the widgets under test need.
QTEST_MAIN(TestClientesPageFaults)
#include "tst_clientespagefaults.moc"
