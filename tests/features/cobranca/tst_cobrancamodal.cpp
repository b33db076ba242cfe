/*
 * Tests the charging dialog on real widgets inside the real application frame, signed in as
 * "balcao" against a reference server whose PIX provider approves after one second. unpaidOrder()
 * picks a different open order owing at least 15.00 for each test. open() shows the dialog over
 * the frame's window and waits until its flow has read the order's totals. The tests drive the
 * dialog with key presses and clicks, then read its flow and the labels found by object name.
 * Afterwards they read the order's totals back from the server to see what was actually charged.
 */
#include "FrameFixture.h"
#include "ReferenceServer.h"
#include "TaskOutcome.h"
#include "components/PhotoWithPlaceholder.h"
#include "features/cobranca/CobrancaModal.h"
#include "features/pedidoDetalhes/PedidoDetailsDialog.h"
#include "services/PagamentoService.h"
#include "services/PedidoService.h"

#include <QJsonArray>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWindow>

// The charging dialog on real widgets over the real frame, against the
// reference server, whose simulated PIX provider approves after a second.
class TestCobrancaModal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A server with a one-second PIX approval delay is started once for all the tests.
    void initTestCase();
    void init();
    void cleanup();
    void cashWithChange();
    void pixApprovedWithTheQrCodeShown();
    void chargedFromTheOrderDetails();
    void aPressAroundClosesOnlyTheFirstScreen();

private:
    struct Order
    {
        int rol = 0;
        Money total;
        Money pending;
    };
    Order unpaidOrder();
    CobrancaModal *open(const Order &order, std::optional<Money> callerPending);
    QString text(const char *name) const;

    std::unique_ptr<ReferenceServer> m_server;
    std::unique_ptr<FrameFixture> m_fixture;
    CobrancaModal *m_dialog = nullptr;
    QList<int> m_used;
};

void TestCobrancaModal::initTestCase()
{
    m_server = std::make_unique<ReferenceServer>(
        QStringList{QStringLiteral("--pix-approval-delay"), QStringLiteral("1")});
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->output()));
}

void TestCobrancaModal::init()
{
    m_fixture = std::make_unique<FrameFixture>(m_server->baseUrl());
    QVERIFY(m_fixture->signIn(ReferenceServer::company, QStringLiteral("balcao"),
                              ReferenceServer::balcaoPassword));
}

// The dialog pointer is dropped before the fixture and its window go, so no later test sees a
// dialog from an earlier one.
void TestCobrancaModal::cleanup()
{
    m_dialog = nullptr;
    m_fixture.reset();
}

// Scans the first 100 orders for one in state "E" owing at least 1500 cents that is not yet in
// m_used. It records the chosen order so each test charges a different one, and returns rol 0 when
// none fits.
TestCobrancaModal::Order TestCobrancaModal::unpaidOrder()
{
    ClientServices &services = m_fixture->services();
    const QString address = services.config.buildQueryUrl(
        services.config.getPedidosUrl(QStringLiteral("/v1")),
        {{QStringLiteral("pageNum"), 1}, {QStringLiteral("itemsPerPage"), 100}});
    const auto answer = TaskOutcomes::await(services.http.get(address));
    for (const QJsonValue &value : answer.value->toObject().value(QStringLiteral("data")).toArray()) {
        const QJsonObject row = value.toObject();
        const int rol = row.value(QStringLiteral("rol")).toInt();
        if (row.value(QStringLiteral("flgSituacaoPedido")).toString() != QLatin1String("E") ||
            m_used.contains(rol))
            continue;
        const auto totals = TaskOutcomes::await(services.pagamentos.getPagamentosPedido(rol));
        if (!totals.value || totals.value->valorPendente < Money::fromCents(1500))
            continue;
        m_used.append(rol);
        return {rol, totals.value->valorTotal, totals.value->valorPendente};
    }
    return {};
}

// Returns nullptr if the flow is still loading after 10 seconds; otherwise it returns the shown
// dialog, also kept in m_dialog.
CobrancaModal *TestCobrancaModal::open(const Order &order, std::optional<Money> callerPending)
{
    ClientServices &services = m_fixture->services();
    CobrancaModal::Options options{
        {order.rol, order.total, callerPending, QStringLiteral("Cliente de Teste"), {}, {}}, {}, {}, {}};
    m_dialog = new CobrancaModal({services.pagamentos, services.clientes}, services.theme, options,
                                 CobrancaModal::hostFor(&m_fixture->window()));
    m_dialog->show();
    if (!QTest::qWaitFor([this] { return !m_dialog->flow().isLoading(); }, 10000))
        return nullptr;
    return m_dialog;
}

