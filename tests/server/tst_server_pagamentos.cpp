// Payments over real sockets: PIX charges and the simulated provider, manual
// and credit payments, refunds, the order's payment situation and the list.
#include "ApiClient.h"
#include "OrderFixtures.h"
#include "TestServer.h"

#include <QTest>
#include <mutex>
#include <thread>
#include <vector>

using namespace OrderFixtures;

namespace {
// The customer 1 of the demo company starts with R$ 50,00 of credit.
constexpr double kOpeningCredit = 50.0;

// Builds a one-installment payment body. Keys in extra replace the defaults, because
// QJsonObject::insert overwrites an existing key: with {{"parcelas", 3}} the body carries 3.
QJsonObject payment(qint64 rol, double valor, const QString &forma, const QJsonObject &extra = {})
{
    QJsonObject body{{"pedidoRol", rol}, {"valor", valor}, {"formaPagamento", forma}, {"parcelas", 1}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        body.insert(it.key(), it.value());
    return body;
}

// The fields of an EMV merchant-presented payload, by id; nested templates
// stay as their text.
QHash<QString, QString> emvFields(const QString &payload)
{
    // Splits the payload into id, two-digit length and value. For "5303986" the id is "53", the
    // length 3 and the value "986", and reading goes on 7 characters later. Fewer than four
    // trailing characters are dropped.
    QHash<QString, QString> fields;
    qsizetype at = 0;
    while (at + 4 <= payload.size()) {
        const QString id = payload.mid(at, 2);
        // A length that is not a number reads as 0, so only the id and length are skipped.
        const int length = payload.mid(at + 2, 2).toInt();
        fields.insert(id, payload.mid(at + 4, length));
        at += 4 + length;
    }
    return fields;
}

// CRC over the bytes, most significant bit first, starting at 0xFFFF with polynomial 0x1021 and no
// final XOR.
quint16 crcCcittFalse(const QByteArray &bytes)
{
    quint16 crc = 0xFFFF;
    for (const char byte : bytes) {
        // Each byte enters the top half of the register before its eight shifts.
        crc ^= static_cast<quint16>(static_cast<quint8>(byte) << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? static_cast<quint16>((crc << 1) ^ 0x1021) : static_cast<quint16>(crc << 1);
    }
    return crc;
}
} // namespace

class TstServerPagamentos : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around every test function and every data row, so each row
    // starts on a new server with the opening credit again.
    void init() { m_server = std::make_unique<TestServer>(); }
    void cleanup() { m_server.reset(); }

    void pixChargeIsApprovedBySimulatedProvider();
    void newPixChargeReplacesTheOpenOne();
    void creditPayments_data();
    void creditPayments();
    void situationFollowsPaymentsAndRefunds();
    void invalidPaymentsAreRefused_data();
    void invalidPaymentsAreRefused();
    void overpaymentIsRefusedNamingWhatIsOwed();
    void refundsMoveCreditBack();
    void createsSentAgainWithTheirKeyAreDoneOnce();
    void paymentsTogetherNeverFailNorOverpay();
    void transactionListFiltersSearchesAndSorts_data();
    void transactionListFiltersSearchesAndSorts();

private:
    // Reads one transaction by id. Its "status" field is what the tests follow as the provider's
    // clock moves.
    ApiResult status(ApiClient &client, const QString &id)
    {
        return client.get(QStringLiteral("/api/Pagamentos/v1/status/") + id);
    }
    // Reads the credit balance of kCustomer, the customer whose credit the SALDO payments below
    // draw on.
    double credit(ApiClient &client)
    {
        return client.get(QStringLiteral("/api/Clientes/v1/%1").arg(kCustomer))
            .first()[QStringLiteral("creditos")]
            .toDouble();
    }
    std::unique_ptr<TestServer> m_server;
};

void TstServerPagamentos::pixChargeIsApprovedBySimulatedProvider()
{
    auto client = m_server->signedIn(TestServer::kDemo, QStringLiteral("balcao"));
    // The two lines add up to 50.5, the amount charged next, so this one charge settles the order.
    const qint64 rol = create(*client, {{1, 30.0}, {2, 20.5}});
    const ApiResult charge =
        client->post(QStringLiteral("/api/Pagamentos/v1/cobrar"), payment(rol, 50.5, QStringLiteral("PIX")));
    QCOMPARE(charge.status, 201);
    const QJsonObject answer = charge.data().toObject();
    QCOMPARE(answer[QStringLiteral("status")].toString(), QStringLiteral("PENDENTE"));
    const QString id = answer[QStringLiteral("transacaoId")].toString();

    const QString picture = answer[QStringLiteral("qrCode")].toString();
    QVERIFY(picture.startsWith(QStringLiteral("data:image/png;base64,")));
    // The QR picture is a data URL. The part after the comma is base64, and it must decode to a
    // PNG, which is checked by its eight-byte signature.
    const QByteArray png = QByteArray::fromBase64(picture.section(u',', 1).toLatin1());
    QVERIFY(png.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8)));

    const QString text = answer[QStringLiteral("qrCodeTexto")].toString();
    const QHash<QString, QString> fields = emvFields(text);
    QCOMPARE(fields.value(QStringLiteral("00")), QStringLiteral("01"));
    QVERIFY(fields.value(QStringLiteral("26")).startsWith(QStringLiteral("0014br.gov.bcb.pix01")));
    QCOMPARE(fields.value(QStringLiteral("53")), QStringLiteral("986"));
    // The charged 50.5 appears with exactly two decimals.
    QCOMPARE(fields.value(QStringLiteral("54")), QStringLiteral("50.50"));
    QCOMPARE(fields.value(QStringLiteral("58")), QStringLiteral("BR"));
    QCOMPARE(fields.value(QStringLiteral("59")), QStringLiteral("SPINWELL LAVANDERIA DEMON"));
    QCOMPARE(fields.value(QStringLiteral("60")), QStringLiteral("SAO PAULO"));
    // The last field is the checksum. It is read as hex and must equal the CRC of everything
    // before its four digits, including its own id and length.
    QVERIFY(text.endsWith(fields.value(QStringLiteral("63"))));
    QCOMPARE(fields.value(QStringLiteral("63")).toUShort(nullptr, 16),
             crcCcittFalse(text.chopped(4).toLatin1()));

    // The provider approves ten seconds after the charge.
    m_server->clock().advance(9);
    // At nine seconds, both the charge and the order's situation ("P") are unchanged.
    QCOMPARE(status(*client, id).data()[QStringLiteral("status")].toString(), QStringLiteral("PENDENTE"));
    QCOMPARE(read(*client, rol)[QStringLiteral("flgSituacaoPagamento")].toString(), QStringLiteral("P"));
    m_server->clock().advance(1);
    const QJsonObject approved = status(*client, id).data().toObject();
    QCOMPARE(approved[QStringLiteral("status")].toString(), QStringLiteral("APROVADO"));
    QVERIFY(!approved[QStringLiteral("dtaConfirmacao")].toString().isEmpty());
    QCOMPARE(approved[QStringLiteral("valorPago")].toDouble(), 50.5);
    // Approval moves the order from "P" to "C" with nothing left pending.
    QCOMPARE(read(*client, rol)[QStringLiteral("flgSituacaoPagamento")].toString(), QStringLiteral("C"));
    QCOMPARE(client->get(QStringLiteral("/api/Pagamentos/v1/pedido/%1").arg(rol))
                 .data()[QStringLiteral("valorPendente")]
                 .toDouble(),
             0.0);
    // A paid order takes no further charge and keeps its money: no delete.
    QCOMPARE(client->post(QStringLiteral("/api/Pagamentos/v1/cobrar"), payment(rol, 1, QStringLiteral("PIX")))
                 .status,
             409);
    auto admin = m_server->signedIn(TestServer::kDemo, QStringLiteral("admin"));
    QCOMPARE(admin->del(QStringLiteral("/api/Pedidos/v1/%1").arg(rol)).status, 409);
}

