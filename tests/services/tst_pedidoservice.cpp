/*
 * Tests PedidoService against one ReferenceServer seeded once with 21 two-line orders for one
 * customer. Scripted peers supply replies the server never gives, such as empty 204 answers,
 * refusals without text and odd data. Pedido::fromJson and the PedidoCodes tables are checked
 * without any server. Tests that change orders use the seeded ones: one moves the first order out
 * of the shop, and another deletes the last one and drops it from m_created. The cache test counts
 * fetches through the fixture's RequestCache to see which writes make cached lists stale.
 */
#include "ApiFixture.h"
#include "api/Outbox.h"
#include "OrderSeed.h"
#include "ReferenceServer.h"
#include "ScriptedHttpPeer.h"
#include "services/ClienteService.h"
#include "services/PedidoCodes.h"
#include "services/PedidoService.h"
#include "services/ProdutoService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

// Orders against the reference server, the replies a healthy server never
// gives from a scripted peer, and the readers' and code tables' fallbacks.
class TestPedidoService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void situationReadTakesTheFirstTwenty();
    void searchFiltersOnTheLeadingNumber_data();
    void searchFiltersOnTheLeadingNumber();
    void orderReadsWithItsPartsAndChanges();
    void fixedMessagesReplaceTheServers_data();
    void fixedMessagesReplaceTheServers();
    void writesMakeEveryCachedListStale();
    void unusualReplies_data();
    void unusualReplies();
    void lastOrderOfACustomerNeverFails();
    void readersFallBack_data();
    void readersFallBack();
    void codeTables_data();
    void codeTables();

private:

    std::unique_ptr<ReferenceServer> m_server;
    std::unique_ptr<ApiFixture> m_api;
    // The seeded customer, whose orders the customer-related tests look up.
    int m_codCliente = 0;
    // Keys of the seeded orders in creation order; the cache test removes the last one when it
    // deletes it.
    QList<int> m_created;
};

void TestPedidoService::initTestCase()
{
    m_server = std::make_unique<ReferenceServer>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->output()));
    // Seeding needs a signed-in fixture before the first test's own init runs.
    init();
    OrderSeed seed(*m_api);
    // 21 orders of two 1250-cent lines each, one more than the 20 a situation read returns.
    m_codCliente = seed.codCliente;
    // More orders in the shop than one page of twenty.
    for (int i = 0; i < 21; ++i) {
        const int rol = seed.create({Money::fromCents(1250), Money::fromCents(1250)});
        QVERIFY(rol > 0);
        m_created << rol;
    }
}

void TestPedidoService::init()
{
    m_api = std::make_unique<ApiFixture>(m_server->baseUrl());
    QVERIFY(m_api->session.signIn(ReferenceServer::company, QStringLiteral("admin"),
                                  ReferenceServer::adminPassword));
}

void TestPedidoService::situationReadTakesTheFirstTwenty()
{
    PedidoService pedidos(m_api->http, m_api->config, m_api->cache, m_api->outbox);
    const auto inShop = TaskOutcomes::await(pedidos.getPedidosBySituacao(QStringLiteral("E")));
    QVERIFY2(inShop.value, qPrintable(inShop.message()));
    // At least 21 orders are in the shop, yet the read stops at 20.
    QCOMPARE(inShop.value->size(), 20);
    for (const Pedido &pedido : *inShop.value)
        QCOMPARE(pedido.flgSituacaoPedido, QStringLiteral("E"));
}

void TestPedidoService::searchFiltersOnTheLeadingNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("rol"); // 0: no ROL filter, the first twenty
    // The leading digits become the ROL filter, so "12abc" searches for order 12.
    QTest::newRow("number then letters") << QStringLiteral("12abc") << 12;
    // No leading number means no ROL filter, and the first twenty orders come back.
    QTest::newRow("letters") << QStringLiteral("abc") << 0;
    // Zero is also treated as no filter.
    QTest::newRow("zero") << QStringLiteral("0") << 0;
}

