// The dashboard summary over real sockets, on known orders and payments.
#include "ApiClient.h"
#include "OrderFixtures.h"
#include "TestServer.h"

#include <QTest>

using namespace OrderFixtures;

// Builds a known set of orders and payments on the demo tenant, then checks the dashboard summary
// figures for two months. It also checks that a malformed month is refused and that another tenant
// sees none of this data. init and cleanup give each test function a fresh TestServer, so every
// test starts from the same seed and clock. figuresOfKnownData moves that clock forward by 31 days
// to split its payments between November and December.
class TstServerDashboard : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_server = std::make_unique<TestServer>(); }
    void cleanup() { m_server.reset(); }

    void figuresOfKnownData();
    void badMonthsAndRights();

private:
    std::unique_ptr<TestServer> m_server;
};

void TstServerDashboard::figuresOfKnownData()
{
    // Every request below runs as the demo tenant's admin, so all orders and payments land in that
    // tenant.
    auto client = m_server->signedIn(TestServer::kDemo, QStringLiteral("admin"));
    QList<qint64> rols;
    // Eleven orders of one 40.0 line each, all created before the clock moves, so every one of
    // them belongs to November.
    for (int i = 0; i < 11; ++i)
        rols << create(*client, {{1, 40.0}});
    // Moving the first order to "S" takes it out of the in-progress count: of the eleven, 10 are
    // expected in pedidosEmAndamento.
    QCOMPARE(client
                 ->send(QStringLiteral("PATCH"), QStringLiteral("/api/Pedidos/v1/%1/status").arg(rols[0]),
                        QJsonDocument(QJsonObject{{"novoStatus", "S"}}).toJson())
                 .status,
             200);
    const QString manual = QStringLiteral("/api/Pagamentos/v1/registrar-manual");
    // Returns the transaction id only on 201 and an empty string otherwise, so the QVERIFY checks
    // below test that the payment succeeded.
    const auto pay = [&](qint64 rol, double valor, const QString &forma) -> QString {
        const ApiResult result = client->post(
            manual,
            QJsonObject{{"pedidoRol", rol}, {"valor", valor}, {"formaPagamento", forma}, {"parcelas", 1}});
        return result.status == 201 ? result.data()[QStringLiteral("transacaoId")].toString() : QString();
    };
    QVERIFY(!pay(rols[1], 20.0, QStringLiteral("DINHEIRO")).isEmpty());
    QVERIFY(!pay(rols[2], 10.0, QStringLiteral("SALDO")).isEmpty()); // spent credit: counted at its top-up
    // The refund endpoint is addressed by this id, so this debit of 5.0 must be stored before it
    // can be reversed.
    const QString refunded = pay(rols[3], 5.0, QStringLiteral("DEBITO"));
    QCOMPARE(client->post(QStringLiteral("/api/Pagamentos/v1/estornar/") + refunded, QJsonObject{}).status,
             200);
    // A PIX top-up of 30 for client 2 is what the SALDO payment's revenue is counted against.
    QCOMPARE(client
                 ->post(QStringLiteral("/api/Clientes/v1/2/adicionar-saldo"),
                        QJsonObject{{"valor", 30}, {"formaPagamento", "PIX"}})
                 .status,
             200);
    // A PIX charge, approved by the provider ten seconds later: in November,
    // even though nobody looks at it before December.
    QCOMPARE(client
                 ->post(QStringLiteral("/api/Pagamentos/v1/cobrar"), QJsonObject{{"pedidoRol", rols[4]},
                                                                                 {"valor", 15.0},
                                                                                 {"formaPagamento", "PIX"},
                                                                                 {"parcelas", 1}})
                 .status,
             201);
    // Thirty-one days moves the server clock from November into December, which becomes the
    // default month at the end of this test.
    m_server->clock().advance(31 * 24 * 3600);
    // A new admin session is taken after the jump, and the December payment below is made on it.
    client = m_server->signedIn(TestServer::kDemo, QStringLiteral("admin"));
    // The only payment made in December, so 12.5 is December's whole revenue.
    QVERIFY(!pay(rols[5], 12.5, QStringLiteral("CREDITO")).isEmpty());

    const ApiResult november = client->get(QStringLiteral("/api/Dashboard/v1/resumo?refMes=2023-11"));
    QCOMPARE(november.status, 200);
    const QJsonObject summary = november.data().toObject();
    QCOMPARE(summary[QStringLiteral("refMes")].toString(), QStringLiteral("2023-11"));
    QCOMPARE(summary[QStringLiteral("kpis")][QStringLiteral("pedidosEmAndamento")].toInt(), 10);
    // November revenue: 20 in cash, plus the 30 top-up, plus the 15 PIX charge, gives 65. The
    // SALDO payment and the refunded debit add nothing.
    QCOMPARE(summary[QStringLiteral("kpis")][QStringLiteral("faturamentoMensal")].toDouble(), 65.0);
    QCOMPARE(summary[QStringLiteral("kpis")][QStringLiteral("clientesAtivos")].toInt(), 23);
    const QJsonArray recent = summary[QStringLiteral("pedidosRecentes")].toArray();
    // Ten of the eleven orders, newest first. rols[10] comes first and rols[1] comes last, so the
    // oldest order, rols[0], falls off the list.
    QCOMPARE(recent.size(), 10);
    QCOMPARE(recent[0][QStringLiteral("rol")].toInteger(), rols[10]);
    QCOMPARE(recent[9][QStringLiteral("rol")].toInteger(), rols[1]);
    // The newest order was never moved, so it still shows its initial situation and its single
    // 40.0 line.
    QCOMPARE(recent[0][QStringLiteral("desFlgSituacaoPedido")].toString(), QStringLiteral("Estoque"));
    QCOMPARE(recent[0][QStringLiteral("valorTotal")].toDouble(), 40.0);

    // Without refMes the server takes the current month from its clock, which is now December.
    const QJsonObject december = client->get(QStringLiteral("/api/Dashboard/v1/resumo")).data().toObject();
    QCOMPARE(december[QStringLiteral("refMes")].toString(), QStringLiteral("2023-12"));
    QCOMPARE(december[QStringLiteral("kpis")][QStringLiteral("faturamentoMensal")].toDouble(), 12.5);
}

void TstServerDashboard::badMonthsAndRights()
{
    auto admin = m_server->signedIn(TestServer::kDemo, QStringLiteral("admin"));
    // Month 13 and a word instead of digits are both rejected with 400 before any figures are
    // computed.
    QCOMPARE(admin->get(QStringLiteral("/api/Dashboard/v1/resumo?refMes=2023-13")).status, 400);
    QCOMPARE(admin->get(QStringLiteral("/api/Dashboard/v1/resumo?refMes=nov")).status, 400);
    // An admin of another tenant asks for the same month and must see none of the demo tenant's
    // clients or orders.
    auto other = m_server->signedIn(TestServer::kOther, QStringLiteral("admin"));
    const QJsonObject empty =
        other->get(QStringLiteral("/api/Dashboard/v1/resumo?refMes=2023-11")).data().toObject();
    QCOMPARE(empty[QStringLiteral("kpis")][QStringLiteral("clientesAtivos")].toInt(), 0);
    QCOMPARE(empty[QStringLiteral("pedidosRecentes")].toArray().size(), 0);
}

QTEST_GUILESS_MAIN(TstServerDashboard)
#include "tst_server_dashboard.moc"
