// Production stages over real sockets: each service's sequence, the
// order-wide move, the histories and who may move pieces.
#include "ApiClient.h"
#include "OrderFixtures.h"
#include "TestServer.h"

#include <QTest>

using namespace OrderFixtures;

namespace {
// Tests the production stages of order items over HTTP. Each service has a fixed sequence, pieces
// move one step at a time, and an order-wide move shifts every piece whose next stage matches.
// Orders that have left the shop or were cancelled are refused, each move leaves a history entry,
// and only some roles may move pieces. moveItem sends the PATCH for one item. init and cleanup
// give each test a fresh server.
ApiResult moveItem(ApiClient &client, qint64 rol, int item, const QString &stage)
{
    return client.send(QStringLiteral("PATCH"),
                       QStringLiteral("/api/PedidosProdutos/v1/%1/item/%2/etapa").arg(rol).arg(item),
                       QJsonDocument(QJsonObject{{"novaEtapa", stage}}).toJson());
}
} // namespace

class TstServerEtapas : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_server = std::make_unique<TestServer>(); }
    void cleanup() { m_server.reset(); }

    void piecesFollowTheirServiceSequence_data();
    void piecesFollowTheirServiceSequence();
    void weightLotsFollowTheirSequenceToo();
    void onlyOrdersInTheShopMove_data();
    void onlyOrdersInTheShopMove();
    void orderWideMoveTakesThePiecesThatAreDue();
    void orderWideMoveStopsAtTheLastStage();
    void stageConfigurationAndRights();

private:
    std::unique_ptr<TestServer> m_server;
};

void TstServerEtapas::piecesFollowTheirServiceSequence_data()
{
    // Each row gives a service code and the stage sequence its pieces must follow, starting at
    // "R".
    QTest::addColumn<QString>("service");
    QTest::addColumn<QStringList>("sequence");
    QTest::newRow("LS") << "LS" << QStringList{"R", "L", "S", "P"};
    QTest::newRow("SE") << "SE" << QStringList{"R", "L", "P"};
    QTest::newRow("AP") << "AP" << QStringList{"R", "A", "P"};
    QTest::newRow("LP") << "LP" << QStringList{"R", "L", "A", "P"};
}

void TstServerEtapas::piecesFollowTheirServiceSequence()
{
    QFETCH(QString, service);
    QFETCH(QStringList, sequence);
    auto oficina = m_server->signedIn(TestServer::kDemo, QStringLiteral("oficina"));
    auto balcao = m_server->signedIn(TestServer::kDemo, QStringLiteral("balcao"));
    const qint64 rol = create(*balcao, {{1, 10.0, service}});

    const QStringList all{"R", "L", "S", "A", "P"};
    // The loop starts at step 1 because a new piece already stands at the first stage of its
    // sequence.
    for (qsizetype step = 1; step < sequence.size(); ++step) {
        // Every stage but the next one is refused: no skipping, no way back.
        for (const QString &stage : all) {
            if (stage == sequence.at(step))
                continue;
            // Each wrong stage, whether earlier, later or the current one, answers 409 with a
            // message about the next stage.
            const ApiResult refused = moveItem(*oficina, rol, 1, stage);
            QCOMPARE(refused.status, 409);
            QVERIFY(refused.message().contains(QStringLiteral("próxima etapa")));
        }
        QCOMPARE(moveItem(*oficina, rol, 1, sequence.at(step)).status, 200);
        QCOMPARE(read(*oficina, rol)[QStringLiteral("lstProdutos")][0][QStringLiteral("flgEtapa")].toString(),
                 sequence.at(step));
    }
    // Once a piece is at "P" there is no next stage, so even "P" itself is refused.
    const ApiResult done = moveItem(*oficina, rol, 1, QStringLiteral("P"));
    QCOMPARE(done.status, 409);
    QCOMPARE(done.message(), QStringLiteral("A peça já está pronta."));
    // An unknown stage code is rejected with 400, while item 2 of a one-line order answers 404.
    QCOMPARE(moveItem(*oficina, rol, 1, QStringLiteral("X")).status, 400);
    QCOMPARE(moveItem(*oficina, rol, 2, QStringLiteral("L")).status, 404);

    const QJsonArray history =
        oficina->get(QStringLiteral("/api/PedidosProdutos/v1/%1/item/1/historico").arg(rol)).data().toArray();
    // One history entry per accepted move. For "LS" that is 3 entries for 4 stages, and the
    // newest, the move to "P", is listed first.
    QCOMPARE(history.size(), sequence.size() - 1);
    QCOMPARE(history[0][QStringLiteral("etapaNova")].toString(), QStringLiteral("P"));
    QCOMPARE(history[0][QStringLiteral("usuario")].toString(), QStringLiteral("oficina"));
}

