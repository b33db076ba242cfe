// The demo orders: every state the screens show, seeded once.
#include "ApiClient.h"
#include "TestServer.h"
#include "demo/DemoOrderSeeder.h"
#include "platform/Database.h"
#include "platform/Sql.h"

#include <QSet>
#include <QTest>

// Seeds the demo orders straight into the database and checks that together they reach every
// order, payment, stage and transaction state. It also checks that credits stay non-negative and
// order totals match their lines. One server serves the whole test case, so the seeding is done
// once. values() runs SQL on a leased connection. The last step reads every seeded order back
// through the HTTP API.
class TstServerDemo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_server = std::make_unique<TestServer>(); }
    void cleanupTestCase() { m_server.reset(); }

    void demoOrdersCoverEveryState();

private:
    // Collects the first column of every row as a string. A COUNT query therefore comes back as a
    // one-element set such as {"2"}.
    QSet<QString> values(const QString &statement)
    {
        // The lease lasts until this function returns, which covers the whole iteration over the
        // query.
        auto lease = m_server->database().lease();
        QSqlQuery query = Sql::exec(lease.db(), statement);
        QSet<QString> found;
        while (query.next())
            found.insert(query.value(0).toString());
        return found;
    }
    std::unique_ptr<TestServer> m_server;
};

void TstServerDemo::demoOrdersCoverEveryState()
{
    {
        // Scoped so that this lease ends before values() leases the database again.
        auto lease = m_server->database().lease();
        // The first seed reports true and a second run on the same database reports false.
        QVERIFY(DemoOrderSeeder(lease.db(), m_server->clock()).seed());
        QVERIFY(!DemoOrderSeeder(lease.db(), m_server->clock()).seed());
    }
    QCOMPARE(values(QStringLiteral("SELECT DISTINCT flg_situacao_pedido FROM pedidos")),
             (QSet<QString>{"E", "S", "C"}));
    QCOMPARE(values(QStringLiteral("SELECT DISTINCT flg_situacao_pagamento FROM pedidos")),
             (QSet<QString>{"P", "I", "C"}));
    QCOMPARE(values(QStringLiteral("SELECT DISTINCT flg_etapa FROM pedido_itens")),
             (QSet<QString>{"R", "L", "S", "A", "P"}));
    QCOMPARE(values(QStringLiteral(
                 "SELECT DISTINCT forma_pagamento FROM transacoes_pagamento WHERE rol IS NOT NULL")),
             (QSet<QString>{"CREDITO", "DEBITO", "PIX", "DINHEIRO", "SALDO"}));
    QCOMPARE(values(QStringLiteral("SELECT DISTINCT status FROM transacoes_pagamento")),
             (QSet<QString>{"APROVADO", "ESTORNADO", "PENDENTE"}));
    // Exactly two transactions are tied to no order.
    QCOMPARE(values(QStringLiteral("SELECT COUNT(*) FROM transacoes_pagamento WHERE rol IS NULL")),
             QSet<QString>{"2"});
    // The orders' created_at values fall in two distinct year-months, from the first seven
    // characters of the timestamp.
    QCOMPARE(values(QStringLiteral("SELECT DISTINCT substr(created_at, 1, 7) FROM pedidos")).size(), 2);
    // No credit went below zero, and the order totals are their lines.
    QCOMPARE(values(QStringLiteral("SELECT COUNT(*) FROM clientes WHERE creditos < 0")), QSet<QString>{"0"});
    // An order with no items has a NULL sum. Its <> comparison is then not true, so such an order
    // would not be counted here.
    QCOMPARE(
        values(QStringLiteral("SELECT COUNT(*) FROM pedidos p WHERE valor_total <> (SELECT SUM(preco) FROM "
                              "pedido_itens i WHERE i.id_pedido = p.id_pedido)")),
        QSet<QString>{"0"});

    // The seeded orders read back through the server like any other.
    auto client = m_server->signedIn(TestServer::kDemo, QStringLiteral("admin"));
    // One page of up to 100 orders; the loop below checks only the orders on that page.
    const ApiResult list = client->get(QStringLiteral("/api/Pedidos/v1?itemsPerPage=100"));
    QCOMPARE(list.status, 200);
    for (const QJsonValue &row : list.data().toArray()) {
        const qint64 rol = row[QStringLiteral("rol")].toInteger();
        QCOMPARE(client->get(QStringLiteral("/api/Pedidos/v1/%1").arg(rol)).status, 200);
        // Every listed order must have at least one timeline entry.
        QVERIFY(!client->get(QStringLiteral("/api/Pedidos/v1/obterTimelineResumida/%1").arg(rol))
                     .data()
                     .toArray()
                     .isEmpty());
    }
}

QTEST_GUILESS_MAIN(TstServerDemo)
#include "tst_server_demo.moc"
