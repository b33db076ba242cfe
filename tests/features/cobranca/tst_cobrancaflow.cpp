/*
 * Tests the charging flow on its own, without a dialog, against a reference server whose PIX
 * provider approves after one second. Tests that need a real order take one through unpaidOrder().
 * That helper finds an open order that still owes at least 15.00 and has not been used by an
 * earlier test, since payments persist on the shared server. flow() builds a CobrancaFlow for such
 * an order, calls open() and waits until it has read the order's totals. After that the tests
 * choose a method, type amounts, move between screens and read back the amount, labels and the
 * request the flow would register. Other tests build the flow directly for order 999999, which has
 * no totals on the server.
 */
#include "ApiFixture.h"
#include "api/Outbox.h"
#include "ReferenceServer.h"
#include "TaskOutcome.h"
#include "features/cobranca/CobrancaFlow.h"
#include "services/ClienteService.h"
#include "services/PagamentoService.h"

#include <QCoroTimer>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using Screen = CobrancaFlow::Screen;

// The charging flow without its dialog, against the reference server (whose
// simulated PIX provider approves a charge after a second).
class TestCobrancaFlow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One server with a one-second PIX approval delay serves every test.
    void initTestCase();
    void init();
    void amountFollowsWhatTheOrderStillOwes();
    void typedAmounts_data();
    void typedAmounts();
    void cardsAreHeldToTheAmountDue();
    void cashAboveTheAmountDueRegistersTheAmountDue();
    void requestFollowsTheChoices_data();
    void requestFollowsTheChoices();
    void storedCreditOnlyWhenThereIsSome();
    void manualRegistrationReportsApprovalOnce();
    void pixApprovedByTheProvider();
    void leavingTheQrCodeDropsALaterApproval();

private:
    struct Order
    {
        int rol = 0;
        Money total;
        Money pending;
    };
    Order unpaidOrder();
    std::unique_ptr<CobrancaFlow> flow(const Order &order, std::optional<Money> callerPending = std::nullopt,
                                       std::optional<Money> credit = std::nullopt);

    std::unique_ptr<ReferenceServer> m_server;
    std::unique_ptr<ApiFixture> m_api;
    std::unique_ptr<PagamentoService> m_pagamentos;
    std::unique_ptr<ClienteService> m_clientes;
    QList<int> m_used;
};

void TestCobrancaFlow::initTestCase()
{
    m_server = std::make_unique<ReferenceServer>(
        QStringList{QStringLiteral("--pix-approval-delay"), QStringLiteral("1")});
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->output()));
}

// Signs in as "admin". The payment service gets a wait function that ignores the requested
// duration and sleeps 50 ms, so its waits between polls stay short.
void TestCobrancaFlow::init()
{
    m_api = std::make_unique<ApiFixture>(m_server->baseUrl());
    QVERIFY(m_api->session.signIn(ReferenceServer::company, QStringLiteral("admin"),
                                  ReferenceServer::adminPassword));
    m_pagamentos = std::make_unique<PagamentoService>(m_api->http, m_api->config, m_api->outbox,
        [](std::chrono::milliseconds) -> QCoro::Task<> { co_await QCoro::sleepFor(50ms); });
    m_clientes = std::make_unique<ClienteService>(m_api->http, m_api->config, m_api->cache, m_api->outbox);
}

// Scans the first 100 orders for one in state "E" that owes at least 1500 cents and is not in
// m_used. It records the order so a later test takes another. It returns an order with rol 0 when
// none fits, which the tests' rol > 0 checks catch.
TestCobrancaFlow::Order TestCobrancaFlow::unpaidOrder()
{
    const QString address =
        m_api->config.buildQueryUrl(m_api->config.getPedidosUrl(QStringLiteral("/v1")),
                                    {{QStringLiteral("pageNum"), 1}, {QStringLiteral("itemsPerPage"), 100}});
    const auto answer = TaskOutcomes::await(m_api->http.get(address));
    for (const QJsonValue &value : answer.value->toObject().value(QStringLiteral("data")).toArray()) {
        const QJsonObject row = value.toObject();
        const int rol = row.value(QStringLiteral("rol")).toInt();
        if (row.value(QStringLiteral("flgSituacaoPedido")).toString() != QLatin1String("E") ||
            m_used.contains(rol))
            continue;
        const auto totals = TaskOutcomes::await(m_pagamentos->getPagamentosPedido(rol));
        if (!totals.value || totals.value->valorPendente < Money::fromCents(1500))
            continue;
        m_used.append(rol);
        return {rol, totals.value->valorTotal, totals.value->valorPendente};
    }
    return {};
}