// A missing label gives an empty string, so a comparison fails instead of dereferencing null.
QString TestCobrancaModal::text(const char *name) const
{
    auto *label = m_dialog->findChild<QLabel *>(QLatin1String(name));
    return label ? label->text() : QString();
}

// F6 chooses cash. The amount field's text is replaced with 10.00 more than is owed, and Return
// continues to the confirmation screen. There only the amount owed is shown, along with the amount
// handed over and 10.00 of change.
void TestCobrancaModal::cashWithChange()
{
    const Order order = unpaidOrder();
    QVERIFY(order.rol > 0);
    QVERIFY(open(order, order.pending));
    QSignalSpy approved(m_dialog, &CobrancaModal::pagamentoAprovado);
    QTest::keyClick(m_dialog, Qt::Key_F6);
    QCOMPARE(m_dialog->flow().method(), FormaPagamento::Dinheiro);
    auto *amount = m_dialog->findChild<QLineEdit *>(QStringLiteral("valorCobrar"));
    amount->setFocus();
    amount->selectAll();
    QTest::keyClicks(amount, (order.pending + Money::fromCents(1000)).toInputText());
    QTest::keyClick(amount, Qt::Key_Return);
    QCOMPARE(m_dialog->flow().screen(), CobrancaFlow::Screen::ConfirmarManual);
    QCOMPARE(text("manualAmount"), order.pending.toString());
    QCOMPARE(text("troco"), QStringLiteral("Valor Entregue: %1\nTroco: R$\u00a010,00")
                                .arg((order.pending + Money::fromCents(1000)).toString()));

    // Return from the note field confirms the payment.
    m_dialog->findChild<QLineEdit *>(QStringLiteral("observacao"))->setFocus();
    QTest::keyClick(m_dialog->focusWidget(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(m_dialog->flow().screen(), CobrancaFlow::Screen::Resultado, 10000);
    QCOMPARE(approved.size(), 1);
    QCOMPARE(text("resultadoTitulo"), QStringLiteral("Pagamento Aprovado"));
    // The result table is rich text, so the amount is matched in its HTML-escaped form.
    QVERIFY(text("resultadoTabela").contains(order.pending.toString().toHtmlEscaped()));
    // The shop kept what was due: nothing is left to pay, nothing more.
    const auto totals = TaskOutcomes::await(m_fixture->services().pagamentos.getPagamentosPedido(order.rol));
    QCOMPARE(totals.value->valorPendente, Money());
    QCOMPARE(totals.value->valorPago, order.total);

    // Without a receipt to print, Enter concludes.
    QPointer<CobrancaModal> dialog = m_dialog;
    QTest::keyClick(m_dialog, Qt::Key_Return);
    QTRY_VERIFY(!dialog);
}

// Opened without a caller's pending amount, the dialog charges what the order owes. F5 then Return
// leads to the QR code screen.
void TestCobrancaModal::pixApprovedWithTheQrCodeShown()
{
    const Order order = unpaidOrder();
    QVERIFY(order.rol > 0);
    QVERIFY(open(order, std::nullopt));
    QCOMPARE(m_dialog->flow().amount(), order.pending);
    QSignalSpy approved(m_dialog, &CobrancaModal::pagamentoAprovado);
    QTest::keyClick(m_dialog, Qt::Key_F5);
    QTest::keyClick(m_dialog, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(m_dialog->flow().screen(), CobrancaFlow::Screen::QrCode, 10000);
    auto *picture = m_dialog->findChild<PhotoWithPlaceholder *>(QStringLiteral("qrCodePix"));
    QTRY_VERIFY(picture->hasPicture());

    // The code shown is the code the server charged.
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("qr.png"));
    QVERIFY(picture->grab().save(file));
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), file});
    QVERIFY(zbar.waitForFinished(10000));
    QCOMPARE(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(),
             *m_dialog->flow().charge()->qrCodeTexto);

    // The provider approves after about a second; the longer timeout allows for the decoding
    // above.
    QTRY_COMPARE_WITH_TIMEOUT(m_dialog->flow().screen(), CobrancaFlow::Screen::Resultado, 15000);
    QCOMPARE(approved.size(), 1);
    QCOMPARE(text("resultadoTitulo"), QStringLiteral("Pagamento Aprovado"));
}