void TstServerPagamentos::newPixChargeReplacesTheOpenOne()
{
    auto client = m_server->signedIn(TestServer::kDemo, QStringLiteral("balcao"));
    const qint64 rol = create(*client, {{1, 40.0}});
    const QString first =
        client->post(QStringLiteral("/api/Pagamentos/v1/cobrar"), payment(rol, 40, QStringLiteral("PIX")))
            .data()[QStringLiteral("transacaoId")]
            .toString();
    const QString second =
        client->post(QStringLiteral("/api/Pagamentos/v1/cobrar"), payment(rol, 40, QStringLiteral("PIX")))
            .data()[QStringLiteral("transacaoId")]
            .toString();
    // Posting a second charge cancels the first at once, before any time passes.
    QCOMPARE(status(*client, first).data()[QStringLiteral("status")].toString(), QStringLiteral("CANCELADO"));
    // After 60 seconds the cancelled charge is never approved: only the second counts, so 40 is
    // paid, not 80.
    m_server->clock().advance(60);
    QCOMPARE(status(*client, first).data()[QStringLiteral("status")].toString(), QStringLiteral("CANCELADO"));
    QCOMPARE(status(*client, second).data()[QStringLiteral("status")].toString(), QStringLiteral("APROVADO"));
    QCOMPARE(client->get(QStringLiteral("/api/Pagamentos/v1/pedido/%1").arg(rol))
                 .data()[QStringLiteral("valorPago")]
                 .toDouble(),
             40.0);
}

