/*
 * Tests the production stages: the pure rules in Etapas and the moves EtapaService sends to a
 * server. The rules cover the next stage for each service type, labels and verbs per language,
 * badge hues and defaults for a bare piece. Against the reference server, orders are seeded
 * through a counter session and pieces are moved through a separate workshop session. Those tests
 * check single-piece and order-wide moves, the server's refusal messages, that a refused move
 * leaves the stage unchanged, and that a successful write clears cached order lists. A scripted
 * peer supplies replies a healthy server never gives, to check fallback messages and the exact
 * method, path and body of each request. initTestCase must run first, since it creates the server,
 * both sessions and the seed the tests share.
 */
#include "ApiFixture.h"
#include "OrderSeed.h"
#include "ReferenceServer.h"
#include "ScriptedHttpPeer.h"
#include "services/EtapaService.h"
#include "services/Etapas.h"
#include "services/PedidoService.h"

#include <QTest>

// The production stages: the rules of each service type's sequence, the
// moves against the reference server and the replies a healthy server never
// gives from a scripted peer.
class TestEtapaService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void nextStage_data();
    void nextStage();
    void labelsAndVerbs_data();
    void labelsAndVerbs();
    void badgesFollowThePillHues();
    void pieceWalksItsSequence();
    void refusedMovesCarryTheServersWords_data();
    void refusedMovesCarryTheServersWords();
    void orderWideMove();
    void configurationRead();
    void unusualReplies_data();
    void unusualReplies();

private:
    // Reads through a fresh PedidoService on the workshop session; a failed read yields a default
    // Pedido.
    Pedido read(int rol);

    std::unique_ptr<ReferenceServer> m_server;
    std::unique_ptr<ApiFixture> m_api;     // the workshop, which moves pieces
    std::unique_ptr<ApiFixture> m_balcao; // the counter, which takes orders
    // Creates orders through the counter session; create() returns the order's rol.
    std::unique_ptr<OrderSeed> m_seed;
};

void TestEtapaService::initTestCase()
{
    m_server = std::make_unique<ReferenceServer>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->output()));
    // Two fixtures keep two sign-ins side by side: one for moving pieces, one for taking orders.
    m_api = std::make_unique<ApiFixture>(m_server->baseUrl());
    QVERIFY(m_api->session.signIn(ReferenceServer::company, QStringLiteral("oficina"),
                                  ReferenceServer::oficinaPassword));
    m_balcao = std::make_unique<ApiFixture>(m_server->baseUrl());
    QVERIFY(m_balcao->session.signIn(ReferenceServer::company, QStringLiteral("balcao"),
                                     ReferenceServer::balcaoPassword));
    m_seed = std::make_unique<OrderSeed>(*m_balcao);
}

Pedido TestEtapaService::read(int rol)
{
    PedidoService pedidos(m_api->http, m_api->config, m_api->cache, m_api->outbox);
    return TaskOutcomes::await(pedidos.getPedidoById(rol)).value.value_or(Pedido());
}

void TestEtapaService::nextStage_data()
{
    QTest::addColumn<QString>("servico");
    QTest::addColumn<QString>("etapa");
    QTest::addColumn<QString>("proxima"); // empty: none
    // Taken with pieceWalksItsSequence, these rows give the sequences LS: R, L, S, P; SE: R, L, P;
    // AP: R, A, P; LP: R, L, A, P.
    QTest::newRow("LS at R") << "LS" << "R" << "L";
    QTest::newRow("LS at S") << "LS" << "S" << "P";
    QTest::newRow("SE at L") << "SE" << "L" << "P";
    QTest::newRow("AP at R") << "AP" << "R" << "A";
    // A stage outside the type's sequence has no next stage, rather than that of another type.
    QTest::newRow("AP at L, not in its sequence") << "AP" << "L" << "";
    QTest::newRow("LP at L") << "LP" << "L" << "A";
    QTest::newRow("LP at A") << "LP" << "A" << "P";
    QTest::newRow("unknown service") << "XX" << "R" << "";
    QTest::newRow("unknown stage") << "LS" << "Q" << "";
    // P ends every sequence, so no type has a stage after it.
    for (const char *servico : {"LS", "SE", "AP", "LP"})
        QTest::addRow("%s at P", servico) << servico << "P" << "";
}