void TestPedidoService::searchFiltersOnTheLeadingNumber()
{
    QFETCH(QString, text);
    QFETCH(int, rol);
    PedidoService pedidos(m_api->http, m_api->config, m_api->cache, m_api->outbox);
    const auto found = TaskOutcomes::await(pedidos.searchPedidos(text));
    QVERIFY2(found.value, qPrintable(found.message()));
    // rol 0 marks the rows without a filter.
    if (rol == 0) {
        QCOMPARE(found.value->size(), 20);
    } else {
        QCOMPARE(found.value->size(), 1);
        QCOMPARE(found.value->first().rol, rol);
    }
}

void TestPedidoService::orderReadsWithItsPartsAndChanges()
{
    PedidoService pedidos(m_api->http, m_api->config, m_api->cache, m_api->outbox);
    const int rol = m_created.first();
    // The first seeded order, read with its customer and lines.
    const Pedido pedido = *TaskOutcomes::await(pedidos.getPedidoById(rol)).value;
    QCOMPARE(pedido.rol, rol);
    QVERIFY(pedido.cliente);
    QCOMPARE(pedido.clienteCodigo(), m_codCliente);
    QCOMPARE(pedido.lstProdutos.size(), 2);
    // Lines are numbered from 1, so the second line has item 2.
    QCOMPARE(pedido.lstProdutos[1].item, 2);
    // The two 1250-cent lines add up to 2500.
    QCOMPARE(pedido.valorTotal, Money::fromCents(2500));
    QVERIFY(!TaskOutcomes::await(pedidos.getPedidoTimelineResumida(rol)).value->isEmpty());
    QCOMPARE(TaskOutcomes::await(pedidos.getPedidoEntregas(rol)).value->size(), 1);

    // Moves the order out of the shop ("S"); the answer carries a non-empty text.
    const auto saida = TaskOutcomes::await(pedidos.updatePedidoStatus(rol, {QStringLiteral("S"), {}}));
    QVERIFY2(saida.value, qPrintable(saida.message()));
    QVERIFY(!saida.value->isEmpty());
    QCOMPARE(TaskOutcomes::await(pedidos.getPedidoById(rol)).value->flgSituacaoPedido, QStringLiteral("S"));
    const auto history =
        *TaskOutcomes::await(pedidos.getPedidoHistorico(rol, QStringLiteral("STATUS_PEDIDO"))).value;
    // The first status history entry records the move from E to S.
    QCOMPARE(history.first().valorNovo, QStringLiteral("S"));
    QCOMPARE(history.first().valorAnterior, QStringLiteral("E"));

    // A refused change passes the server's own words through.
    const auto again = TaskOutcomes::await(pedidos.updatePedidoStatus(rol, {QStringLiteral("C"), {"motivo"}}));
    QVERIFY(again.error);
    QVERIFY(!again.message().isEmpty());
    // The server's own reason is passed on, not the service's fixed text.
    QVERIFY(again.message() != QLatin1String("Erro ao atualizar status do pedido"));
}

void TestPedidoService::fixedMessagesReplaceTheServers_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("message");
    QTest::newRow("order") << "pedido" << "Falha ao buscar pedido";
    QTest::newRow("timeline") << "timeline" << "Falha ao carregar timeline resumida";
    QTest::newRow("history") << "historico" << "Falha ao carregar histórico do pedido";
    QTest::newRow("deliveries") << "entregas" << "Falha ao carregar entregas do pedido";
    QTest::newRow("delete") << "delete" << "Falha ao deletar pedido";
}

void TestPedidoService::fixedMessagesReplaceTheServers()
{
    QFETCH(QString, operation);
    QFETCH(QString, message);
    PedidoService pedidos(m_api->http, m_api->config, m_api->cache, m_api->outbox);
    // No seeded order has this key, so every call below fails on the server.
    const int unknown = 999999;
    QString got;
    if (operation == u"pedido")
        got = TaskOutcomes::await(pedidos.getPedidoById(unknown)).message();
    else if (operation == u"timeline")
        got = TaskOutcomes::await(pedidos.getPedidoTimelineResumida(unknown)).message();
    else if (operation == u"historico")
        got = TaskOutcomes::await(pedidos.getPedidoHistorico(unknown)).message();
    else if (operation == u"entregas")
        got = TaskOutcomes::await(pedidos.getPedidoEntregas(unknown)).message();
    else
        got = TaskOutcomes::await(pedidos.deletePedido(unknown)).message();
    // Each operation shows its own fixed message, whatever the server said.
    QCOMPARE(got, message);
}

