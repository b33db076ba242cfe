// Order entry drafts over real sockets: each user sees only their own.
#include "ApiClient.h"
#include "TestServer.h"

#include <QTest>

// Checks that order entry drafts can be created, read, replaced and deleted, and that drafts stay
// with the user who made them. The server is created once for the whole test case, so the second
// test sees whatever the first one left behind. Each user signs in on the demo tenant under their
// own login.
class TstServerDrafts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_server = std::make_unique<TestServer>(); }
    void cleanupTestCase() { m_server.reset(); }

    void createReadUpdateDelete();
    void usersKeepTheirDraftsApart();

private:
    std::unique_ptr<TestServer> m_server;
};

void TstServerDrafts::createReadUpdateDelete()
{
    auto client = m_server->signedIn(TestServer::kDemo, QStringLiteral("balcao"));
    // A full draft: client 3, initial situation, delivery and payment flags, and one product with
    // weight and price per kg.
    const QJsonObject draft{
        {"codCliente", 3},
        {"flgSituacaoPedido", "E"},
        {"flgFormaEntrega", "R"},
        {"flgSituacaoPagamento", "P"},
        {"produtos", QJsonArray{QJsonObject{{"codProduto", 0}, {"peso", 1.5}, {"precoKg", 18.9}}}}};
    const ApiResult created = client->post(QStringLiteral("/api/PedidoDrafts/v1"), draft);
    QCOMPARE(created.status, 201);
    // The new draft's id is read from "draftId" in the creation answer, and its path is built from
    // it.
    const qint64 id = created.data()[QStringLiteral("draftId")].toInteger();
    QVERIFY(id > 0);
    const QString path = QStringLiteral("/api/PedidoDrafts/v1/%1").arg(id);
    QJsonObject read = client->get(path).data().toObject();
    QCOMPARE(read[QStringLiteral("codCliente")].toInt(), 3);
    QCOMPARE(read[QStringLiteral("produtos")][0][QStringLiteral("peso")].toDouble(), 1.5);

    // PUT sends the whole draft again with only the delivery form changed, and the read after it
    // must show that change.
    QJsonObject changed = draft;
    changed.insert(QStringLiteral("flgFormaEntrega"), QStringLiteral("E"));
    QCOMPARE(client->put(path, changed).status, 200);
    QCOMPARE(client->get(path).data()[QStringLiteral("flgFormaEntrega")].toString(), QStringLiteral("E"));
    // A non-numeric codCliente is rejected with 400.
    QCOMPARE(client->put(path, QJsonObject{{"codCliente", "três"}}).status, 400);

    const ApiResult removed = client->del(path);
    QCOMPARE(removed.status, 200);
    QCOMPARE(removed.message(), QStringLiteral("Rascunho removido"));
    // After the delete the same path answers 404.
    QCOMPARE(client->get(path).status, 404);
}

void TstServerDrafts::usersKeepTheirDraftsApart()
{
    auto balcao = m_server->signedIn(TestServer::kDemo, QStringLiteral("balcao"));
    auto admin = m_server->signedIn(TestServer::kDemo, QStringLiteral("admin"));
    auto oficina = m_server->signedIn(TestServer::kDemo, QStringLiteral("oficina"));
    const qint64 mine = balcao->post(QStringLiteral("/api/PedidoDrafts/v1"), QJsonObject{{"codCliente", 1}})
                            .data()[QStringLiteral("id")]
                            .toInteger();
    const QString path = QStringLiteral("/api/PedidoDrafts/v1/%1").arg(mine);

    // Another user's draft is answered as absent for read, update and delete alike, and it is
    // missing from their list.
    QCOMPARE(admin->get(path).status, 404);
    QCOMPARE(admin->put(path, QJsonObject{{"codCliente", 2}}).status, 404);
    QCOMPARE(admin->del(path).status, 404);
    QCOMPARE(admin->get(QStringLiteral("/api/PedidoDrafts/v1")).data().toArray().size(), 0);
    // The workshop takes no orders, so it keeps no drafts.
    QCOMPARE(oficina->get(path).status, 403);

    // Only the owner still reads it.
    QCOMPARE(balcao->get(path).data()[QStringLiteral("codCliente")].toInt(), 1);
    // The count is 1 because the first test deleted its own draft on this shared server.
    QCOMPARE(balcao->get(QStringLiteral("/api/PedidoDrafts/v1")).data().toArray().size(), 1);
}

QTEST_GUILESS_MAIN(TstServerDrafts)
#include "tst_server_drafts.moc"