// Each row pays twice with credit on an order of 80, starting from 50 of credit.
void TstServerPagamentos::creditPayments_data()
{
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("second");
    QTest::addColumn<int>("secondStatus");
    QTest::addColumn<double>("creditLeft");
    QTest::newRow("two within the credit") << 30.0 << 20.0 << 201 << 0.0;
    // 30 leaves 20 of credit, so the second 30 is refused with 409 and the credit stays at 20.
    QTest::newRow("second beyond the credit") << 30.0 << 30.0 << 409 << 20.0;
    // 75 exceeds both the 40 of credit left and the 70 still pending. The 400 shows that the
    // pending-amount refusal is the one returned.
    QTest::newRow("second beyond what is pending") << 10.0 << 75.0 << 400 << 40.0;
}

void TstServerPagamentos::creditPayments()
{
    QFETCH(double, first);
    QFETCH(double, second);
    QFETCH(int, secondStatus);
    QFETCH(double, creditLeft);
    auto client = m_server->signedIn(TestServer::kDemo, QStringLiteral("balcao"));
    QCOMPARE(credit(*client), kOpeningCredit);
    const qint64 rol = create(*client, {{1, 80.0}});
    const QString path = QStringLiteral("/api/Pagamentos/v1/registrar-manual");
    QCOMPARE(client->post(path, payment(rol, first, QStringLiteral("SALDO"))).status, 201);
    const ApiResult result = client->post(path, payment(rol, second, QStringLiteral("SALDO")));
    QCOMPARE(result.status, secondStatus);
    QCOMPARE(credit(*client), creditLeft);
    // Only credit was used, so the amount paid equals the credit that left: 50 − 20 = 30 in the
    // second row.
    const double paid = kOpeningCredit - creditLeft;
    QCOMPARE(client->get(QStringLiteral("/api/Pagamentos/v1/pedido/%1").arg(rol))
                 .data()[QStringLiteral("valorPago")]
                 .toDouble(),
             paid);
}

// A clerk's send whose answer was lost goes again with the same key: the
// server answers it as the first time instead of making a second order or
// taking the money twice.
void TstServerPagamentos::createsSentAgainWithTheirKeyAreDoneOnce()
{
    auto client = m_server->signedIn(TestServer::kDemo, QStringLiteral("balcao"));
    // The same key on a second create returns the first order's number, not a new order.
    client->setHeader(QStringLiteral("Idempotency-Key"), QStringLiteral("pedido-0001-aaaa"));
    const qint64 rol = create(*client, {{1, 60.0}});
    QCOMPARE(create(*client, {{1, 60.0}}), rol);
    client->setHeader(QStringLiteral("Idempotency-Key"), QString());
    QCOMPARE(create(*client, {{1, 5.0}}), rol + 1); // numbers stay consecutive: nothing was made in between

    const QString manual = QStringLiteral("/api/Pagamentos/v1/registrar-manual");
    client->setHeader(QStringLiteral("Idempotency-Key"), QStringLiteral("pagamento-0001-bbbb"));
    const ApiResult first = client->post(manual, payment(rol, 40, QStringLiteral("DINHEIRO")));
    const ApiResult again = client->post(manual, payment(rol, 40, QStringLiteral("DINHEIRO")));
    QCOMPARE(first.status, 201);
    QCOMPARE(again.status, 201);
    // The repeated send returns the first payment itself, with the same transaction id.
    QCOMPARE(again.data()[QStringLiteral("transacaoId")], first.data()[QStringLiteral("transacaoId")]);
    // Another key is another payment.
    client->setHeader(QStringLiteral("Idempotency-Key"), QStringLiteral("pagamento-0002-cccc"));
    QCOMPARE(client->post(manual, payment(rol, 10, QStringLiteral("DINHEIRO"))).status, 201);
    QCOMPARE(client->get(QStringLiteral("/api/Pagamentos/v1/pedido/%1").arg(rol))
                 .data()[QStringLiteral("valorPago")]
                 .toDouble(),
             50.0);

    // After 50 of 60 is paid, 10 is exactly what is pending, so this 400 comes only from the
    // one-character key.
    client->setHeader(QStringLiteral("Idempotency-Key"), QStringLiteral("x"));
    QCOMPARE(client->post(manual, payment(rol, 10, QStringLiteral("DINHEIRO"))).status, 400);
}

