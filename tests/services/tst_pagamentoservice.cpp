/*
 * Runs PagamentoService against one ReferenceServer started for the whole case, plus scripted
 * peers for answers the server does not give. Each test gets a freshly signed-in fixture.
 * unpaidOrder hands out a different unpaid in-shop order each time, so tests that pay or refund do
 * not share an order on the persistent server. The service helper injects a pause that counts
 * calls, runs an optional hook and sleeps only 10 ms. That lets status waits be counted and
 * cancelled mid-wait without long delays. Static helpers such as unwrapped, listKey and the
 * StatusPagamento table are checked directly.
 */
#include "ApiFixture.h"
#include "api/Outbox.h"
#include "ReferenceServer.h"
#include "ScriptedHttpPeer.h"
#include "TaskOutcome.h"
#include "services/PagamentoService.h"
#include "services/StatusPagamento.h"

#include <QCoroTimer>
#include <QJsonArray>
#include <QTest>

using namespace std::chrono_literals;

// Charges, waits, registrations, refunds and the transaction list against the
// reference server, whose simulated PIX provider approves a charge after a
// second. Pauses between status reads are the test's own.
class TestPagamentoService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void answersAreUnwrapped_data();
    void answersAreUnwrapped();
    void aPaymentTheServerDidNotTakeFails_data();
    void aPaymentTheServerDidNotTakeFails();
    void statusTable();
    void aTerminalStatusEndsTheWaitAtOnce();
    void failedReadsEndInTheTimeOutRecord();
    void pendingChargeKeepsTheWaitGoingUntilCancelled();
    void pixChargeIsApprovedByTheProvider();
    void manualPaymentRefundAndTotals();
    void transactionList();

private:
    // An order still in the shop with something left to pay.
    int unpaidOrder();
    // Builds the service with a replacement pause: pauses, if given, counts each pause, and
    // onPause runs before the short sleep.
    PagamentoService service(int *pauses = nullptr, std::function<void()> onPause = {});

    std::unique_ptr<ReferenceServer> m_server;
    std::unique_ptr<ApiFixture> m_api;
    // Orders already handed out by unpaidOrder during this run; the server keeps their payments
    // between tests.
    QList<int> m_used;
};

void TestPagamentoService::initTestCase()
{
    // Long enough that a loaded machine still reads a charge as pending first.
    m_server = std::make_unique<ReferenceServer>(
        QStringList{QStringLiteral("--pix-approval-delay"), QStringLiteral("3")});
    // The server's own output is the failure text, so a start-up failure shows why.
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->output()));
}

void TestPagamentoService::init()
{
    // A new fixture per test, signed in as the reference server's admin.
    m_api = std::make_unique<ApiFixture>(m_server->baseUrl());
    QVERIFY(m_api->session.signIn(ReferenceServer::company, QStringLiteral("admin"),
                                  ReferenceServer::adminPassword));
}

PagamentoService TestPagamentoService::service(int *pauses, std::function<void()> onPause)
{
    return PagamentoService(m_api->http, m_api->config, m_api->outbox,
                            [pauses, onPause](std::chrono::milliseconds) -> QCoro::Task<> {
                                if (pauses)
                                    ++*pauses;
                                if (onPause)
                                    onPause();
                                co_await QCoro::sleepFor(10ms);
                            });
}

int TestPagamentoService::unpaidOrder()
{
    // Asks for up to 100 orders with payment situation P in one page.
    const QString address =
        m_api->config.buildQueryUrl(m_api->config.getPedidosUrl(QStringLiteral("/v1")),
                                    {{QStringLiteral("pageNum"), 1},
                                     {QStringLiteral("itemsPerPage"), 100},
                                     {QStringLiteral("flgSituacaoPagamento"), QStringLiteral("P")}});
    const auto answer = TaskOutcomes::await(m_api->http.get(address));
    for (const QJsonValue &row : answer.value->toObject().value(QStringLiteral("data")).toArray()) {
        const int rol = row.toObject().value(QStringLiteral("rol")).toInt();
        // Only orders still in the shop ("E") that no earlier test took are accepted. The chosen
        // order is remembered so the next call skips it.
        if (row.toObject().value(QStringLiteral("flgSituacaoPedido")).toString() == QLatin1String("E") &&
            !m_used.contains(rol)) {
            m_used.append(rol);
            return rol;
        }
    }
    // 0 means no suitable order is left; callers check rol > 0 before using it.
    return 0;
}