void TestPedidoService::writesMakeEveryCachedListStale()
{
    PedidoService pedidos(m_api->http, m_api->config, m_api->cache, m_api->outbox);
    int fetches = 0;
    // Reads a list through the shared cache under the service's key and counts each time the real
    // fetch runs.
    const auto watch = [&](const ListQuery &query) {
        RequestCache::Fetcher inner = pedidos.listFetcher(query);
        return TaskOutcomes::await(m_api->cache.fetch(PedidoService::listKey(query), [&fetches, inner] {
            ++fetches;
            return inner();
        }));
    };
    // An unfiltered first page and a filtered, sorted one get separate cache entries.
    const ListQuery first = PedidoService::listQuery({}, 1, 10, {});
    const ListQuery filtered = PedidoService::listQuery({{"situacao", "E"}}, 1, 10, QStringLiteral("valor desc"));
    QVERIFY(watch(first).value);
    QVERIFY(watch(filtered).value);
    QVERIFY(watch(first).value);
    // The third read was served from the cache: two lists, two fetches.
    QCOMPARE(fetches, 2);

    // Deleting an order drops it from m_created and makes both cached lists stale.
    QVERIFY(TaskOutcomes::await(pedidos.deletePedido(m_created.takeLast())).value);
    QVERIFY(watch(first).value);
    QVERIFY(watch(filtered).value);
    // Both lists were fetched again, taking the count from 2 to 4.
    QCOMPARE(fetches, 4);

    // A refused delete changes nothing.
    QVERIFY(TaskOutcomes::await(pedidos.deletePedido(999999)).error);
    QVERIFY(watch(first).value);
    // A failed delete leaves the cache as it was, so the count stays at 4.
    QCOMPARE(fetches, 4);
}

void TestPedidoService::unusualReplies_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("error");
    // A 204 with no body counts as success and yields the service's fixed success text.
    QTest::newRow("status, no content") << "status" << 204 << QByteArray() << "Status atualizado com sucesso" << "";
    QTest::newRow("delivery, no content")
        << "delivery" << 204 << QByteArray() << "Forma de entrega atualizada com sucesso" << "";
    QTest::newRow("payment, no content")
        << "payment" << 204 << QByteArray() << "Situação de pagamento atualizada com sucesso" << "";
    // success false with no text falls back to the fixed error for that operation.
    QTest::newRow("status, refused without words")
        << "status" << 200 << QByteArray(R"({"success":false})") << "" << "Erro ao atualizar status do pedido";
    QTest::newRow("delivery, refused without words")
        << "delivery" << 200 << QByteArray(R"({"success":false,"processMessage":""})") << ""
        << "Erro ao atualizar forma de entrega";
    QTest::newRow("payment, refused with words")
        << "payment" << 200 << QByteArray(R"({"success":false,"processMessage":"Valor acima do pendente"})")
        << "" << "Valor acima do pendente";
    // A successful answer without data still fails the create.
    QTest::newRow("create without data")
        << "create" << 200 << QByteArray(R"({"success":true,"processMessage":"ok"})") << ""
        << "Falha ao criar pedido";
    // Data that is not a number is its own error, apart from a refusal.
    QTest::newRow("next ROL not a number")
        << "proximoRol" << 200 << QByteArray(R"({"success":true,"data":"x"})") << ""
        << "Resposta inválida ao obter próximo ROL";
    QTest::newRow("next ROL refused")
        << "proximoRol" << 200 << QByteArray(R"({"success":false})") << "" << "Erro ao obter próximo ROL";
    QTest::newRow("next ROL") << "proximoRol" << 200 << QByteArray(R"({"success":true,"data":42})") << "42"
                              << "";
}