void TstServerPagamentos::situationFollowsPaymentsAndRefunds()
{
    auto client = m_server->signedIn(TestServer::kDemo, QStringLiteral("balcao"));
    const qint64 rol = create(*client, {{1, 100.0}});
    const QString manual = QStringLiteral("/api/Pagamentos/v1/registrar-manual");
    // Re-reads the order each time, so each check sees the situation after the last payment or
    // refund.
    const auto situation = [&] {
        return read(*client, rol)[QStringLiteral("flgSituacaoPagamento")].toString();
    };

    const QString cash =
        client->post(manual, payment(rol, 40, QStringLiteral("DINHEIRO"), {{"observacao", "troco ok"}}))
            .data()[QStringLiteral("transacaoId")]
            .toString();
    // 40 of 100 makes the situation "I". The card's 60 below completes it to "C".
    QCOMPARE(situation(), QStringLiteral("I"));
    const ApiResult card = client->post(
        manual, payment(rol, 60, QStringLiteral("CREDITO"), {{"parcelas", 3}, {"bandeira", "VISA"}}));
    QCOMPARE(card.status, 201);
    QCOMPARE(situation(), QStringLiteral("C"));
    const QJsonObject totals =
        client->get(QStringLiteral("/api/Pagamentos/v1/pedido/%1").arg(rol)).data().toObject();
    QCOMPARE(totals[QStringLiteral("valorTotal")].toDouble(), 100.0);
    QCOMPARE(totals[QStringLiteral("valorPago")].toDouble(), 100.0);

    const QString refund = QStringLiteral("/api/Pagamentos/v1/estornar/") +
                           card.data()[QStringLiteral("transacaoId")].toString();
    const ApiResult refunded = client->post(refund, QJsonObject{});
    QCOMPARE(refunded.status, 200);
    QCOMPARE(refunded.data()[QStringLiteral("status")].toString(), QStringLiteral("ESTORNADO"));
    QCOMPARE(situation(), QStringLiteral("I"));
    // A refunded transaction cannot be refunded again.
    QCOMPARE(client->post(refund, QJsonObject{}).status, 409);
    QCOMPARE(client->post(QStringLiteral("/api/Pagamentos/v1/estornar/") + cash, QJsonObject{}).status, 200);
    // With both payments refunded, the order is back to "P" with the whole 100 pending.
    QCOMPARE(situation(), QStringLiteral("P"));
    const QJsonObject after =
        client->get(QStringLiteral("/api/Pagamentos/v1/pedido/%1").arg(rol)).data().toObject();
    QCOMPARE(after[QStringLiteral("valorPago")].toDouble(), 0.0);
    QCOMPARE(after[QStringLiteral("valorPendente")].toDouble(), 100.0);

    QStringList changes;
    // The history is read in reverse by prepending, so the list ends up oldest first: the initial
    // P, then one entry per change.
    for (const QJsonValue &change :
         client
             ->get(QStringLiteral("/api/Pedidos/v1/obterHistoricoPedido/%1?tipoAlteracao=STATUS_PAGAMENTO")
                       .arg(rol))
             .data()
             .toArray())
        changes.prepend(change[QStringLiteral("valorNovo")].toString());
    QCOMPARE(changes, (QStringList{"P", "I", "C", "I", "P"}));
}