void TestPagamentoService::answersAreUnwrapped_data()
{
    QTest::addColumn<QJsonValue>("answer");
    QTest::addColumn<QJsonValue>("record");
    const QJsonObject record{{QStringLiteral("transacaoId"), QStringLiteral("t1")}};
    // With success present, the data member is the record.
    QTest::newRow("envelope") << QJsonValue(QJsonObject{{QStringLiteral("success"), true},
                                                        {QStringLiteral("data"), record}})
                              << QJsonValue(record);
    // A false success still yields data; unwrapped does not judge the outcome.
    QTest::newRow("envelope that failed still gives its data")
        << QJsonValue(QJsonObject{{QStringLiteral("success"), false}, {QStringLiteral("data"), record}})
        << QJsonValue(record);
    // A record with neither member comes back as it is.
    QTest::newRow("bare record") << QJsonValue(record) << QJsonValue(record);
    const QJsonObject dataOnly{{QStringLiteral("data"), record}};
    // data without a success member is not taken as an envelope, so the whole object is returned.
    QTest::newRow("data without success is whole") << QJsonValue(dataOnly) << QJsonValue(dataOnly);
}

void TestPagamentoService::answersAreUnwrapped()
{
    QFETCH(QJsonValue, answer);
    QFETCH(QJsonValue, record);
    // unwrapped is static, so it runs without a server.
    QCOMPARE(PagamentoService::unwrapped(answer), record);
}

void TestPagamentoService::aPaymentTheServerDidNotTakeFails_data()
{
    QTest::addColumn<bool>("pix");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("message");
    // Even data with an APROVADO status does not rescue an answer whose success is false.
    const QByteArray onlyMessage =
        R"({"success":false,"message":"Saldo insuficiente","data":{"transacaoId":"t9","status":"APROVADO"}})";
    // With both texts present, processMessage is preferred over message.
    const QByteArray both = R"({"success":false,"processMessage":"Cartão recusado","message":"declined"})";
    // With no text at all, the service supplies its own fixed message.
    const QByteArray neither = R"({"success":false,"data":{"transacaoId":"t9"}})";
    for (const bool pix : {true, false}) {
        const char *name = pix ? "charge" : "manual registration";
        QTest::addRow("%s, message", name) << pix << onlyMessage << QStringLiteral("Saldo insuficiente");
        QTest::addRow("%s, processMessage first", name) << pix << both << QStringLiteral("Cartão recusado");
        QTest::addRow("%s, no text", name) << pix << neither
                                           << QStringLiteral("O pagamento não foi aceito pelo servidor.");
    }
}

void TestPagamentoService::aPaymentTheServerDidNotTakeFails()
{
    QFETCH(bool, pix);
    QFETCH(QByteArray, answer);
    QFETCH(QString, message);
    // The peer answers every request with HTTP 200 and the row's body, so only success decides the
    // failure.
    ScriptedHttpPeer peer([answer](const ScriptedHttpPeer::Request &) { return ScriptedHttpPeer::json(200, answer); });
    ApiFixture api(peer.baseUrl());
    PagamentoService pagamentos(api.http, api.config, api.outbox);
    const PagamentoRequest request{12, Money::fromCents(1000), pix ? QStringLiteral("PIX") : QStringLiteral("SALDO"),
                                   1, {}, {}};
    // The same three answers are checked against both the PIX charge and the manual registration.
    const auto outcome = TaskOutcomes::await(pix ? pagamentos.cobrar(request) : pagamentos.registrarManual(request, Outbox::newKey()));
    QVERIFY(!outcome.value);
    QCOMPARE(outcome.message(), message);
}

void TestPagamentoService::statusTable()
{
    QCOMPARE(StatusPagamento::label(QStringLiteral("TIMEOUT")), QStringLiteral("Tempo Esgotado"));
    QCOMPARE(StatusPagamento::hue(QStringLiteral("ESTORNADO")), QStringLiteral("orange"));
    // ERRO ends a wait, PROCESSANDO does not.
    QVERIFY(StatusPagamento::isTerminal(QStringLiteral("ERRO")));
    QVERIFY(!StatusPagamento::isTerminal(QStringLiteral("PROCESSANDO")));
    // An unknown status is neither terminal nor approved, and its label is the code itself.
    QVERIFY(!StatusPagamento::isTerminal(QStringLiteral("DESCONHECIDO")));
    QVERIFY(!StatusPagamento::isApproved(QStringLiteral("DESCONHECIDO")));
    QCOMPARE(StatusPagamento::label(QStringLiteral("DESCONHECIDO")), QStringLiteral("DESCONHECIDO"));
}

