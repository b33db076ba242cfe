/*
 * Runs the order-related services against OtherShapesPeer, a peer that answers in other shapes
 * than the reference server: records wrapped differently, other field names, no list totals and
 * null table prices. Each test first builds real services over the ApiFixture that init points at
 * the peer and signs in. Then it checks that the services still produce the same model values. The
 * order-entry test also drives NovoPedidoForm through ClienteCache, so the customer, its address
 * and its price table arrive through the form. The create test inspects the request body the peer
 * recorded rather than anything the service returns.
 */
#include "ApiFixture.h"
#include "api/Outbox.h"
#include "OtherShapesPeer.h"
#include "api/JsonText.h"
#include "pages/novoPedido/NovoPedidoForm.h"
#include "services/ClienteCache.h"
#include "services/ClienteService.h"
#include "services/PagamentoService.h"
#include "services/PedidoDraftService.h"
#include "services/PedidoService.h"
#include "services/ProdutoService.h"
#include "services/TabelaPrecoService.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <algorithm>

// The order road's service calls against a second server that answers in
// the other shapes the server interface allows (OtherShapesPeer): records in
// data as one object or as a list of one, envelopes without success, the
// alternative field names, lists without totals, null prices.
class TestOtherShapes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void listsWithoutTotalsReachEveryRecord_data();
    void listsWithoutTotalsReachEveryRecord();
    void readsByKeyTakeTheRecordInData();
    void orderEntryLoadsTheCustomerAndItsPrices();
    void customerCreateSendsItsKeysInOrder();
    void draftIdOnlyInsideData();
    void paymentsBareAndRefused();

private:
    std::unique_ptr<OtherShapesPeer> m_peer;
    std::unique_ptr<ApiFixture> m_api;
};

// Each test gets a fresh peer and fixture, so records the peer creates in one test do not carry
// into the next.
void TestOtherShapes::init()
{
    m_peer = std::make_unique<OtherShapesPeer>();
    // The fixture takes its address from the peer, so the peer has to exist first.
    m_api = std::make_unique<ApiFixture>(m_peer->baseUrl());
    // The company and user names here are what OtherShapesPeer accepts; the two checks after it
    // read the session store that sign-in filled.
    QVERIFY(m_api->session.signIn(QStringLiteral("OUTRO"), QStringLiteral("balcao"), QStringLiteral("senha")));
    // The user has no name; its user name stands in, and a lower-case page flag counts.
    QCOMPARE(m_api->session.store.userName(), QStringLiteral("balcao"));
    QVERIFY(m_api->session.store.hasPermission(QStringLiteral("Wash"), QStringLiteral("Pedidos")));
}

void TestOtherShapes::cleanup()
{
    // Teardown runs in reverse of creation, so the fixture built on the peer's address goes before
    // the peer.
    m_api.reset();
    m_peer.reset();
}

void TestOtherShapes::listsWithoutTotalsReachEveryRecord_data()
{
    QTest::addColumn<QString>("entity");
    // One row per list: customers, products, price tables and orders, each read through its own
    // service.
    for (const char *entity : {"clientes", "produtos", "tabelas", "pedidos"})
        QTest::newRow(entity) << QString::fromLatin1(entity);
}

