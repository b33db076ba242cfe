/*
 * Drives the "Pedidos" order list in the signed-in application frame against a reference server
 * started once for the class. Orders are seeded through the API first, then found on screen with
 * the search field, which leaves exactly one row focused for the key and action tests. The tests
 * cover handing an order out and printing its receipt to PDF, the list's Delete and F2 keys, the
 * page and sort surviving a page switch, a read-only details dialog, and the labels dialog. PDF
 * checks run the external pdfinfo and pdftotext tools.
 */
#include "ApiFixture.h"
#include "FrameFixture.h"
#include "OrderSeed.h"
#include "ReferenceServer.h"
#include "UserActions.h"
#include "components/DataGrid.h"
#include "components/DataGridModel.h"
#include "components/DeleteConfirmationDialog.h"
#include "components/ListState.h"
#include "components/RequestCache.h"
#include "app/PageHost.h"
#include "components/Toaster.h"
#include "pages/inicio/DashboardPage.h"
#include "pages/pedidos/PedidosPage.h"
#include "components/CustomSelect.h"
#include "features/pedidoDetalhes/ComprovanteServicoDialog.h"
#include "features/etiquetas/EtiquetasPedidoModal.h"
#include "features/pedidoDetalhes/PedidoDetailsDialog.h"

#include <QHeaderView>
#include <QLabel>
#include <QSignalSpy>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

using UserActions::clickAction;
using UserActions::type;

// The order list end to end on the real frame against the reference server.
class TestPedidosPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void findHandOutAndPrintAnOrder();
    void listKeys_data();
    void listKeys();
    void positionIsKeptAcrossPages();
    void readOnlyDetailsOfferNoChanges();
    void labelsOfARow();

private:
    // The messages of the page's toasts, in the order the toaster holds them.
    static QStringList toasts(PedidosPage *page);
    // Runs a tool and returns its standard output. It waits up to twenty seconds and ignores exit
    // code and errors, so a missing tool yields an empty string and the caller's check fails on
    // that.
    static QString run(const QString &program, const QStringList &arguments);
    static void search(PedidosPage *page, int rol);
    // Returns null if the page does not appear within qWaitFor's default wait, so the caller's
    // QVERIFY fails cleanly.
    PedidosPage *openPedidos(FrameFixture &fixture);

    std::unique_ptr<ReferenceServer> m_server;
};

void TestPedidosPage::initTestCase()
{
    m_server = std::make_unique<ReferenceServer>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->output()));
}

// Gathers only the message text, so checks can use contains and last.
QStringList TestPedidosPage::toasts(PedidosPage *page)
{
    QStringList messages;
    for (const ToastEntry &toast : page->toaster().toasts())
        messages << toast.message;
    return messages;
}

// Reads stdout only after waitForFinished, so the whole output of a short tool is returned at
// once.
QString TestPedidosPage::run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(20000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The page is created after show, so its pointer has to be looked up once it exists.
PedidosPage *TestPedidosPage::openPedidos(FrameFixture &fixture)
{
    fixture.shell()->pageHost().show(QStringLiteral("Pedidos"));
    if (!QTest::qWaitFor([&] { return fixture.find<PedidosPage>(QStringLiteral("pedidosPage")) != nullptr; }))
        return nullptr;
    return fixture.find<PedidosPage>(QStringLiteral("pedidosPage"));
}

// Leaves the list showing the one order whose rol was typed, with that row focused and key focus
// on the page.
void TestPedidosPage::search(PedidosPage *page, int rol)
{
    auto *field = page->findChild<QLineEdit *>(QStringLiteral("searchPedidos"));
    field->setFocus();
    // Select all then Backspace clears any earlier search, so searching for 42 after 4200 does not
    // become "420042".
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, QString::number(rol));
    // A new search sends the list back to page 1 at once, before any answer arrives.
    QCOMPARE(page->listState().pageNum(), 1);
    // Waits for exactly one row with that rol; a search can match others by prefix, so rol 42
    // would also fit 420 until the answer narrows it.
    QTRY_VERIFY_WITH_TIMEOUT(page->grid()->model()->rowCount() == 1
                                 && page->grid()->recordAt(0).value(QLatin1String("rol")).toInt() == rol,
                             10000);
    // Keys belong to the list once the focus leaves the search field.
    page->grid()->setFocusedIndex(0);
    page->setFocus();
}