void TstServerPagamentos::invalidPaymentsAreRefused_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonObject>("changes");
    QTest::addColumn<int>("status");
    // Each row changes a cash payment of 5 on an order of 10. "zero" sends 0, and the two "above"
    // rows send 10.01 and 11 against the 10 pending.
    const QString manual = QStringLiteral("registrar-manual");
    QTest::newRow("zero") << manual << QJsonObject{{"valor", 0}} << 400;
    QTest::newRow("unknown method") << manual << QJsonObject{{"formaPagamento", "CHEQUE"}} << 400;
    QTest::newRow("installments on debit")
        << manual << QJsonObject{{"formaPagamento", "DEBITO"}, {"parcelas", 2}} << 400;
    QTest::newRow("thirteen installments")
        << manual << QJsonObject{{"formaPagamento", "CREDITO"}, {"parcelas", 13}} << 400;
    QTest::newRow("brand on cash") << manual << QJsonObject{{"bandeira", "VISA"}} << 400;
    QTest::newRow("above what is pending") << manual << QJsonObject{{"valor", 10.01}} << 400;
    QTest::newRow("unknown order") << manual << QJsonObject{{"pedidoRol", 999}} << 404;
    // A cash payment sent to the PIX charge endpoint is refused.
    QTest::newRow("cash charged as PIX") << QStringLiteral("cobrar") << QJsonObject{} << 400;
    QTest::newRow("PIX above what is pending")
        << QStringLiteral("cobrar") << QJsonObject{{"formaPagamento", "PIX"}, {"valor", 11}} << 400;
}

void TstServerPagamentos::invalidPaymentsAreRefused()
{
    QFETCH(QString, path);
    QFETCH(QJsonObject, changes);
    QFETCH(int, status);
    auto client = m_server->signedIn(TestServer::kDemo, QStringLiteral("balcao"));
    const qint64 rol = create(*client, {{1, 10.0}});
    QJsonObject body = payment(rol, 5, QStringLiteral("DINHEIRO"));
    for (auto it = changes.begin(); it != changes.end(); ++it)
        body.insert(it.key(), it.value());
    QCOMPARE(client->post(QStringLiteral("/api/Pagamentos/v1/") + path, body).status, status);
    // A refused payment leaves nothing behind: the order is still "P".
    QCOMPARE(read(*client, rol)[QStringLiteral("flgSituacaoPagamento")].toString(), QStringLiteral("P"));
}

void TstServerPagamentos::overpaymentIsRefusedNamingWhatIsOwed()
{
    auto client = m_server->signedIn(TestServer::kDemo, QStringLiteral("balcao"));
    const qint64 rol = create(*client, {{1, 1500.0}});
    const QString manual = QStringLiteral("/api/Pagamentos/v1/registrar-manual");
    QCOMPARE(client->post(manual, payment(rol, 250, QStringLiteral("DINHEIRO"))).status, 201);
    // 1500 − 250 leaves 1250 pending, so 1250.01 is one cent too much. The message gives both
    // amounts with dot thousands and comma decimals.
    const ApiResult refused = client->post(manual, payment(rol, 1250.01, QStringLiteral("PIX")));
    QCOMPARE(refused.status, 400);
    QCOMPARE(refused.message(),
             QStringLiteral("O valor informado (R$ 1.250,01) é maior que o que falta pagar no pedido %1 (R$ 1.250,00).")
                 .arg(rol));
    QCOMPARE(client->get(QStringLiteral("/api/Pagamentos/v1/pedido/%1").arg(rol))
                 .data()[QStringLiteral("valorPago")]
                 .toDouble(),
             250.0);
}