// The client name is fixed to "Cliente". callerPending and credit pass straight through, so a test
// can override what the order owes or give the customer stored credit. Returns nullptr if loading
// has not finished after 10 seconds.
std::unique_ptr<CobrancaFlow> TestCobrancaFlow::flow(const Order &order, std::optional<Money> callerPending,
                                                     std::optional<Money> credit)
{
    CobrancaFlow::Order opened{order.rol,    order.total, callerPending, QStringLiteral("Cliente"),
                               std::nullopt, credit};
    auto result = std::make_unique<CobrancaFlow>(CobrancaFlow::Services{*m_pagamentos, *m_clientes}, opened);
    result->open();
    if (!QTest::qWaitFor([&result] { return !result->isLoading(); }, 10000))
        return nullptr;
    return result;
}

// Pays 10.00 in cash directly through the service first. The flow opened without a caller's
// pending amount must then take what the server says is left, which is the order's pending amount
// less 10.00. With no pending amount from the caller, no pending line is shown.
void TestCobrancaFlow::amountFollowsWhatTheOrderStillOwes()
{
    const Order order = unpaidOrder();
    QVERIFY(order.rol > 0);
    // A part is paid first, so that what is owed is not the total.
    QVERIFY(
        TaskOutcomes::await(m_pagamentos->registrarManual(
                                {order.rol, Money::fromCents(1000), QStringLiteral("DINHEIRO"), 1, {}, {}}, Outbox::newKey()))
            .value);
    auto charging = flow(order);
    QVERIFY(charging);
    QCOMPARE(charging->amount(), order.pending - Money::fromCents(1000));
    QCOMPARE(charging->screen(), Screen::Selecao);
    QVERIFY(charging->pendingLine().isEmpty());
}

// Typed text uses a comma for decimals and a dot for thousands: "12,345" gives 12.35 and "1.000"
// gives 1000.00. Negative, non-numeric, exponent and empty input all give zero.
void TestCobrancaFlow::typedAmounts_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("cents");
    QTest::newRow("rounded half up") << "12,345" << qint64(1235);
    QTest::newRow("thousands") << "1.000" << qint64(100000);
    QTest::newRow("negative") << "-5" << qint64(0);
    QTest::newRow("letters") << "abc" << qint64(0);
    QTest::newRow("exponent") << "1e17" << qint64(0);
    QTest::newRow("cleared") << "" << qint64(0);
}

// The flow is never opened, so choosing cash is refused. The typed amount is still parsed.
void TestCobrancaFlow::typedAmounts()
{
    QFETCH(QString, typed);
    QFETCH(qint64, cents);
    CobrancaFlow charging({*m_pagamentos, *m_clientes}, {1, Money::fromCents(10000), {}, {}, {}, {}});
    charging.chooseMethod(FormaPagamento::Dinheiro); // refused while the totals are not read
    charging.setAmountText(typed);
    QCOMPARE(charging.amount().cents(), cents);
    // Nothing can be sent without an amount above zero.
    if (cents == 0)
        QVERIFY(!charging.canContinue() && !charging.canConfirm());
}

// The order's total is overridden to 100.00 and the caller's pending amount to 40.00, and the
// pending line shows both. Typing 55 and leaving the field clamps a card amount down to 40.00. The
// installment labels follow the typed amount before the field is left: 90.00 in 3 gives 3x of
// 30.00.
void TestCobrancaFlow::cardsAreHeldToTheAmountDue()
{
    const Order order = unpaidOrder();
    QVERIFY(order.rol > 0);
    auto charging = flow({order.rol, Money::fromCents(10000), order.pending}, Money::fromCents(4000));
    QVERIFY(charging);
    QCOMPARE(charging->pendingLine(), QStringLiteral("Total: R$\u00a0100,00 · Pendente: R$\u00a040,00"));
    QVERIFY(charging->chooseMethod(FormaPagamento::Credito));
    QCOMPARE(charging->cardType(), CobrancaFlow::CardType::Credito);
    charging->setAmountText(QStringLiteral("55"));
    charging->amountFieldLeft();
    QCOMPARE(charging->amount(), Money::fromCents(4000));
    QCOMPARE(charging->continueLabel(), QStringLiteral("Continuar com Cartão de Crédito"));
    charging->setAmountText(QStringLiteral("90"));
    QCOMPARE(charging->installmentLabels().at(0), QStringLiteral("1x de R$\u00a090,00 (à vista)"));
    QCOMPARE(charging->installmentLabels().at(2), QStringLiteral("3x de R$\u00a030,00"));
}