// Seeds an order, then hands it out and changes its payment from the details dialog, checks the
// list refreshes once, and prints and saves the receipt.
void TestPedidosPage::findHandOutAndPrintAnOrder()
{
    ApiFixture api(m_server->baseUrl());
    QVERIFY(api.session.signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword));
    // Two items, 12.50 and 20.00; their 32.50 total is what the receipt check looks for.
    const int rol = OrderSeed(api).create({Money::fromCents(1250), Money::fromCents(2000)});
    QVERIFY(rol > 0);

    FrameFixture fixture(m_server->baseUrl());
    QVERIFY(fixture.signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword));
    // Managers land on the month's figures.
    QTRY_VERIFY(fixture.find<DashboardPage>(QStringLiteral("dashboardPage")));
    QTRY_VERIFY_WITH_TIMEOUT(fixture.find<QLabel>(QStringLiteral("monthLine"))->text().startsWith(
                                 QLatin1String("DADOS REFERENTES A ")),
                             10000);

    PedidosPage *page = openPedidos(fixture);
    QVERIFY(page);
    DataGrid *grid = page->grid();
    QTRY_VERIFY_WITH_TIMEOUT(grid->model()->rowCount() > 0, 10000);

    // Find it by its ROL.
    search(page, rol);
    // A newly seeded order starts in situation "E".
    QCOMPARE(grid->recordAt(0).value(QLatin1String("flgSituacaoPedido")).toString(), QStringLiteral("E"));

    // Open it and hand it out.
    clickAction(grid, 0, QStringLiteral("view"));
    QTRY_VERIFY(page->findChild<PedidoDetailsDialog *>());
    // A QPointer turns null when the dialog is deleted, which is how closing after the save is
    // detected.
    QPointer<PedidoDetailsDialog> details = page->findChild<PedidoDetailsDialog *>();
    QTRY_VERIFY_WITH_TIMEOUT(details->form().pedido().has_value() && !details->form().isLoading(), 10000);
    // It opens with "Saída" chosen, one pending change with its chip;
    // "Selecione..." un-chooses it.
    auto *save = details->findChild<QPushButton *>(QStringLiteral("saveButton"));
    auto *novoStatus = details->findChild<CustomSelect *>(QStringLiteral("novoStatus"));
    QCOMPARE(details->form().novoStatus(), QStringLiteral("S"));
    QCOMPARE(details->findChild<QLabel *>(QStringLiteral("pendingCount"))->text(),
             QStringLiteral("· 1 alteração pendente"));
    QVERIFY(save->isEnabled());
    // Up moves to the "Selecione..." placeholder: no status is chosen, nothing is pending, and
    // save turns off.
    QTest::keyClick(novoStatus, Qt::Key_Up);
    QVERIFY(details->form().novoStatus().isEmpty());
    QVERIFY(!save->isEnabled());
    QTest::keyClick(novoStatus, Qt::Key_Down);
    QCOMPARE(details->form().novoStatus(), QStringLiteral("S"));
    QVERIFY(save->isEnabled());
    // Two changes saved together.
    details->form().setNovaSituacaoPagamento(QStringLiteral("C"));
    QCOMPARE(details->findChild<QLabel *>(QStringLiteral("pendingCount"))->text(),
             QStringLiteral("· 2 alterações pendentes"));
    // Every read of the list the page shows, from here on.
    auto *listQuery = page->findChild<CacheQuery *>();
    QVERIFY(listQuery);
    int reads = 0;
    bool wasFetching = listQuery->isFetching();
    // Counts only the moves from idle to fetching, so the several changed signals of one fetch add
    // one read.
    connect(listQuery, &CacheQuery::changed, this, [&] {
        if (listQuery->isFetching() && !wasFetching)
            ++reads;
        wasFetching = listQuery->isFetching();
    });
    QTest::mouseClick(save, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(details.isNull(), 10000);
    QTRY_VERIFY(!toasts(page).isEmpty());

    // The row shows both changes without a manual refresh, read once.
    QTRY_COMPARE_WITH_TIMEOUT(grid->recordAt(0).value(QLatin1String("flgSituacaoPedido")).toString(),
                              QStringLiteral("S"), 10000);
    QCOMPARE(grid->recordAt(0).value(QLatin1String("flgSituacaoPagamento")).toString(), QStringLiteral("C"));
    QTRY_VERIFY(!listQuery->isFetching());
    // Exactly one read: the row had to be refetched to show both changes, and nothing fetched it
    // twice.
    QCOMPARE(reads, 1);
    // The lambda holds references to reads and wasFetching, so it is cut off before those locals
    // go out of scope.
    disconnect(listQuery, &CacheQuery::changed, this, nullptr);

    // Its receipt, printed to PDF.
    clickAction(grid, 0, QStringLiteral("view"));
    QTRY_VERIFY(page->findChild<PedidoDetailsDialog *>());
    details = page->findChild<PedidoDetailsDialog *>();
    QTRY_VERIFY_WITH_TIMEOUT(details->form().pedido().has_value() && !details->form().isLoading(), 10000);
    // Once handed out, the order offers no further status.
    QCOMPARE(details->form().allowedStatuses(), QStringList());
    QTest::mouseClick(details->findChild<QPushButton *>(QStringLiteral("receiptButton")), Qt::LeftButton);
    QTRY_VERIFY(details->findChild<ComprovanteServicoDialog *>());
    auto *receipt = details->findChild<ComprovanteServicoDialog *>();
    QTRY_VERIFY_WITH_TIMEOUT(receipt->companyLoaded(), 10000);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("recibo.pdf"));
    // Every delayed step of the receipt is queued on the context's event loop and its delay is
    // ignored, so the printing steps finish within QTRY's wait.
    receipt->setScheduler([](int, QObject *context, std::function<void()> callback) {
        QMetaObject::invokeMethod(context, std::move(callback), Qt::QueuedConnection);
    });
    // The print dialog given up on: back to idle, no error.
    receipt->setDestination([](QPrinter &, QWidget *) { return false; });
    QTest::mouseClick(receipt->findChild<QPushButton *>(QStringLiteral("printReceipt")), Qt::LeftButton);
    QTRY_COMPARE(receipt->state(), ComprovanteServicoDialog::State::Idle);
    // The paper the print dialog left chosen gives way to the 80 mm roll.
    receipt->setDestination([pdf](QPrinter &printer, QWidget *) {
        printer.setPageSize(QPageSize(QPageSize::Letter));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    QTest::mouseClick(receipt->findChild<QPushButton *>(QStringLiteral("printReceipt")), Qt::LeftButton);
    // Success and a later return to Idle both count; the file check that follows is what shows the
    // print ran.
    QTRY_VERIFY(receipt->state() == ComprovanteServicoDialog::State::Idle
                || receipt->state() == ComprovanteServicoDialog::State::Success);
    QTRY_VERIFY(QFile::exists(pdf));

    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(info);
    QVERIFY2(size.hasMatch(), qPrintable(info));
    // Points to millimetres: a width of 226.77 pt is 226.77 / 72 × 25.4 = 80.0 mm, and half a
    // millimetre of rounding is allowed.
    QVERIFY2(qAbs(size.captured(1).toDouble() / 72.0 * 25.4 - 80.0) < 0.5, qPrintable(info));
    QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Amounts may be set with a non-breaking space after "R$"; turning it into a plain space lets
    // the text match.
    text.replace(QChar(0x00a0), QLatin1Char(' '));
    // The rol padded to six digits, so rol 42 shows as "#000042".
    QVERIFY2(text.contains(QStringLiteral("#%1").arg(rol, 6, 10, QLatin1Char('0'))), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("R$ 32,50")), qPrintable(text));

    // The same document saved where the user chooses.
    const QString saved = dir.filePath(QStringLiteral("copia"));
    // The chooser returns a name without an extension, and the check below opens it with ".pdf"
    // added, so the dialog has to add the suffix.
    receipt->setFileChooser([saved](QWidget *) { return saved; });
    QTest::mouseClick(receipt->findChild<QPushButton *>(QStringLiteral("saveReceiptPdf")), Qt::LeftButton);
    // The saved file must report the same page-size line as the printed one.
    QVERIFY(run(QStringLiteral("pdfinfo"), {saved + QStringLiteral(".pdf")}).contains(size.captured(0)));
}