void TstServerPagamentos::refundsMoveCreditBack()
{
    auto client = m_server->signedIn(TestServer::kDemo, QStringLiteral("balcao"));
    const QString topUpPath = QStringLiteral("/api/Clientes/v1/%1/adicionar-saldo").arg(kCustomer);
    // A top-up of 30 raises the credit from 50 to 80 without any order.
    const QString topUp = client->post(topUpPath, QJsonObject{{"valor", 30}, {"formaPagamento", "PIX"}})
                              .data()[QStringLiteral("transacaoId")]
                              .toString();
    QCOMPARE(credit(*client), 80.0);
    const qint64 rol = create(*client, {{1, 70.0}});
    const QString spent = client
                              ->post(QStringLiteral("/api/Pagamentos/v1/registrar-manual"),
                                     payment(rol, 70, QStringLiteral("SALDO")))
                              .data()[QStringLiteral("transacaoId")]
                              .toString();
    // 80 − 70 leaves 10, less than the 30 the top-up added, so refunding the top-up is refused.
    QCOMPARE(credit(*client), 10.0);
    // The top-up's credit is spent: it cannot leave.
    QCOMPARE(client->post(QStringLiteral("/api/Pagamentos/v1/estornar/") + topUp, QJsonObject{}).status, 409);
    QCOMPARE(client->post(QStringLiteral("/api/Pagamentos/v1/estornar/") + spent, QJsonObject{}).status, 200);
    // Refunding the credit payment returns its 70 (10 + 70 = 80). After that the top-up can leave,
    // bringing the credit to 50.
    QCOMPARE(credit(*client), 80.0);
    QCOMPARE(client->post(QStringLiteral("/api/Pagamentos/v1/estornar/") + topUp, QJsonObject{}).status, 200);
    QCOMPARE(credit(*client), 50.0);
    QCOMPARE(status(*client, topUp).data()[QStringLiteral("status")].toString(), QStringLiteral("ESTORNADO"));
}

void TstServerPagamentos::transactionListFiltersSearchesAndSorts_data()
{
    // The fixture in the test below makes four transactions: a 30 PIX top-up, then 20 cash, 12.5
    // debit (refunded) and 7.5 credit on one order of 100, in that order.
    QTest::addColumn<QueryParams>("params");
    QTest::addColumn<QList<double>>("amounts");
    QTest::newRow("newest first") << QueryParams{} << QList<double>{7.5, 12.5, 20.0, 30.0};
    // Only the top-up is PIX.
    QTest::newRow("top-ups have no order") << QueryParams{{"formaPagamento", "PIX"}} << QList<double>{30.0};
    QTest::newRow("by status") << QueryParams{{"status", "ESTORNADO"}} << QList<double>{12.5};
    // The search takes a comma decimal, so "7,50" matches only the 7.5 payment.
    QTest::newRow("search amount with comma") << QueryParams{{"defFilter", "7,50"}} << QList<double>{7.5};
    // The search "1" matches the three payments on the order but not the top-up.
    QTest::newRow("search ROL") << QueryParams{{"defFilter", "1"}} << QList<double>{7.5, 12.5, 20.0};
    QTest::newRow("sort by amount") << QueryParams{{"newOrderBy", "valorPago desc"}}
                                    << QList<double>{30.0, 20.0, 12.5, 7.5};
}

void TstServerPagamentos::transactionListFiltersSearchesAndSorts()
{
    QFETCH(QueryParams, params);
    QFETCH(QList<double>, amounts);
    auto client = m_server->signedIn(TestServer::kDemo, QStringLiteral("balcao"));
    QCOMPARE(client
                 ->post(QStringLiteral("/api/Clientes/v1/%1/adicionar-saldo").arg(kCustomer),
                        QJsonObject{{"valor", 30}, {"formaPagamento", "PIX"}})
                 .status,
             200);
    const qint64 rol = create(*client, {{1, 100.0}});
    const QString manual = QStringLiteral("/api/Pagamentos/v1/registrar-manual");
    // A second between transactions gives each one its own time, so the newest-first order is
    // fixed.
    m_server->clock().advance(1);
    QCOMPARE(client->post(manual, payment(rol, 20, QStringLiteral("DINHEIRO"))).status, 201);
    m_server->clock().advance(1);
    const QString refunded =
        client->post(manual, payment(rol, 12.5, QStringLiteral("DEBITO"), {{"observacao", "errado"}}))
            .data()[QStringLiteral("transacaoId")]
            .toString();
    QCOMPARE(client->post(QStringLiteral("/api/Pagamentos/v1/estornar/") + refunded, QJsonObject{}).status,
             200);
    m_server->clock().advance(1);
    QCOMPARE(client->post(manual, payment(rol, 7.5, QStringLiteral("SALDO"))).status, 201);

    const ApiResult result = client->get(withQuery(QStringLiteral("/api/Pagamentos/v1"), params));
    QCOMPARE(result.status, 200);
    QList<double> got;
    for (const QJsonValue &row : result.data().toArray()) {
        got << row[QStringLiteral("valorPago")].toDouble();
        // The refunded row is also checked for its display texts and for the note stored in its
        // JSON metadata.
        if (row[QStringLiteral("id")].toString() == refunded) {
            QCOMPARE(row[QStringLiteral("desStatus")].toString(), QStringLiteral("Estornado"));
            QCOMPARE(row[QStringLiteral("desFormaPagamento")].toString(), QStringLiteral("Cartão de Débito"));
            QCOMPARE(QJsonDocument::fromJson(row[QStringLiteral("metadados")].toString().toUtf8())
                         .object()[QStringLiteral("observacao")]
                         .toString(),
                     QStringLiteral("errado"));
        }
        // The PIX row is the top-up, which belongs to no order, so its rol is null.
        if (row[QStringLiteral("formaPagamento")].toString() == u"PIX")
            QVERIFY(row[QStringLiteral("rol")].isNull());
    }
    QCOMPARE(got, amounts);

    auto oficina = m_server->signedIn(TestServer::kDemo, QStringLiteral("oficina"));
    // A user signed in as "oficina" may not list transactions.
    QCOMPARE(oficina->get(QStringLiteral("/api/Pagamentos/v1")).status, 403);
}