void TestOtherShapes::listsWithoutTotalsReachEveryRecord()
{
    QFETCH(QString, entity);
    ClienteService clientes(m_api->http, m_api->config, m_api->cache, m_api->outbox);
    ProdutoService produtos(m_api->http, m_api->config, m_api->cache);
    TabelaPrecoService tabelas(m_api->http, m_api->config, m_api->cache);
    PedidoService pedidos(m_api->http, m_api->config, m_api->cache, m_api->outbox);
    // Each list holds 12 records; pages of 10 report no totals.
    const auto read = [&](int pageNum) -> std::pair<qsizetype, int> {
        ListQuery query;
        query.pageNum = pageNum;
        query.itemsPerPage = 10;
        // Generic so it accepts each service's outcome type. A failed read becomes {-1, -1}, which
        // makes the comparison fail with a readable pair instead of dereferencing an empty value.
        const auto counted = [](const auto &outcome) -> std::pair<qsizetype, int> {
            if (!outcome.value)
                return {-1, -1};
            return {outcome.value->items.size(), outcome.value->totalPages};
        };
        if (entity == u"clientes")
            return counted(TaskOutcomes::await(clientes.getAllClientes(query)));
        if (entity == u"produtos")
            return counted(TaskOutcomes::await(produtos.getAllProdutos(query)));
        if (entity == u"tabelas")
            return counted(TaskOutcomes::await(tabelas.getAllTabelaPrecos(query)));
        // Any entity not matched above, here only "pedidos", falls through to the order list.
        return counted(TaskOutcomes::await(pedidos.getAllPedidos(query)));
    };
    // Twelve records at ten per page: page 1 holds 10, and totalPages is 2 even though the answer
    // carries no totals.
    QCOMPARE(read(1), (std::pair<qsizetype, int>(10, 2)));
    // The second page holds the remaining 2 of the 12 and reports the same page count.
    QCOMPARE(read(2), (std::pair<qsizetype, int>(2, 2)));
}

void TestOtherShapes::readsByKeyTakeTheRecordInData()
{
    ClienteService clientes(m_api->http, m_api->config, m_api->cache, m_api->outbox);
    ProdutoService produtos(m_api->http, m_api->config, m_api->cache);
    PedidoService pedidos(m_api->http, m_api->config, m_api->cache, m_api->outbox);

    // Each read by key must unwrap the single record the peer places in data, whichever shape that
    // data takes.
    const auto cliente = TaskOutcomes::await(clientes.getClienteById(OtherShapesPeer::kFirstCliente));
    QVERIFY2(cliente.value, qPrintable(cliente.message()));
    QCOMPARE(cliente.value->codCliente, OtherShapesPeer::kFirstCliente);
    QCOMPARE(cliente.value->nome, QStringLiteral("Cliente Outro %1").arg(OtherShapesPeer::kFirstCliente));
    // The peer's customer comes with exactly one address in its list.
    QCOMPARE(cliente.value->lstEnderecos.size(), 1);

    const auto produto = TaskOutcomes::await(produtos.getProdutoById(OtherShapesPeer::kFirstProduto));
    QVERIFY2(produto.value, qPrintable(produto.message()));
    QCOMPARE(produto.value->desProduto, QStringLiteral("Peça Outra %1").arg(OtherShapesPeer::kFirstProduto));

    // The order under its alternative names: its total as valor, its customer as cliente.
    const auto pedido = TaskOutcomes::await(pedidos.getPedidoById(OtherShapesPeer::kFirstRol));
    QVERIFY2(pedido.value, qPrintable(pedido.message()));
    QCOMPARE(pedido.value->rol, OtherShapesPeer::kFirstRol);
    // 4550 cents is read from the alternative total field, and the same amount appears as the only
    // line's price below.
    QCOMPARE(pedido.value->valorTotal.cents(), 4550);
    QCOMPARE(pedido.value->codCliente, OtherShapesPeer::kFirstCliente);
    QCOMPARE(pedido.value->nomeCliente, QStringLiteral("Cliente Outro %1").arg(OtherShapesPeer::kFirstCliente));
    QCOMPARE(pedido.value->lstProdutos.size(), 1);
    QCOMPARE(pedido.value->lstProdutos.first().nome, QStringLiteral("Camisa social"));
    QCOMPARE(pedido.value->lstProdutos.first().preco.cents(), 4550);

    // A create answered with its record as a list of one and no success.
    Cliente novo;
    novo.nome = QStringLiteral("Cliente Novo");
    novo.celular = QStringLiteral("(13) 99200-0000");
    // A fresh outbox key per create keeps the request distinct from any other queued write.
    const auto created = TaskOutcomes::await(clientes.createCliente(novo, Outbox::newKey()));
    QVERIFY2(created.value, qPrintable(created.message()));
    // The peer numbers new customers after its seeded ones, so the created code must be above
    // kFirstCliente.
    QVERIFY(created.value->codCliente > OtherShapesPeer::kFirstCliente);
    QCOMPARE(created.value->nome, novo.nome);
}