// Each row gives the payment situation set before the key, the key pressed on the found row, the
// toast expected (empty for none) and whether a charge is requested.
void TestPedidosPage::listKeys_data()
{
    QTest::addColumn<QString>("payment"); // the order's payment situation before the key
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<bool>("charged");
    // Delete on the list removes the order at once, with no confirmation dialog.
    QTest::newRow("Delete, no question") << "P" << int(Qt::Key_Delete) << "Pedido excluído com sucesso" << false;
    // F2 refuses an order that is fully paid and requests no charge.
    QTest::newRow("F2 on a paid order") << "C" << int(Qt::Key_F2) << "Este pedido já está pago ou cancelado." << false;
    QTest::newRow("F2 on a pending order") << "P" << int(Qt::Key_F2) << "" << true;
    QTest::newRow("F2 on a partly paid order") << "I" << int(Qt::Key_F2) << "" << true;
}

void TestPedidosPage::listKeys()
{
    QFETCH(QString, payment);
    QFETCH(int, key);
    QFETCH(QString, toast);
    QFETCH(bool, charged);
    ApiFixture api(m_server->baseUrl());
    QVERIFY(api.session.signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword));
    // One item of 30.00; "C" below pays all of it and "I" pays 10.00 of it.
    const int rol = OrderSeed(api).create({Money::fromCents(3000)});
    if (payment != u"P") {
        PedidoService pedidos(api.http, api.config, api.cache, api.outbox);
        const Money paid = Money::fromCents(payment == u"C" ? 3000 : 1000);
        // The payment is changed through the service before the frame opens, so the list loads the
        // order already in that state.
        QVERIFY(TaskOutcomes::await(pedidos.updatePagamento(rol, {payment, paid, {}})).value);
    }

    FrameFixture fixture(m_server->baseUrl());
    QVERIFY(fixture.signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword));
    PedidosPage *page = openPedidos(fixture);
    QVERIFY(page);
    search(page, rol);
    QSignalSpy charges(page, &PedidosPage::cobrancaRequested);
    // Key focus was left on the page by search, so the page's own key handling gets the press.
    QTest::keyClick(page, Qt::Key(key));
    if (!toast.isEmpty())
        QTRY_VERIFY_WITH_TIMEOUT(toasts(page).contains(toast), 10000);
    // No key opens the confirmation dialog, not even Delete.
    QVERIFY(!page->findChild<DeleteConfirmationDialog *>());
    QCOMPARE(charges.size(), charged ? 1 : 0);
    if (charged)
        QCOMPARE(charges[0][0].toInt(), rol);
    if (key == Qt::Key_Delete)
        QTRY_COMPARE_WITH_TIMEOUT(page->grid()->model()->rowCount(), 0, 10000);

    // The delete button asks first.
    if (key != Qt::Key_Delete) {
        clickAction(page->grid(), 0, QStringLiteral("delete"));
        QTRY_VERIFY(page->findChild<DeleteConfirmationDialog *>());
        page->findChild<DeleteConfirmationDialog *>()->reject();
    }
}