void TstServerEtapas::weightLotsFollowTheirSequenceToo()
{
    auto admin = m_server->signedIn(TestServer::kDemo, QStringLiteral("admin"));
    // Total 57.25 is the 10.0 piece plus the lot's 47.25, which is 2.5 kg at 18.9 per kg.
    QJsonObject order = body({{1, 10.0, "SE"}});
    order.insert(QStringLiteral("pesagens"),
                 QJsonArray{QJsonObject{{"peso", 2.5}, {"precoKg", 18.9}, {"preco", 47.25}, {"flgTipoServico", "LP"}}});
    order.insert(QStringLiteral("valorTotal"), 57.25);
    const ApiResult created = admin->post(QStringLiteral("/api/Pedidos/v1"), order);
    QCOMPARE(created.status, 201);
    const qint64 rol = created.data()[QStringLiteral("rol")].toInteger();

    // The lot comes after the pieces: item 2, washed, ironed, then ready.
    QCOMPARE(moveItem(*admin, rol, 2, QStringLiteral("A")).status, 409);
    // The lot follows "LP": R, L, A, P. Jumping to "P" or going back to "R" is refused, as for a
    // piece.
    QCOMPARE(moveItem(*admin, rol, 2, QStringLiteral("L")).status, 200);
    QCOMPARE(moveItem(*admin, rol, 2, QStringLiteral("P")).status, 409);
    QCOMPARE(moveItem(*admin, rol, 2, QStringLiteral("R")).status, 409);
    QCOMPARE(moveItem(*admin, rol, 2, QStringLiteral("A")).status, 200);
    QCOMPARE(moveItem(*admin, rol, 2, QStringLiteral("P")).status, 200);
    QCOMPARE(moveItem(*admin, rol, 2, QStringLiteral("P")).status, 409);
    const QJsonObject stored = read(*admin, rol);
    // Moving the lot leaves the order's piece at its initial stage.
    QCOMPARE(stored[QStringLiteral("lstProdutos")][0][QStringLiteral("flgEtapa")].toString(), QStringLiteral("R"));
}

void TstServerEtapas::onlyOrdersInTheShopMove_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("word");
    // Each row gives an order status and a word the refusal message must contain.
    QTest::newRow("handed out") << "S" << "saída";
    QTest::newRow("cancelled") << "C" << "cancelado";
}

void TstServerEtapas::onlyOrdersInTheShopMove()
{
    QFETCH(QString, status);
    QFETCH(QString, word);
    auto admin = m_server->signedIn(TestServer::kDemo, QStringLiteral("admin"));
    const qint64 rol = create(*admin, {{1, 10.0}});
    QJsonObject change{{"novoStatus", status}};
    // Only the cancellation carries an observation with it.
    if (status == u"C")
        change.insert(QStringLiteral("observacao"), QStringLiteral("desistência"));
    const ApiResult changed = admin->send(QStringLiteral("PATCH"), QStringLiteral("/api/Pedidos/v1/%1/status").arg(rol),
                                          QJsonDocument(change).toJson());
    QVERIFY2(changed.status == 200, qPrintable(changed.message()));
    // Both the single-item move and the order-wide move are refused once the order has left the
    // shop or was cancelled.
    for (const QString &path : {QStringLiteral("/api/PedidosProdutos/v1/%1/item/1/etapa"),
                                QStringLiteral("/api/PedidosProdutos/v1/%1/etapa")}) {
        const ApiResult refused = admin->send(QStringLiteral("PATCH"), path.arg(rol),
                                              QJsonDocument(QJsonObject{{"novaEtapa", "L"}}).toJson());
        QCOMPARE(refused.status, 409);
        QVERIFY2(refused.message().contains(word), qPrintable(refused.message()));
    }
    // The refused moves left the piece where it started.
    QCOMPARE(read(*admin, rol)[QStringLiteral("lstProdutos")][0][QStringLiteral("flgEtapa")].toString(),
             QStringLiteral("R"));
}