void TestOtherShapes::orderEntryLoadsTheCustomerAndItsPrices()
{
    ClienteService clientes(m_api->http, m_api->config, m_api->cache, m_api->outbox);
    ClienteCache cache(clientes);
    TabelaPrecoService tabelas(m_api->http, m_api->config, m_api->cache);
    ProdutoService produtos(m_api->http, m_api->config, m_api->cache);
    PedidoService pedidos(m_api->http, m_api->config, m_api->cache, m_api->outbox);
    // The form reads customers through the cache, which itself calls the ClienteService above,
    // while the other three services are used directly.
    NovoPedidoForm form(NovoPedidoForm::Services{cache, tabelas, produtos, pedidos});
    // Allows the form to add records; the customer load below runs with this enabled.
    form.setMayAdd(true);

    // Loads the second seeded customer and blocks on the coroutine; the form then fills the
    // address and price table from that record.
    QVERIFY(QCoro::waitFor(form.loadCliente(OtherShapesPeer::kFirstCliente + 1)));
    QVERIFY(form.cliente());
    QCOMPARE(form.cliente()->nome, QStringLiteral("Cliente Outro %1").arg(OtherShapesPeer::kFirstCliente + 1));
    // The peer gives each customer an address coded as the customer code times 10, and the form
    // picks it.
    QCOMPARE(form.codEndereco(), std::optional<int>((OtherShapesPeer::kFirstCliente + 1) * 10));
    QCOMPARE(form.codTabelacao(), std::optional<int>(OtherShapesPeer::kTabela));
    // The table arrives after loadCliente returns, so QTRY_VERIFY polls until the form has it.
    QTRY_VERIFY(form.tabela().has_value());
    // The table's own price, and the standard price where the table's is null.
    const Tabelacao &tabela = *form.tabela();
    // The table's own price of 1800 wins over the 2000 passed as the standard price.
    QCOMPARE(tabela.resolvePreco(OtherShapesPeer::kFirstProduto, Money::fromCents(2000)).cents(), 1800);
    // For the product whose table price is null, resolvePreco falls back to the standard price
    // given to it, here kPrecoPadraoCents.
    QCOMPARE(tabela.resolvePreco(OtherShapesPeer::kProdutoSemPreco, Money::fromCents(OtherShapesPeer::kPrecoPadraoCents))
                 .cents(),
             OtherShapesPeer::kPrecoPadraoCents);
}