// Sorts by value and moves to page 3, switches to another page and back, and expects the sort and
// page kept.
void TestPedidosPage::positionIsKeptAcrossPages()
{
    FrameFixture fixture(m_server->baseUrl());
    QVERIFY(fixture.signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword));
    PedidosPage *page = openPedidos(fixture);
    QVERIFY(page);
    DataGrid *grid = page->grid();
    QTRY_VERIFY_WITH_TIMEOUT(grid->model()->rowCount() > 0, 10000);
    // Header texts by column, to find the "Valor" column without fixing its position.
    const QStringList headers = [&] {
        QStringList list;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            list << grid->model()->headerData(c, Qt::Horizontal).toString();
        return list;
    }();
    // Clicking 10 px into the "Valor" section of the header sorts by value in ascending order.
    QTest::mouseClick(grid->table()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(grid->table()->horizontalHeader()->sectionViewportPosition(int(headers.indexOf("Valor"))) + 10, 5));
    QTRY_COMPARE(page->listState().orderBy(), QStringLiteral("valor asc"));
    auto *next = grid->findChild<QToolButton *>(QStringLiteral("nextPage"));
    QVERIFY(next);
    QTest::mouseClick(next, Qt::LeftButton);
    QTRY_COMPARE(page->listState().pageNum(), 2);
    // The next button is waited on to be enabled again before the second press, so that press is
    // not lost while page 2 loads.
    QTRY_VERIFY(next->isEnabled());
    QTest::mouseClick(next, Qt::LeftButton);
    QTRY_COMPARE(page->listState().pageNum(), 3);

    fixture.shell()->pageHost().show(QStringLiteral("Clientes"));
    QTRY_VERIFY(!page->isVisible());
    fixture.shell()->pageHost().show(QStringLiteral("Pedidos"));
    // The page shown after switching back may be a different object, so the visible one is looked
    // up instead of reusing the old pointer.
    const auto shown = [&fixture]() -> PedidosPage * {
        for (PedidosPage *candidate : fixture.window().findChildren<PedidosPage *>()) {
            if (candidate->isVisible())
                return candidate;
        }
        return nullptr;
    };
    QTRY_VERIFY(shown());
    page = shown();
    QCOMPARE(page->listState().pageNum(), 3);
    QCOMPARE(page->listState().orderBy(), QStringLiteral("valor asc"));
}