void TestPagamentoService::aTerminalStatusEndsTheWaitAtOnce()
{
    // Needs an unpaid order from the server; 0 would mean none is left.
    const int rol = unpaidOrder();
    QVERIFY(rol > 0);
    int pauses = 0;
    PagamentoService pagamentos = service(&pauses);
    PagamentoRequest cash{rol, Money::fromCents(100), QStringLiteral("DINHEIRO"),
                          1,   std::nullopt,          std::nullopt};
    const auto registered = TaskOutcomes::await(pagamentos.registrarManual(cash, Outbox::newKey()));
    QVERIFY2(registered.value, qPrintable(registered.message()));

    QList<PagamentoStatus> seen;
    // Cash is approved at once, so the first status read is terminal.
    const auto waited = TaskOutcomes::await(pagamentos.aguardarPagamento(
        registered.value->transacaoId, [&seen](const PagamentoStatus &status) { seen.append(status); }));
    QCOMPARE(waited.value->status, QStringLiteral("APROVADO"));
    // The observer sees that single status and the wait returns without any pause.
    QCOMPARE(seen.size(), 1);
    QCOMPARE(pauses, 0);
}

void TestPagamentoService::failedReadsEndInTheTimeOutRecord()
{
    int pauses = 0;
    // The pause returns at once, so the full wait runs without delay.
    PagamentoService pagamentos(m_api->http, m_api->config, m_api->outbox,
        [&pauses](std::chrono::milliseconds) -> QCoro::Task<> {
            ++pauses;
            co_return;
        },
        [] { return QDateTime(QDate(2026, 12, 16), QTime(13, 0), Qt::UTC); });
    int observed = 0;
    const auto waited = TaskOutcomes::await(pagamentos.aguardarPagamento(
        QStringLiteral("nao-existe"), [&observed](const PagamentoStatus &) { ++observed; }));
    QCOMPARE(observed, 0);
    // No status read of the unknown id succeeds, so the observer never runs and the default wait
    // goes through all 60 pauses.
    QCOMPARE(pauses, 60);
    QCOMPARE(waited.value->status, QStringLiteral("TIMEOUT"));
    QCOMPARE(waited.value->transacaoId, QStringLiteral("nao-existe"));
    QCOMPARE(waited.value->formaPagamento, QStringLiteral("DINHEIRO"));
    QCOMPARE(waited.value->valorPago, Money());
    // The fixed clock time, written in UTC with milliseconds and a trailing Z.
    QCOMPARE(waited.value->dtaTransacao, QStringLiteral("2026-12-16T13:00:00.000Z"));
    QCOMPARE(waited.value->mensagem.value_or(QString()),
             QStringLiteral("Tempo limite excedido aguardando pagamento"));
}

void TestPagamentoService::pendingChargeKeepsTheWaitGoingUntilCancelled()
{
    const int rol = unpaidOrder();
    QVERIFY(rol > 0);
    int pauses = 0;
    // The pause hook needs the service it belongs to, which exists only after construction, so the
    // pointer is filled in afterwards.
    PagamentoService *self = nullptr;
    // Reads come before pauses: read, pause 1, read, pause 2 (cancel here), and then no further
    // read.
    PagamentoService pagamentos = service(&pauses, [&self, &pauses] {
        // Cancelled during the second pause: no third read.
        if (pauses == 2)
            self->cancelarAguardaPagamento();
    });
    self = &pagamentos;
    const auto charge = TaskOutcomes::await(pagamentos.cobrar(
        {rol, Money::fromCents(500), QStringLiteral("PIX"), 1, std::nullopt, std::nullopt}));
    QVERIFY2(charge.value, qPrintable(charge.message()));
    QList<QString> seen;
    TaskOutcomes::await(pagamentos.aguardarPagamento(
        charge.value->transacaoId, [&seen](const PagamentoStatus &status) { seen.append(status.status); }));
    // The provider approves only after three seconds; these reads came before.
    QCOMPARE(seen, (QList<QString>{QStringLiteral("PENDENTE"), QStringLiteral("PENDENTE")}));
}