void TestPedidoService::unusualReplies()
{
    QFETCH(QString, operation);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, value);
    QFETCH(QString, error);
    // Every request gets the row's answer; the 204 case is built by hand with an empty body.
    ScriptedHttpPeer peer([&](const ScriptedHttpPeer::Request &) {
        return status == 204 ? ScriptedHttpPeer::Response{204, "No Content", {}, {}, false}
                             : ScriptedHttpPeer::json(status, body);
    });
    ApiFixture api(peer.baseUrl());
    PedidoService pedidos(api.http, api.config, api.cache, api.outbox);
    TaskOutcome<QString> outcome;
    // Turns the integer outcome into text so the next-ROL rows share one comparison with the
    // others.
    const auto asText = [](TaskOutcome<int> number) {
        TaskOutcome<QString> text;
        text.error = number.error;
        if (number.value)
            text.value = QString::number(*number.value);
        return text;
    };
    if (operation == u"status")
        outcome = TaskOutcomes::await(pedidos.updatePedidoStatus(7, {QStringLiteral("S"), {}}));
    else if (operation == u"delivery")
        outcome = TaskOutcomes::await(pedidos.updateFormaEntrega(7, {QStringLiteral("R"), {}, {}}));
    else if (operation == u"payment")
        outcome = TaskOutcomes::await(pedidos.updatePagamento(7, {QStringLiteral("C"), Money::fromCents(100), {}}));
    else if (operation == u"proximoRol")
        outcome = asText(TaskOutcomes::await(pedidos.getProximoRol()));
    else
        outcome.error = TaskOutcomes::await(pedidos.createPedido(NovoPedido{}, Outbox::newKey(), QString())).error;
    // The create row sets only the error, so its value stays empty.
    QCOMPARE(outcome.message(), error);
    QCOMPARE(outcome.value.value_or(QString()), value);
}

void TestPedidoService::lastOrderOfACustomerNeverFails()
{
    // Every request fails with a 500.
    ScriptedHttpPeer peer([](const ScriptedHttpPeer::Request &) { return ScriptedHttpPeer::text(500, "falhou"); });
    ApiFixture api(peer.baseUrl());
    PedidoService pedidos(api.http, api.config, api.cache, api.outbox);
    const auto none = TaskOutcomes::await(pedidos.getUltimoPedidoCliente(3));
    // Even then the last-order read reports no error, only an empty optional.
    QVERIFY(!none.error);
    // The optional inside the value is empty, meaning no last order was found.
    QVERIFY(!none.value->has_value());

    PedidoService real(m_api->http, m_api->config, m_api->cache, m_api->outbox);
    const auto last = TaskOutcomes::await(real.getUltimoPedidoCliente(m_codCliente));
    QVERIFY(last.value && last.value->has_value());
    QCOMPARE((*last.value)->codCliente, m_codCliente);
    QVERIFY(!(*last.value)->lstProdutos.isEmpty());
}

void TestPedidoService::readersFallBack_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<int>("codCliente");
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<QList<int>>("items");
    // The order's own name, code and total win over the nested cliente and valor, and given item
    // numbers are kept.
    QTest::newRow("own fields") << QByteArray(
        R"({"nomeCliente":"Ana","codCliente":4,"valorTotal":10.5,"valor":3,"cliente":{"nome":"X","codCliente":9},
            "lstProdutos":[{"item":3},{"item":5}]})")
                                << "Ana" << 4 << qint64(1050) << QList<int>{3, 5};
    // An empty own name and a missing code are taken from cliente, and the total from valor: 7.25
    // is 725 cents. Lines without item are numbered 1 to 3 by position.
    QTest::newRow("inside cliente, total as valor")
        << QByteArray(R"({"nomeCliente":"","valor":7.25,"cliente":{"nome":"Bruno","codCliente":9},
                         "lstProdutos":[{},{},{}]})")
        << "Bruno" << 9 << qint64(725) << QList<int>{1, 2, 3};
    // A zero valorTotal falls back to valor, 2 giving 200 cents. With no name, code or lines, the
    // defaults are empty, 0 and no lines.
    QTest::newRow("zero total falls back") << QByteArray(R"({"valorTotal":0,"valor":2})") << "" << 0 << qint64(200)
                                           << QList<int>{};
}