// Clerks create orders and take cash at the same time, each on an order of
// their own and all on one shared order: payments on different orders do not
// get in each other's way, and those on the shared one take it exactly to
// its total, the rest refused as a clerk's would be.
void TstServerPagamentos::paymentsTogetherNeverFailNorOverpay()
{
    // 6 clients × 12 rounds make 72 attempts on the shared order, but its 100 of total admits only
    // ten payments of 10. Each own order totals 120, the 12 payments of 10 its client makes.
    constexpr int kClients = 6;
    constexpr int kRounds = 12;
    constexpr double kSharedTotal = 100.0;
    const QString manual = QStringLiteral("/api/Pagamentos/v1/registrar-manual");
    auto admin = m_server->signedIn(TestServer::kDemo, QStringLiteral("admin"));
    const qint64 shared = create(*admin, {{1, kSharedTotal}});
    QList<qint64> own;
    for (int i = 0; i < kClients; ++i)
        own << create(*admin, {{1, 10.0 * kRounds}});

    std::mutex mutex;
    int sharedPayments = 0;
    QStringList failures;
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i) {
        // i is captured by value, so each thread keeps its own order from own.
        clients.emplace_back([&, i] {
            auto client = m_server->signedIn(TestServer::kDemo, QStringLiteral("balcao"));
            for (int n = 0; n < kRounds; ++n) {
                const ApiResult created = client->post(QStringLiteral("/api/Pedidos/v1"), body({{1 + n, 10.0}}));
                const ApiResult mine = client->post(manual, payment(own[i], 10, QStringLiteral("DINHEIRO")));
                const ApiResult ours = client->post(manual, payment(shared, 10, QStringLiteral("DINHEIRO")));
                // The lock is taken only after the three requests, so they still run concurrently.
                // Only the tally and the failures list are guarded.
                std::lock_guard guard(mutex);
                if (created.status != 201 || mine.status != 201)
                    failures << QStringLiteral("%1 %2 %3").arg(created.status).arg(mine.status).arg(mine.message());
                // Every payment is 10 and the total is 100, so what is pending on the shared order
                // is always a multiple of 10. A refusal there can only meet a fully paid order,
                // and the test accepts only 409 for it.
                if (ours.status == 201)
                    ++sharedPayments;
                else if (ours.status != 409)
                    failures << QStringLiteral("%1 %2").arg(ours.status).arg(ours.message());
            }
        });
    }
    for (std::thread &client : clients)
        client.join();

    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
    const auto paid = [&](qint64 rol) {
        return admin->get(QStringLiteral("/api/Pagamentos/v1/pedido/%1").arg(rol))
            .data()[QStringLiteral("valorPago")]
            .toDouble();
    };
    // 100 / 10: exactly ten payments on the shared order succeed, no more and no fewer.
    QCOMPARE(sharedPayments, 10);
    QCOMPARE(paid(shared), kSharedTotal);
    QCOMPARE(read(*admin, shared)[QStringLiteral("flgSituacaoPagamento")].toString(), QStringLiteral("C"));
    for (const qint64 rol : own)
        QCOMPARE(paid(rol), 10.0 * kRounds);
}

QTEST_GUILESS_MAIN(TstServerPagamentos)
#include "tst_server_pagamentos.moc"