// The caller says 5.00 less than the order owes is due. Cash typed 10.00 above that stays as typed
// when the field is left. Only the amount due is shown and registered, and the extra is reported
// as change.
void TestCobrancaFlow::cashAboveTheAmountDueRegistersTheAmountDue()
{
    const Order order = unpaidOrder();
    QVERIFY(order.rol > 0);
    const Money due = order.pending - Money::fromCents(500);
    auto charging = flow(order, due);
    QVERIFY(charging);
    QVERIFY(charging->chooseMethod(FormaPagamento::Dinheiro));
    charging->setAmountText((due + Money::fromCents(1000)).toInputText());
    charging->amountFieldLeft(); // cash is never lowered
    QCOMPARE(charging->amount(), due + Money::fromCents(1000));
    charging->continueWithMethod();
    QCOMPARE(charging->screen(), Screen::ConfirmarManual);
    QCOMPARE(charging->shownAmount(), due);
    QCOMPARE(charging->cashChange()->first, due + Money::fromCents(1000));
    QCOMPARE(charging->cashChange()->second, Money::fromCents(1000));
    QCOMPARE(charging->registration().valor, due);
    QSignalSpy approved(charging.get(), &CobrancaFlow::approved);
    // confirmManual() is awaited inside a coroutine, so the checks that follow see the finished
    // registration.
    QVERIFY(TaskOutcomes::await([&]() -> QCoro::Task<bool> {
                co_await charging->confirmManual();
                co_return true;
            }())
                .value);
    QCOMPARE(charging->screen(), Screen::Resultado);
    QCOMPARE(approved.size(), 1);
    QCOMPARE(charging->status()->valorPago, due);
    // Only the amount due was registered, so the order still owes the 5.00 that was left out.
    QCOMPARE(TaskOutcomes::await(m_pagamentos->getPagamentosPedido(order.rol)).value->valorPendente,
             order.pending - due);
}

// Each path names the steps taken. "credito3visa" is credit in three installments with the VISA
// brand; ">debito" switches the card type; ">back>dinheiro" goes back and picks cash; "saldo" pays
// with stored credit.
void TestCobrancaFlow::requestFollowsTheChoices_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("forma");
    QTest::addColumn<int>("parcelas");
    QTest::addColumn<QString>("bandeira");
    QTest::newRow("credit switched to debit on the toggle") << "credito>debito"
                                                            << "DEBITO" << 1 << "";
    QTest::newRow("credit in three with a brand") << "credito3visa"
                                                  << "CREDITO" << 3 << "VISA";
    QTest::newRow("credit choices dropped for cash") << "credito3visa>back>dinheiro"
                                                     << "DINHEIRO" << 1 << "";
    QTest::newRow("stored credit pays at most the credit") << "saldo"
                                                           << "SALDO" << 1 << "";
}

void TestCobrancaFlow::requestFollowsTheChoices()
{
    QFETCH(QString, path);
    QFETCH(QString, forma);
    QFETCH(int, parcelas);
    QFETCH(QString, bandeira);
    CobrancaFlow charging({*m_pagamentos, *m_clientes},
                          {999999, Money::fromCents(4000), {}, {}, {}, Money::fromCents(3000)});
    // Choices are taken once the order's totals are read; this order has none.
    charging.open();
    QTRY_VERIFY(!charging.isLoading());
    charging.setAmountText(QStringLiteral("40"));
    if (path.startsWith(QLatin1String("credito"))) {
        QVERIFY(charging.chooseMethod(FormaPagamento::Credito));
        charging.continueWithMethod();
        if (path.contains(QLatin1String("credito3visa"))) {
            charging.setInstallments(3);
            charging.setBrand(QStringLiteral("VISA"));
        }
        if (path.contains(QLatin1String(">debito")))
            charging.setCardType(CobrancaFlow::CardType::Debito);
        if (path.contains(QLatin1String(">back>dinheiro"))) {
            charging.back();
            QVERIFY(charging.chooseMethod(FormaPagamento::Dinheiro));
        }
    } else {
        QVERIFY(charging.chooseMethod(FormaPagamento::Saldo));
    }
    const PagamentoRequest request = charging.registration();
    QCOMPARE(request.formaPagamento, forma);
    QCOMPARE(request.parcelas, parcelas);
    QCOMPARE(request.bandeira.value_or(QString()), bandeira);
    QCOMPARE(request.valor,
             forma == QLatin1String("SALDO") ? Money::fromCents(3000) : Money::fromCents(4000));
    QVERIFY(!request.toRegistrationJson().contains(QStringLiteral("observacao")));
}