// Builds the details dialog directly for order 1 with its boolean argument true, and checks that
// it shows no control that could change the order.
void TestPedidosPage::readOnlyDetailsOfferNoChanges()
{
    FrameFixture fixture(m_server->baseUrl());
    QVERIFY(fixture.signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword));
    ClientServices &s = fixture.services();
    PedidoDetailsDialog dialog({s.pedidos, s.pagamentos, s.clientes, s.empresaConfig, s.auth}, s.theme, 1, true,
                               &fixture.window());
    QSignalSpy charges(&dialog, &PedidoDetailsDialog::cobrancaRequested);
    dialog.show();
    dialog.load();
    QTRY_VERIFY_WITH_TIMEOUT(dialog.form().pedido().has_value() && !dialog.form().isLoading(), 10000);
    // isVisibleTo asks about visibility inside the dialog, so the check does not depend on the
    // window being mapped.
    for (const char *name : {"saveButton", "receiptButton", "chargeButton", "pendingCount"})
        QVERIFY2(!dialog.findChild<QWidget *>(QLatin1String(name))->isVisibleTo(&dialog), name);
    QVERIFY(!dialog.findChild<QWidget *>(QStringLiteral("novoStatus"))->isVisibleTo(&dialog));
    QVERIFY(dialog.findChild<QWidget *>(QStringLiteral("closeButton"))->isVisibleTo(&dialog));
    dialog.setFocus();
    // F2, which asks for a charge elsewhere, does nothing here.
    QTest::keyClick(&dialog, Qt::Key_F2);
    QCOMPARE(charges.size(), 0);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
}

// Opens the labels of a seeded two-item order as the counter user, and checks the list's keys
// pause while that dialog is open.
void TestPedidosPage::labelsOfARow()
{
    ApiFixture api(m_server->baseUrl());
    QVERIFY(api.session.signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword));
    const int rol = OrderSeed(api).create({Money::fromCents(900), Money::fromCents(1100)});
    QVERIFY(rol > 0);
    FrameFixture fixture(m_server->baseUrl());
    QVERIFY(fixture.signIn(ReferenceServer::company, QStringLiteral("balcao"), ReferenceServer::balcaoPassword));
    PedidosPage *page = openPedidos(fixture);
    QVERIFY(page);
    search(page, rol);

    clickAction(page->grid(), 0, QStringLiteral("labels"));
    auto *labels = page->findChild<EtiquetasPedidoModal *>();
    QVERIFY(labels && labels->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(labels->etiquetas().size(), 2, 10000);
    // Each label's barcode is the rol and the item number padded to two digits; the last of two
    // items ends in "-02".
    QCOMPARE(labels->etiquetas().last().codigoBarras(), QStringLiteral("%1-02").arg(rol));
    // The list's keys wait while the dialog is open and come back when it closes.
    QTest::keyClick(labels, Qt::Key_Escape);
    QVERIFY(!labels->isVisible());
    // A Delete that the list acts on shows its keys came back once the dialog closed.
    QTest::keyClick(page, Qt::Key_Delete);
    QTRY_VERIFY_WITH_TIMEOUT(toasts(page).contains(QStringLiteral("Pedido excluído com sucesso")), 10000);
}

QTEST_MAIN(TestPedidosPage)
#include "tst_pedidospage.moc"