void TestEtapaService::nextStage()
{
    QFETCH(QString, servico);
    QFETCH(QString, etapa);
    QFETCH(QString, proxima);
    QCOMPARE(Etapas::getProximaEtapa(servico, etapa), proxima);
    const QStringList fluxo = Etapas::fluxoEtapas(servico);
    // An unknown type gives an empty sequence, which is skipped; every known one starts at R and
    // ends at P.
    if (!fluxo.isEmpty()) {
        QCOMPARE(fluxo.first(), QStringLiteral("R"));
        QCOMPARE(fluxo.last(), QStringLiteral("P"));
    }
}

void TestEtapaService::labelsAndVerbs_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("verb");
    // R's verb is the generic "Avançar". Verbs stay in Portuguese whatever the language. An
    // unknown code or language falls back to the code itself as label.
    QTest::newRow("R") << "R" << "pt" << "Recebido" << "Avançar";
    QTest::newRow("L") << "L" << "pt" << "Lavando" << "Lavar";
    QTest::newRow("S") << "S" << "pt" << "Secando" << "Secar";
    QTest::newRow("A") << "A" << "pt" << "Passando" << "Passar";
    QTest::newRow("P") << "P" << "pt" << "Pronto" << "Finalizar";
    QTest::newRow("A in English") << "A" << "en" << "Ironing" << "Passar";
    QTest::newRow("P in English") << "P" << "en" << "Ready" << "Finalizar";
    QTest::newRow("unknown code") << "Q" << "pt" << "Q" << "Avançar";
    QTest::newRow("unknown language") << "L" << "fr" << "L" << "Lavar";
}

void TestEtapaService::labelsAndVerbs()
{
    QFETCH(QString, code);
    QFETCH(QString, language);
    QFETCH(QString, label);
    QFETCH(QString, verb);
    QCOMPARE(Etapas::getEtapaLabel(code, language), label);
    QCOMPARE(Etapas::getVerboAcaoEtapa(code), verb);
}

void TestEtapaService::badgesFollowThePillHues()
{
    using V = StatusTagSpec::Variant;
    QList<V> hues;
    // Etapas::codes() yields five codes; the hue list is compared in that order.
    for (const QString &code : Etapas::codes())
        hues << Etapas::etapaVariant(code);
    // Blue, yellow, orange, purple, green.
    QCOMPARE(hues, (QList<V>{V::Info, V::Warning, V::Orange, V::Purple, V::Success}));
    // Any unknown code gets the neutral hue.
    QCOMPARE(Etapas::etapaVariant(QStringLiteral("Q")), V::Neutral);
    QCOMPARE(Etapas::etapaBadge(QStringLiteral("S")).label, QStringLiteral("Secando"));

    PedidoProduto bare;
    // With the stage cleared, a piece counts as at R; its service type defaults to LS.
    bare.flgEtapa.clear();
    QCOMPARE(Etapas::etapaDe(bare), QStringLiteral("R"));
    QCOMPARE(Etapas::tipoServicoDe(bare), QStringLiteral("LS"));
}

void TestEtapaService::pieceWalksItsSequence()
{
    // Two pieces of 10.00 each: item 1 is LP, item 2 is AP.
    const int rol = m_seed->create({Money::fromCents(1000), Money::fromCents(1000)}, {"LP", "AP"});
    QVERIFY(rol > 0);
    EtapaService etapas(m_api->http, m_api->config, m_api->cache);
    QString etapa = QStringLiteral("R");
    QStringList walked{etapa};
    // The loop follows the local rule, so it passes only if the server accepts the same sequence.
    // Each move is read back from the server.
    while (!Etapas::getProximaEtapa(QStringLiteral("LP"), etapa).isEmpty()) {
        etapa = Etapas::getProximaEtapa(QStringLiteral("LP"), etapa);
        // Item numbers start at 1: item 1 is lstProdutos.at(0).
        const auto moved = TaskOutcomes::await(etapas.atualizarEtapa(rol, 1, {etapa, {}}));
        QVERIFY2(moved.done, qPrintable(moved.message()));
        walked << read(rol).lstProdutos.at(0).flgEtapa;
    }
    QCOMPARE(walked, (QStringList{"R", "L", "A", "P"}));
    // The other piece has not moved.
    QCOMPARE(read(rol).lstProdutos.at(1).flgEtapa, QStringLiteral("R"));
}