void TestPedidoService::readersFallBack()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, nome);
    QFETCH(int, codCliente);
    QFETCH(qint64, cents);
    QFETCH(QList<int>, items);
    // Reads straight from JSON, without any server.
    const Pedido pedido = Pedido::fromJson(QJsonDocument::fromJson(json).object());
    QCOMPARE(pedido.nomeCliente, nome);
    QCOMPARE(pedido.codCliente, codCliente);
    QCOMPARE(pedido.valorTotal.cents(), cents);
    QList<int> numbers;
    for (const PedidoProduto &line : pedido.lstProdutos)
        numbers << line.item;
    QCOMPARE(numbers, items);
}

void TestPedidoService::codeTables_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("serverText");
    QTest::addColumn<QString>("shown");
    // A known status code shows the table's label even when the server sends other text.
    QTest::newRow("status") << "pedido" << "S" << "Entregue" << "Saída";
    // An unknown code shows the server's text, or the code itself when that text is empty.
    QTest::newRow("status unknown, server text") << "pedido" << "X" << "Extraviado" << "Extraviado";
    QTest::newRow("status unknown") << "pedido" << "X" << "" << "X";
    QTest::newRow("payment") << "pagamento" << "I" << "" << "Incompleto";
    QTest::newRow("payment unknown") << "pagamento" << "Z" << "Estornado" << "Estornado";
    QTest::newRow("delivery") << "entrega" << "N" << "" << "Não se aplica";
    QTest::newRow("delivery unknown") << "entrega" << "Q" << "" << "Q";
    QTest::newRow("service") << "servico" << "LS" << "" << "Lavagem Simples (ou Agua)";
    // For service types the server's text wins even for a known code.
    QTest::newRow("service, server text wins") << "servico" << "SE" << "A seco" << "A seco";
    // An empty service code shows the LS label.
    QTest::newRow("service missing") << "servico" << "" << "" << "Lavagem Simples (ou Agua)";
    QTest::newRow("service unknown") << "servico" << "ZZ" << "" << "ZZ";
    // The receipt table spells the same service with an accent.
    QTest::newRow("receipt service") << "recibo" << "LS" << "" << "Lavagem Simples (ou Água)";
    QTest::newRow("change type") << "alteracao" << "VALOR_TOTAL" << "" << "Valor Total";
    QTest::newRow("change type unknown") << "alteracao" << "OUTRO" << "Outro tipo" << "Outro tipo";
    QTest::newRow("change value, status") << "valor:STATUS_PEDIDO" << "C" << "" << "Cancelado";
    // Totals are shown as Brazilian money with a no-break space after R$: 1234.5 becomes R$
    // 1.234,50.
    QTest::newRow("change value, total") << "valor:VALOR_TOTAL" << "1234.5" << "" << "R$\u00a01.234,50";
    // An empty value shows a dash, and an unknown code is shown as it is.
    QTest::newRow("change value, empty") << "valor:STATUS_PAGAMENTO" << "" << "" << "—";
    QTest::newRow("change value, unknown code") << "valor:STATUS_FORMA_ENTREGA" << "Z" << "" << "Z";
}

void TestPedidoService::codeTables()
{
    QFETCH(QString, table);
    QFETCH(QString, code);
    QFETCH(QString, serverText);
    QFETCH(QString, shown);
    QString got;
    if (table == u"pedido")
        got = PedidoCodes::situacaoPedido(code, serverText);
    else if (table == u"pagamento")
        got = PedidoCodes::situacaoPagamento(code, serverText);
    else if (table == u"entrega")
        got = PedidoCodes::formaEntrega(code, serverText);
    else if (table == u"servico")
        got = PedidoCodes::tipoServico(code, serverText);
    else if (table == u"recibo")
        got = PedidoCodes::tipoServicoRecibo(code, serverText);
    else if (table == u"alteracao")
        got = PedidoCodes::tipoAlteracao(code, serverText);
    else
        got = PedidoCodes::changeValue(table.mid(6), code);
    // For the "valor:" rows, the six-character prefix is removed to leave the change type passed
    // to changeValue.
    QCOMPARE(got, shown);
}

QTEST_GUILESS_MAIN(TestPedidoService)
#include "tst_pedidoservice.moc"