void TestPagamentoService::pixChargeIsApprovedByTheProvider()
{
    const int rol = unpaidOrder();
    QVERIFY(rol > 0);
    PagamentoService pagamentos(m_api->http, m_api->config, m_api->outbox);
    const auto charge = TaskOutcomes::await(pagamentos.cobrar(
        {rol, Money::fromCents(1250), QStringLiteral("PIX"), 1, std::nullopt, std::nullopt}));
    QVERIFY2(charge.value, qPrintable(charge.message()));
    QVERIFY(!charge.value->qrCode.value_or(QString()).isEmpty());
    QVERIFY(charge.value->qrCodeTexto.value_or(QString()).startsWith(QLatin1String("000201")));
    // Uses the service's own pause, up to 100 reads 100 ms apart, about ten seconds in all, which
    // outlasts the server's approval delay.
    const auto waited =
        TaskOutcomes::await(pagamentos.aguardarPagamento(charge.value->transacaoId, {}, 100, 100ms));
    QCOMPARE(waited.value->status, QStringLiteral("APROVADO"));
    QCOMPARE(waited.value->valorPago, Money::fromCents(1250));
}

void TestPagamentoService::manualPaymentRefundAndTotals()
{
    const int rol = unpaidOrder();
    QVERIFY(rol > 0);
    PagamentoService pagamentos = service();
    // The summary before paying; the pending amount must exceed the 100 cents paid below.
    const ResumoPagamentoPedido before = *TaskOutcomes::await(pagamentos.getPagamentosPedido(rol)).value;
    QVERIFY(before.valorPendente > Money::fromCents(100));
    // A card registration of 100 cents with a brand and a note attached.
    const auto paid = TaskOutcomes::await(
        pagamentos.registrarManual({rol, Money::fromCents(100), QStringLiteral("CREDITO"), 3,
                                    QStringLiteral("VISA"), QStringLiteral("Balcão")}, Outbox::newKey()));
    QVERIFY2(paid.value, qPrintable(paid.message()));
    const ResumoPagamentoPedido after = *TaskOutcomes::await(pagamentos.getPagamentosPedido(rol)).value;
    QCOMPARE(after.valorPago, before.valorPago + Money::fromCents(100));
    // Paying moves exactly 100 cents from pending to paid.
    QCOMPARE(after.valorPendente, before.valorPendente - Money::fromCents(100));

    const auto refunded = TaskOutcomes::await(pagamentos.estornar(paid.value->transacaoId));
    QVERIFY2(refunded.value, qPrintable(refunded.message()));
    QCOMPARE(TaskOutcomes::await(pagamentos.getStatus(paid.value->transacaoId)).value->status,
             QStringLiteral("ESTORNADO"));
    // After the refund, the pending amount is back to its value before the payment.
    QCOMPARE(TaskOutcomes::await(pagamentos.getPagamentosPedido(rol)).value->valorPendente,
             before.valorPendente);
    // The server's own reason reaches the caller unchanged.
    const auto refused = TaskOutcomes::await(pagamentos.estornar(QStringLiteral("nao-existe")));
    // Refunding an id the server does not know is an error whose text is not empty.
    QVERIFY(refused.error);
    QVERIFY(!refused.message().isEmpty());
}

void TestPagamentoService::transactionList()
{
    PagamentoService pagamentos = service();
    // Page 1 of 10 rows, newest transaction first, filtered to approved transactions.
    ListQuery query{1,
                    10,
                    {},
                    QStringLiteral("dtaTransacao desc"),
                    {{QStringLiteral("status"), QStringLiteral("APROVADO")}}};
    const auto page = TaskOutcomes::await(pagamentos.getAll(query));
    QVERIFY2(page.value, qPrintable(page.message()));
    QVERIFY(!page.value->items.isEmpty());
    for (const TransacaoPagamento &row : page.value->items)
        QCOMPARE(row.status, QStringLiteral("APROVADO"));
    // The cache key for transaction lists begins with this fixed name.
    QCOMPARE(PagamentoService::listKey(query).first().toString(), QStringLiteral("transacoes-pagamento"));

    // A failed list read has one message whatever the cause.
    ApiFixture signedOut(m_server->baseUrl());
    // This fixture never signs in, so the server turns the read down.
    PagamentoService anonymous(signedOut.http, signedOut.config, signedOut.outbox);
    // The fixed text replaces whatever the server answered.
    QCOMPARE(TaskOutcomes::await(anonymous.getAll(query)).message(),
             QStringLiteral("Falha ao carregar transações de pagamento"));
}

QTEST_GUILESS_MAIN(TestPagamentoService)
#include "tst_pagamentoservice.moc"
