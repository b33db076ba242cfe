/*
 * Opens PedidoDetailsDialog over a real signed-in window against a ReferenceServer and checks what
 * pressBehind, a press at the window's corner outside the dialog, does. It closes a receipt opened
 * over the details but leaves the details open. With an edit pending, it asks through
 * DiscardChangesDialog and keeps the edit when the keep button is chosen. Without edits, it closes
 * the details. orderInTheShop picks an existing order whose status is "E". init signs in as admin
 * for each test, and cleanup drops the fixture.
 */
#include "FrameFixture.h"
#include "ReferenceServer.h"
#include "TaskOutcome.h"
#include "components/DiscardChangesDialog.h"
#include "features/pedidoDetalhes/ComprovanteServicoDialog.h"
#include "features/pedidoDetalhes/PedidoDetailsDialog.h"

#include <QJsonArray>
#include <QPointer>
#include <QTest>
#include <QWindow>

// The order details over the real window: what a press on the dimmed window
// around them does.
class TestPedidoDetailsDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void aPressAroundAsksBeforeLosingAnEdit();

private:
    void pressBehind();
    int orderInTheShop();

    std::unique_ptr<ReferenceServer> m_server;
    std::unique_ptr<FrameFixture> m_fixture;
};

void TestPedidoDetailsDialog::initTestCase()
{
    m_server = std::make_unique<ReferenceServer>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->output()));
}

void TestPedidoDetailsDialog::init()
{
    m_fixture = std::make_unique<FrameFixture>(m_server->baseUrl());
    QVERIFY(
        m_fixture->signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword));
}

void TestPedidoDetailsDialog::cleanup()
{
    m_fixture.reset();
}

void TestPedidoDetailsDialog::pressBehind()
{
    QTest::mouseClick(m_fixture->window().windowHandle(), Qt::LeftButton, {}, QPoint(8, 8));
    // Flushes posted events so a close or deletion queued by the press has happened before the
    // checks.
    QCoreApplication::sendPostedEvents();
}

int TestPedidoDetailsDialog::orderInTheShop()
{
    ClientServices &services = m_fixture->services();
    // Only the first page of up to 100 orders is searched. If none has status "E", the result is 0
    // and the test fails on rol > 0.
    const QString address = services.config.buildQueryUrl(
        services.config.getPedidosUrl(QStringLiteral("/v1")),
        {{QStringLiteral("pageNum"), 1}, {QStringLiteral("itemsPerPage"), 100}});
    const auto answer = TaskOutcomes::await(services.http.get(address));
    for (const QJsonValue &value : answer.value->toObject().value(QStringLiteral("data")).toArray()) {
        if (value[QStringLiteral("flgSituacaoPedido")].toString() == QLatin1String("E"))
            return value[QStringLiteral("rol")].toInt();
    }
    return 0;
}

void TestPedidoDetailsDialog::aPressAroundAsksBeforeLosingAnEdit()
{
    const int rol = orderInTheShop();
    QVERIFY(rol > 0);
    ClientServices &s = m_fixture->services();
    QPointer<PedidoDetailsDialog> details =
        new PedidoDetailsDialog({s.pedidos, s.pagamentos, s.clientes, s.empresaConfig, s.auth}, s.theme, rol,
                                false, &m_fixture->window());
    // WA_DeleteOnClose makes closing delete the dialog, and the QPointer then turns null; that is
    // how the last step sees the close.
    details->setAttribute(Qt::WA_DeleteOnClose);
    details->open();
    details->load();
    // Waits up to 10 s for the order to arrive and loading to end.
    QTRY_VERIFY_WITH_TIMEOUT(details->form().pedido().has_value() && !details->form().isLoading(), 10000);
    // "Saída" comes chosen, a pending change nobody made.
    QVERIFY(!details->form().pendingChanges().isEmpty());
    QVERIFY(!details->form().hasEdits());

    // The receipt over the details: the press closes the receipt only.
    details->openReceipt();
    QPointer<ComprovanteServicoDialog> receipt = details->findChild<ComprovanteServicoDialog *>();
    QVERIFY(receipt && receipt->isVisible());
    pressBehind();
    // The receipt may already be deleted, so a null pointer also counts as closed.
    QVERIFY(!receipt || !receipt->isVisible());
    QVERIFY(details && details->isVisible());

    // A note typed: asked first, and kept when the answer is to go on.
    details->form().setStatusNote(QStringLiteral("Cliente vem buscar amanhã"));
    QVERIFY(details->form().hasEdits());
    pressBehind();
    auto *question = details->findChild<DiscardChangesDialog *>();
    QVERIFY(question && question->isVisible());
    // Answering "keep" must leave the details open with the note untouched.
    QTest::mouseClick(question->keepButton(), Qt::LeftButton);
    QVERIFY(details && details->isVisible());
    QCOMPARE(details->form().statusNote(), QStringLiteral("Cliente vem buscar amanhã"));

    // Without the note it closes at once.
    details->form().setStatusNote({});
    pressBehind();
    // QTRY_VERIFY polls because WA_DeleteOnClose deletes the dialog later through deleteLater, not
    // during the press.
    QTRY_VERIFY(!details);
}

QTEST_MAIN(TestPedidoDetailsDialog)
#include "tst_pedidodetailsdialog.moc"