// Without stored credit, the method is refused and stays unset, and the continue label shows a
// placeholder.
void TestCobrancaFlow::storedCreditOnlyWhenThereIsSome()
{
    CobrancaFlow charging({*m_pagamentos, *m_clientes}, {999999, Money::fromCents(4000), {}, {}, {}, {}});
    charging.open();
    QTRY_VERIFY(!charging.isLoading());
    QCOMPARE(charging.availableCredit(), Money());
    QVERIFY(!charging.chooseMethod(FormaPagamento::Saldo));
    QVERIFY(!charging.method());
    QCOMPARE(charging.continueLabel(), QStringLiteral("Continuar com ..."));
}

// A debit of 5.00 with a note that is trimmed before sending. confirmManual() is not awaited here,
// so the flow must report busy at once and emit approved exactly once. The transaction time it
// reports ends in "Z".
void TestCobrancaFlow::manualRegistrationReportsApprovalOnce()
{
    const Order order = unpaidOrder();
    QVERIFY(order.rol > 0);
    auto charging = flow(order);
    QVERIFY(charging);
    QVERIFY(charging->chooseMethod(FormaPagamento::Debito));
    charging->setAmountText(QStringLiteral("5"));
    charging->continueWithMethod();
    charging->setNote(QStringLiteral("  Troco para R$ 100 "));
    QCOMPARE(charging->registration().observacao.value_or(QString()), QStringLiteral("Troco para R$ 100"));
    QSignalSpy approved(charging.get(), &CobrancaFlow::approved);
    charging->confirmManual();
    QVERIFY(charging->isBusy());
    QTRY_COMPARE(approved.size(), 1);
    QCOMPARE(charging->status()->formaPagamento, QStringLiteral("DEBITO"));
    QVERIFY(charging->status()->dtaTransacao.endsWith(QLatin1Char('Z')));

    // A refused registration keeps the screen and every entry, and says why.
    CobrancaFlow refused({*m_pagamentos, *m_clientes}, {999999, Money::fromCents(500), {}, {}, {}, {}});
    refused.open();
    QTRY_VERIFY(!refused.isLoading());
    QVERIFY(refused.chooseMethod(FormaPagamento::Dinheiro));
    refused.continueWithMethod();
    refused.setNote(QStringLiteral("nota"));
    refused.confirmManual();
    QTRY_VERIFY(!refused.isBusy());
    QCOMPARE(refused.screen(), Screen::ConfirmarManual);
    QVERIFY(!refused.error().isEmpty());
    QCOMPARE(refused.registration().observacao.value_or(QString()), QStringLiteral("nota"));
}

// Pays 12.50 by PIX. The flow reaches the QR code screen with the charge's code text and waits.
// After the provider's one-second delay it moves to the result screen and stops waiting, having
// emitted approved once.
void TestCobrancaFlow::pixApprovedByTheProvider()
{
    const Order order = unpaidOrder();
    QVERIFY(order.rol > 0);
    auto charging = flow(order);
    QVERIFY(charging);
    QVERIFY(charging->chooseMethod(FormaPagamento::Pix));
    charging->setAmountText(QStringLiteral("12,50"));
    QSignalSpy approved(charging.get(), &CobrancaFlow::approved);
    charging->continueWithMethod();
    QTRY_COMPARE(charging->screen(), Screen::QrCode);
    QVERIFY(charging->isWaiting());
    QVERIFY(!charging->charge()->qrCodeTexto.value_or(QString()).isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(charging->screen(), Screen::Resultado, 10000);
    QCOMPARE(approved.size(), 1);
    QCOMPARE(charging->status()->status, QStringLiteral("APROVADO"));
    QVERIFY(!charging->isWaiting());
}

// Going back from the QR code stops the wait. Waiting 1.5 seconds, past the provider's one-second
// approval, shows that no approval signal arrives and the screen stays on selection.
void TestCobrancaFlow::leavingTheQrCodeDropsALaterApproval()
{
    const Order order = unpaidOrder();
    QVERIFY(order.rol > 0);
    auto charging = flow(order);
    QVERIFY(charging);
    QVERIFY(charging->chooseMethod(FormaPagamento::Pix));
    charging->setAmountText(QStringLiteral("3"));
    QSignalSpy approved(charging.get(), &CobrancaFlow::approved);
    charging->continueWithMethod();
    QTRY_COMPARE(charging->screen(), Screen::QrCode);
    charging->back();
    QCOMPARE(charging->screen(), Screen::Selecao);
    QVERIFY(!charging->isWaiting());
    // The provider approves after a second; by then nobody listens.
    QTest::qWait(1500);
    QCOMPARE(approved.size(), 0);
    QCOMPARE(charging->screen(), Screen::Selecao);
}

QTEST_GUILESS_MAIN(TestCobrancaFlow)
#include "tst_cobrancaflow.moc"