void TestEtapaService::refusedMovesCarryTheServersWords_data()
{
    QTest::addColumn<QString>("servico");
    QTest::addColumn<QStringList>("before"); // moves that succeed first
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("etapa");
    QTest::addColumn<QString>("message");
    // Refusals name the current stage, the service type's label, the expected next stage and the
    // stage asked for.
    QTest::newRow("skipping a stage")
        << "LS" << QStringList{} << 1 << "S" << "A peça está em Recebido: a próxima etapa de Lavagem Simples (ou Água) é Lavando, não Secando.";
    QTest::newRow("going back") << "LS" << QStringList{"L", "S"} << 1 << "L"
                                << "A peça está em Secando: a próxima etapa de Lavagem Simples (ou Água) é Pronto, não Lavando.";
    QTest::newRow("past the last stage") << "SE" << QStringList{"L", "P"} << 1 << "P" << "A peça já está pronta.";
    // An empty message selects the "item not found" text, built from item and rol.
    QTest::newRow("no such piece") << "LS" << QStringList{} << 9 << "L" << "";
}

void TestEtapaService::refusedMovesCarryTheServersWords()
{
    QFETCH(QString, servico);
    QFETCH(QStringList, before);
    QFETCH(int, item);
    QFETCH(QString, etapa);
    QFETCH(QString, message);
    // One piece per order, of the row's service type.
    const int rol = m_seed->create({Money::fromCents(1000)}, {servico});
    EtapaService etapas(m_api->http, m_api->config, m_api->cache);
    for (const QString &step : before)
        QVERIFY(TaskOutcomes::await(etapas.atualizarEtapa(rol, 1, {step, {}})).done);
    const auto refused = TaskOutcomes::await(etapas.atualizarEtapa(rol, item, {etapa, {}}));
    QVERIFY(refused.error);
    if (message.isEmpty())
        QCOMPARE(refused.message(), QStringLiteral("Item %1 não encontrado no pedido %2.").arg(item).arg(rol));
    else
        QCOMPARE(refused.message(), message);
    // The stage stays where the successful moves left it, or at R when there were none.
    QCOMPARE(read(rol).lstProdutos.at(0).flgEtapa, before.isEmpty() ? QStringLiteral("R") : before.last());
}

void TestEtapaService::orderWideMove()
{
    const int rol = m_seed->create({Money::fromCents(1000), Money::fromCents(1000), Money::fromCents(1000)},
                                   {"LS", "AP", "SE"});
    EtapaService etapas(m_api->http, m_api->config, m_api->cache);
    int fetches = 0;
    // Cache key of the order list with an empty filter.
    const QJsonArray key{QStringLiteral("pedidos"), QStringLiteral("list"), QJsonObject{}};
    // The fetcher runs only when the entry is missing or invalidated, so fetches counts the first
    // fill plus each invalidation.
    const auto watch = [&] {
        TaskOutcomes::await(m_api->cache.fetch(key, [&fetches]() -> QCoro::Task<QJsonValue> {
            ++fetches;
            co_return QJsonValue(fetches);
        }));
    };
    watch();
    QVERIFY(TaskOutcomes::await(etapas.atualizarEtapaPedido(rol, {QStringLiteral("L"), QStringLiteral("lote")})).done);
    watch();
    // The second fetch proves that the successful order-wide move invalidated the cached list.
    QCOMPARE(fetches, 2);
    QStringList stages;
    for (const PedidoProduto &peca : read(rol).lstProdutos)
        stages << peca.flgEtapa;
    // Only pieces whose next stage is L move: LS and SE leave R, while AP's next stage is A, so it
    // stays at R.
    QCOMPARE(stages, (QStringList{"L", "R", "L"}));

    // After this move only the LS piece has S as its next stage; once it is at S, none does, so
    // the repeat is refused.
    QVERIFY(TaskOutcomes::await(etapas.atualizarEtapaPedido(rol, {QStringLiteral("S"), {}})).done);
    const auto again = TaskOutcomes::await(etapas.atualizarEtapaPedido(rol, {QStringLiteral("S"), {}}));
    QCOMPARE(again.message(), QStringLiteral("Nenhuma peça do pedido tem Secando como próxima etapa."));
    // A refused write leaves the cached lists as they were.
    watch();
    // The third fetch comes from the successful S move.
    QCOMPARE(fetches, 3);
}