void TestOtherShapes::customerCreateSendsItsKeysInOrder()
{
    ClienteService clientes(m_api->http, m_api->config, m_api->cache, m_api->outbox);
    Cliente novo;
    novo.nome = QStringLiteral("Cliente Ordenado");
    novo.celular = QStringLiteral("(13) 99300-0000");
    novo.cpf = QStringLiteral("123.456.789-09");
    Endereco endereco;
    endereco.logradouro = QStringLiteral("Rua A");
    endereco.cep = QStringLiteral("11010-000");
    endereco.flgEnderecoPadrao = QStringLiteral("Y");
    novo.lstEnderecos = {endereco};
    ClienteTabelacao link;
    link.codTabelacao = OtherShapesPeer::kTabela;
    link.flgPadrao = QStringLiteral("Y");
    novo.lstTabelacoes = {link};
    QVERIFY(TaskOutcomes::await(clientes.createCliente(novo, Outbox::newKey())).value);

    // The peer keeps each request it received; this takes the body of the last POST to the
    // customer route.
    const ScriptedHttpPeer::Request *sent = m_peer->lastRequest("POST", "/api/Clientes/v1");
    QVERIFY(sent);
    // Where each key is first written in a text, in the order given.
    const auto positions = [](const QByteArray &text, const QList<QByteArray> &keys) {
        QList<qsizetype> found;
        for (const QByteArray &key : keys)
            found.append(text.indexOf(QByteArray('"' + key + "\":")));
        return found;
    };
    const QList<qsizetype> cliente =
        positions(sent->body, {"codCliente", "nome", "telefone", "celular", "email", "cpf", "cnpj", "flgTipoCliente",
                               "creditos", "dtaNascimento", "isActive", "lstEnderecos", "lstTabelacoes"});
    // Sorted positions with a non-negative first one mean every key is present and they appear in
    // this order. A missing key's -1 after a found key breaks the sort.
    QVERIFY2(std::is_sorted(cliente.cbegin(), cliente.cend()) && cliente.first() >= 0, sent->body.constData());
    // Within the address, from its own key on.
    const QByteArray address = sent->body.mid(sent->body.indexOf("\"codEndereco\":"));
    const QList<qsizetype> inAddress =
        positions(address, {"codEndereco", "codCliente", "logradouro", "numero", "bairro", "cidade", "uf",
                            "complemento", "cep", "flgEnderecoPadrao", "isActive"});
    // The slice starts at codEndereco, so its position must be 0. The address's own codCliente is
    // searched within the slice, after the top-level one.
    QVERIFY2(std::is_sorted(inAddress.cbegin(), inAddress.cend()) && inAddress.first() == 0, address.constData());
}

void TestOtherShapes::draftIdOnlyInsideData()
{
    PedidoDraftService drafts(m_api->http, m_api->config);
    PedidoDraft draft;
    draft.codCliente = OtherShapesPeer::kFirstCliente;
    draft.flgFormaEntrega = QStringLiteral("R");
    const auto created = TaskOutcomes::await(drafts.createDraft(draft));
    QVERIFY2(created.value, qPrintable(created.message()));
    // The draft key is read from inside data only; the peer's first draft gets the key 1.
    QCOMPARE(*created.value, 1);
    // Read back as a list of one.
    const auto read = TaskOutcomes::await(drafts.getDraft(*created.value));
    QVERIFY2(read.value, qPrintable(read.message()));
    QCOMPARE(read.value->codCliente, std::optional<int>(OtherShapesPeer::kFirstCliente));
}

void TestOtherShapes::paymentsBareAndRefused()
{
    PagamentoService pagamentos(m_api->http, m_api->config, m_api->outbox);
    const auto resumo = TaskOutcomes::await(pagamentos.getPagamentosPedido(OtherShapesPeer::kFirstRol));
    QVERIFY2(resumo.value, qPrintable(resumo.message()));
    // The payment summary comes back without an envelope, and its pending amount equals the order
    // total of 4550.
    QCOMPARE(resumo.value->valorPendente.cents(), 4550);

    const PagamentoRequest paid{OtherShapesPeer::kFirstRol, Money::fromCents(4550), QStringLiteral("DINHEIRO"), 1, {},
                                {}};
    const auto registered = TaskOutcomes::await(pagamentos.registrarManual(paid, Outbox::newKey()));
    QVERIFY2(registered.value, qPrintable(registered.message()));
    // The registration answer is read as a bare record carrying the peer's transaction id.
    QCOMPARE(registered.value->transacaoId, QStringLiteral("outro-1"));

    const PagamentoRequest refused{OtherShapesPeer::kFirstRol, Money::fromCents(OtherShapesPeer::kRefusedFromCents),
                                   QStringLiteral("DINHEIRO"), 1, {}, {}};
    // The peer refuses amounts from kRefusedFromCents, and the service passes on the peer's
    // refusal text unchanged.
    QCOMPARE(TaskOutcomes::await(pagamentos.registrarManual(refused, Outbox::newKey())).message(), OtherShapesPeer::kRefusal);
}

QTEST_GUILESS_MAIN(TestOtherShapes)
#include "tst_othershapes.moc"