void TstServerEtapas::orderWideMoveTakesThePiecesThatAreDue()
{
    auto admin = m_server->signedIn(TestServer::kDemo, QStringLiteral("admin"));
    // With "LS", "AP" and "SE", a move to "L" is due for the LS and SE pieces (2 updated), because
    // AP goes to "A" next. "S" is then due only for the LS piece. A second "S" finds nothing due
    // and answers 409.
    const qint64 rol = create(*admin, {{1, 10.0, "LS"}, {2, 10.0, "AP"}, {3, 10.0, "SE"}});
    const auto moveOrder = [&](const QString &stage) {
        return admin->send(QStringLiteral("PATCH"),
                           QStringLiteral("/api/PedidosProdutos/v1/%1/etapa").arg(rol),
                           QJsonDocument(QJsonObject{{"novaEtapa", stage}, {"observacao", "lote"}}).toJson());
    };
    const ApiResult washing = moveOrder(QStringLiteral("L"));
    QCOMPARE(washing.status, 200);
    QCOMPARE(washing.data()[QStringLiteral("itensAtualizados")].toInt(), 2);
    QCOMPARE(moveOrder(QStringLiteral("S")).status, 200);
    QCOMPARE(moveOrder(QStringLiteral("S")).status, 409);

    QStringList stages;
    for (const QJsonValue &item : read(*admin, rol)[QStringLiteral("lstProdutos")].toArray())
        stages << item[QStringLiteral("flgEtapa")].toString();
    // The result is LS at "S", AP still at "R" and SE at "L".
    QCOMPARE(stages, (QStringList{"S", "R", "L"}));

    const QJsonArray history =
        admin->get(QStringLiteral("/api/PedidosProdutos/v1/%1/historico").arg(rol)).data().toArray();
    // Three history entries for the three pieces moved, the newest carrying the order-wide
    // observation.
    QCOMPARE(history.size(), 3);
    QCOMPARE(history[0][QStringLiteral("observacao")].toString(), QStringLiteral("lote"));
}

void TstServerEtapas::orderWideMoveStopsAtTheLastStage()
{
    auto oficina = m_server->signedIn(TestServer::kDemo, QStringLiteral("oficina"));
    auto balcao = m_server->signedIn(TestServer::kDemo, QStringLiteral("balcao"));
    const qint64 rol = create(*balcao, {{1, 10.0, "SE"}, {2, 10.0, "AP"}});
    const auto moveOrder = [&](const QString &stage) {
        return oficina->send(QStringLiteral("PATCH"), QStringLiteral("/api/PedidosProdutos/v1/%1/etapa").arg(rol),
                             QJsonDocument(QJsonObject{{"novaEtapa", stage}}).toJson());
    };
    // Skipping is refused for the whole order as for one piece.
    QCOMPARE(moveOrder(QStringLiteral("P")).status, 409);
    // "L" moves only the SE piece and "A" only the AP piece. After that "P" is due for both, so
    // the move reports 2 updated.
    QCOMPARE(moveOrder(QStringLiteral("L")).status, 200);
    QCOMPARE(moveOrder(QStringLiteral("A")).status, 200);
    QCOMPARE(moveOrder(QStringLiteral("P")).data()[QStringLiteral("itensAtualizados")].toInt(), 2);
    // With every piece at "P", no stage can be due any more.
    for (const QString &stage : {QStringLiteral("P"), QStringLiteral("R"), QStringLiteral("L")})
        QCOMPARE(moveOrder(stage).status, 409);
    for (const QJsonValue &item : read(*oficina, rol)[QStringLiteral("lstProdutos")].toArray())
        QCOMPARE(item[QStringLiteral("flgEtapa")].toString(), QStringLiteral("P"));
}

void TstServerEtapas::stageConfigurationAndRights()
{
    auto balcao = m_server->signedIn(TestServer::kDemo, QStringLiteral("balcao"));
    const qint64 rol = create(*balcao, {{1, 10.0}});
    // The counter only looks at the conference.
    QCOMPARE(moveItem(*balcao, rol, 1, QStringLiteral("L")).status, 403);

    // The stage configuration is readable by the counter user and is given in the requested
    // language.
    const ApiResult config = balcao->get(QStringLiteral("/api/PedidosProdutos/v1/etapas/config?idioma=en"));
    QCOMPARE(config.status, 200);
    const QJsonObject first = config.first();
    QCOMPARE(first[QStringLiteral("idioma")].toString(), QStringLiteral("en"));
    QCOMPARE(first[QStringLiteral("etapasPorServico")][QStringLiteral("LP")].toArray(),
             (QJsonArray{"R", "L", "A", "P"}));
    QCOMPARE(first[QStringLiteral("todasEtapas")][3][QStringLiteral("label")].toString(),
             QStringLiteral("Ironing"));
    // An unsupported language code is rejected with 400.
    QCOMPARE(balcao->get(QStringLiteral("/api/PedidosProdutos/v1/etapas/config?idioma=xx")).status, 400);
}

QTEST_GUILESS_MAIN(TstServerEtapas)
#include "tst_server_etapas.moc"