void TestEtapaService::configurationRead()
{
    EtapaService etapas(m_api->http, m_api->config, m_api->cache);
    // Without an argument, the configuration is asked in Portuguese.
    const auto pt = TaskOutcomes::await(etapas.obterConfigEtapas());
    QVERIFY2(pt.value, qPrintable(pt.message()));
    QCOMPARE(pt.value->idioma, QStringLiteral("pt"));
    for (const QString &servico : {QStringLiteral("LS"), QStringLiteral("SE"), QStringLiteral("AP"), QStringLiteral("LP")})
        QCOMPARE(pt.value->etapasPorServico.value(servico), Etapas::fluxoEtapas(servico));
    // The five stages, in the order whose fourth entry is A.
    QCOMPARE(pt.value->todasEtapas.size(), 5);
    const auto en = TaskOutcomes::await(etapas.obterConfigEtapas(QStringLiteral("en")));
    QCOMPARE(en.value->todasEtapas.at(3).label, QStringLiteral("Ironing"));
    // Languages other than pt and en are refused with this message.
    QCOMPARE(TaskOutcomes::await(etapas.obterConfigEtapas(QStringLiteral("xx"))).message(),
             QStringLiteral("Idioma não suportado: use pt ou en."));
}

void TestEtapaService::unusualReplies_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("error");
    QTest::newRow("item, refused without words")
        << "item" << 200 << QByteArray(R"({"success":false})") << "Erro ao atualizar etapa do produto";
    // A 204 without a body counts as a failed move, not as success.
    QTest::newRow("item, empty answer") << "item" << 204 << QByteArray() << "Erro ao atualizar etapa do produto";
    QTest::newRow("item, refused with words")
        << "item" << 200 << QByteArray(R"({"success":false,"processMessage":"Peça bloqueada"})") << "Peça bloqueada";
    // A reply missing the success flag is treated as a refusal.
    QTest::newRow("item, no success flag")
        << "item" << 200 << QByteArray(R"({"data":[]})") << "Erro ao atualizar etapa do produto";
    QTest::newRow("item, accepted") << "item" << 200 << QByteArray(R"({"success":true})") << "";
    // An empty processMessage falls back to the default text, as a missing one does.
    QTest::newRow("order, refused without words")
        << "pedido" << 200 << QByteArray(R"({"success":false,"processMessage":""})")
        << "Erro ao atualizar etapas do pedido";
    QTest::newRow("config, refused without words")
        << "config" << 200 << QByteArray(R"({"success":false})") << "Erro ao obter configuração de etapas";
    // Success with no records still yields a configuration, carrying the requested language and
    // empty stage lists.
    QTest::newRow("config, no records") << "config" << 200 << QByteArray(R"({"success":true,"data":[]})") << "";
}

void TestEtapaService::unusualReplies()
{
    QFETCH(QString, operation);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, error);
    // The same reply for every request; a 204 is built by hand, so it has no body.
    ScriptedHttpPeer peer([&](const ScriptedHttpPeer::Request &) {
        return status == 204 ? ScriptedHttpPeer::Response{204, "No Content", {}, {}, false}
                             : ScriptedHttpPeer::json(status, body);
    });
    ApiFixture api(peer.baseUrl());
    EtapaService etapas(api.http, api.config, api.cache);
    if (operation == u"config") {
        const auto config = TaskOutcomes::await(etapas.obterConfigEtapas(QStringLiteral("en")));
        QCOMPARE(config.message(), error);
        if (config.value) {
            QCOMPARE(config.value->idioma, QStringLiteral("en"));
            QVERIFY(config.value->etapasPorServico.isEmpty());
            QVERIFY(config.value->todasEtapas.isEmpty());
        }
        // The language travels as the idioma query item.
        QCOMPARE(peer.requests().last().path, QByteArray("/api/PedidosProdutos/v1/etapas/config?idioma=en"));
        return;
    }
    const auto moved = operation == u"item"
                           ? TaskOutcomes::await(etapas.atualizarEtapa(12, 3, {QStringLiteral("L"), {}}))
                           : TaskOutcomes::await(etapas.atualizarEtapaPedido(12, {QStringLiteral("L"), {}}));
    QCOMPARE(moved.message(), error);
    QCOMPARE(peer.requests().last().method, QByteArray("PATCH"));
    // The item route carries both the order and the item number; the order-wide route carries only
    // the order.
    QCOMPARE(peer.requests().last().path, operation == u"item" ? QByteArray("/api/PedidosProdutos/v1/12/item/3/etapa")
                                                              : QByteArray("/api/PedidosProdutos/v1/12/etapa"));
    // With the second field of the move empty, the body holds only novaEtapa.
    QCOMPARE(peer.requests().last().body, QByteArray(R"({"novaEtapa":"L"})"));
}

QTEST_GUILESS_MAIN(TestEtapaService)
#include "tst_etapaservice.moc"