// Opens the order details over the frame and waits for the order to load, then clicks its charge
// button. The charging dialog opens as a child of the details, with what the order owes.
void TestCobrancaModal::chargedFromTheOrderDetails()
{
    const Order order = unpaidOrder();
    QVERIFY(order.rol > 0);
    ClientServices &s = m_fixture->services();
    PedidoDetailsDialog details({s.pedidos, s.pagamentos, s.clientes, s.empresaConfig, s.auth}, s.theme,
                                order.rol, false, &m_fixture->window());
    details.show();
    details.load();
    QTRY_VERIFY_WITH_TIMEOUT(details.form().pedido().has_value() && !details.form().isLoading(), 10000);
    QSignalSpy notes(&details, &PedidoDetailsDialog::notify);
    auto *charge = details.findChild<QPushButton *>(QStringLiteral("chargeButton"));
    QVERIFY(charge->isVisibleTo(&details) && charge->isEnabled());
    QTest::mouseClick(charge, Qt::LeftButton);
    auto *modal = details.findChild<CobrancaModal *>();
    QVERIFY(modal);
    // Opened with what the order still owes, over the details.
    QTRY_VERIFY_WITH_TIMEOUT(!modal->flow().isLoading(), 10000);
    QCOMPARE(modal->flow().amount(), order.pending);
    QCOMPARE(modal->flow().order().pedidoRol, order.rol);

    // Paid in cash: the details read the order again and show it paid.
    QTest::keyClick(modal, Qt::Key_F6);
    QTest::keyClick(modal, Qt::Key_Return);
    QCOMPARE(modal->flow().screen(), CobrancaFlow::Screen::ConfirmarManual);
    modal->setFocus();
    QTest::keyClick(modal, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(modal->flow().screen(), CobrancaFlow::Screen::Resultado, 10000);
    // After approval the details read the order again: its payment state becomes "C" and the
    // charge button hides. A single notification carries the approved amount as its second
    // argument.
    QTRY_COMPARE_WITH_TIMEOUT(details.form().pedido()->flgSituacaoPagamento, QStringLiteral("C"), 10000);
    QCOMPARE(notes.size(), 1);
    QCOMPARE(notes[0][1].toString(), QStringLiteral("Pagamento de R$ %1 aprovado!").arg(order.pending.toDecimalText()));
    QTRY_VERIFY(!charge->isVisibleTo(&details));
}

// pressBehind() clicks near the top-left corner of the frame window, outside the dialog, and
// delivers the posted events at once. On the confirmation screen the press is ignored. On the
// first screen it closes the dialog, and the server's pending amount shows nothing was charged.
void TestCobrancaModal::aPressAroundClosesOnlyTheFirstScreen()
{
    const Order order = unpaidOrder();
    QVERIFY(order.rol > 0);
    QVERIFY(open(order, order.pending));
    QPointer<CobrancaModal> dialog = m_dialog;
    const auto pressBehind = [this] {
        QTest::mouseClick(m_fixture->window().windowHandle(), Qt::LeftButton, {}, QPoint(8, 8));
        QCoreApplication::sendPostedEvents();
    };
    // A payment being confirmed stays.
    QTest::keyClick(m_dialog, Qt::Key_F6);
    QTest::keyClick(m_dialog, Qt::Key_Return);
    QCOMPARE(m_dialog->flow().screen(), CobrancaFlow::Screen::ConfirmarManual);
    pressBehind();
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(m_dialog->flow().screen(), CobrancaFlow::Screen::ConfirmarManual);

    // Back on the first screen, the press closes it with nothing charged.
    QTest::mouseClick(m_dialog->findChild<QToolButton *>(QStringLiteral("cobrancaBack")), Qt::LeftButton);
    QCOMPARE(m_dialog->flow().screen(), CobrancaFlow::Screen::Selecao);
    pressBehind();
    QTRY_VERIFY(!dialog || !dialog->isVisible());
    const auto totals = TaskOutcomes::await(m_fixture->services().pagamentos.getPagamentosPedido(order.rol));
    QCOMPARE(totals.value->valorPendente, order.pending);
}

QTEST_MAIN(TestCobrancaModal)
#include "tst_cobrancamodal.moc"
