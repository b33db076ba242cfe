/*
 * Drives NovoPedidoForm directly, with no widgets, against a ReferenceServer started once in
 * initTestCase, where one product, two price tables and two customers are seeded and their codes
 * kept in members. Each test builds its own form through makeForm, so forms share only the
 * services and the server-side records, never cart or customer state. A customer load is awaited
 * with QCoro::waitFor before any step that needs it, because the form's table, address and pricing
 * come from that load. The last two tests use ProductSearch alone, with no table, for catalogue
 * lookups and Enter handling.
 */
#include "ApiFixture.h"
#include "api/Outbox.h"
#include "ReferenceServer.h"
#include "pages/novoPedido/NovoPedidoForm.h"
#include "services/ClienteCache.h"
#include "services/ClienteService.h"
#include "services/PedidoService.h"
#include "services/ProdutoService.h"
#include "services/TabelaPrecoService.h"

#include <QJsonArray>
#include <QTest>

// The order entry form without widgets, against the reference server: what
// blocks saving, the request it sends, tables and customers as they load.
class TestNovoPedidoForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void problems_data();
    void problems();
    void leavingDeliveryForgetsTheAddress();
    void anotherTableKeepsTheCartPrices();
    void lotsOnlyOrderAndTheBody();
    void eachOrderIsEmittedWhenSaved();
    void unreadableTableFallsBackToStandardPrices();
    void customerCacheLastsTenMinutes();
    void catalogueSearchWithoutATable();
    void enterActsOnTheTextInTheField();

private:
    // Builds a form over the shared services; the clock defaults to the current time, and tests
    // that check derived dates or emission times pass a lambda over a local QDateTime they move
    // themselves.
    std::unique_ptr<NovoPedidoForm> makeForm(NovoPedidoForm::Clock clock = &QDateTime::currentDateTime);

    std::unique_ptr<ReferenceServer> m_server;
    std::unique_ptr<ApiFixture> m_api;
    std::unique_ptr<ClienteService> m_clientes;
    std::unique_ptr<ClienteCache> m_cache;
    std::unique_ptr<TabelaPrecoService> m_tabelas;
    std::unique_ptr<ProdutoService> m_produtos;
    std::unique_ptr<PedidoService> m_pedidos;
    // Codes returned by the server for the seeded records; both customer codes must come back
    // positive or initTestCase fails.
    int m_codCliente = 0;
    int m_semEndereco = 0;
    // Table A prices the product at 7000 cents and is the default for both customers; table B
    // prices it at 6000 and is linked only to m_codCliente. Both charge 1000 cents per kg.
    int m_tabelaA = 0;
    int m_tabelaB = 0;
    // Standard price 8000 cents, used when no table price applies.
    int m_produto = 0;
};

void TestNovoPedidoForm::initTestCase()
{
    m_server = std::make_unique<ReferenceServer>();
    // A server that failed to start puts its output in the failure message, instead of later calls
    // failing without a reason.
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->output()));
    m_api = std::make_unique<ApiFixture>(m_server->baseUrl());
    // The services built below share this signed-in session's http, config and cache, so seeding
    // and every form act as the admin user.
    QVERIFY(m_api->session.signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword));
    m_clientes = std::make_unique<ClienteService>(m_api->http, m_api->config, m_api->cache, m_api->outbox);
    // The form reads customers only through this cache, which wraps the same ClienteService used
    // for seeding.
    m_cache = std::make_unique<ClienteCache>(*m_clientes);
    m_tabelas = std::make_unique<TabelaPrecoService>(m_api->http, m_api->config, m_api->cache);
    m_produtos = std::make_unique<ProdutoService>(m_api->http, m_api->config, m_api->cache);
    m_pedidos = std::make_unique<PedidoService>(m_api->http, m_api->config, m_api->cache, m_api->outbox);

    Produto produto;
    produto.desProduto = QStringLiteral("Vestido de Festa Formulário");
    produto.precoPadrao = Money::fromCents(8000);
    // The product is created before the tables, because each table's price list refers to its
    // code.
    m_produto = TaskOutcomes::await(m_produtos->createProduto(produto)).value->codProduto;
    // Creates a table at 1000 cents per kg, then gives it its own price for the product; the
    // returned code is the one the customers link to.
    const auto tabela = [this](const QString &name, qint64 cents) {
        Tabelacao nova;
        nova.desTabelacao = name;
        nova.precoTotalKg = Money::fromCents(1000);
        const int cod = TaskOutcomes::await(m_tabelas->createTabelaPreco(nova)).value->codTabelacao;
        TaskOutcomes::await(
            m_tabelas->updateProdutos(cod, {{m_produto, {}, Money::fromCents(cents), std::nullopt, true}}));
        return cod;
    };
    m_tabelaA = tabela(QStringLiteral("Formulário A"), 7000);
    m_tabelaB = tabela(QStringLiteral("Formulário B"), 6000);
    Cliente cliente;
    cliente.nome = QStringLiteral("Cliente do Formulário");
    cliente.celular = QStringLiteral("(13) 99111-2222");
    Endereco endereco;
    endereco.logradouro = QStringLiteral("Avenida Ana Costa");
    endereco.cidade = QStringLiteral("Santos");
    endereco.uf = QStringLiteral("SP");
    endereco.cep = QStringLiteral("11060002");
    endereco.flgEnderecoPadrao = QStringLiteral("Y");
    cliente.lstEnderecos = {endereco};
    // Table A is flagged Y and table B N, so loading this customer selects table A, as
    // anotherTableKeepsTheCartPrices checks; the single address is flagged Y as well.
    cliente.lstTabelacoes = {{0, m_tabelaA, QStringLiteral("Y"), {}, {}}, {0, m_tabelaB, QStringLiteral("N"), {}, {}}};
    m_codCliente = TaskOutcomes::await(m_clientes->createCliente(cliente, Outbox::newKey())).value->codCliente;
    Cliente sem;
    sem.nome = QStringLiteral("Cliente Sem Endereço");
    sem.celular = QStringLiteral("(13) 99111-3333");
    // No address and only table A: with form E this customer raises the address problem that the
    // problems rows rely on.
    sem.lstTabelacoes = {{0, m_tabelaA, QStringLiteral("Y"), {}, {}}};
    m_semEndereco = TaskOutcomes::await(m_clientes->createCliente(sem, Outbox::newKey())).value->codCliente;
    QVERIFY(m_codCliente > 0 && m_semEndereco > 0);
}

std::unique_ptr<NovoPedidoForm> TestNovoPedidoForm::makeForm(NovoPedidoForm::Clock clock)
{
    auto form = std::make_unique<NovoPedidoForm>(
        NovoPedidoForm::Services{*m_cache, *m_tabelas, *m_produtos, *m_pedidos}, std::move(clock));
    form->setMayAdd(true);
    return form;
}

void TestNovoPedidoForm::problems_data()
{
    QTest::addColumn<bool>("cliente");
    QTest::addColumn<QString>("forma");
    QTest::addColumn<QStringList>("lines"); // "piece:cents", "lot:grams:rateCents"
    QTest::addColumn<QStringList>("expected");
    const QString semCliente = QStringLiteral("Selecione um cliente");
    const QString semEndereco = QStringLiteral("Selecione um endereço");
    const QString vazio = QStringLiteral("Adicione pelo menos um produto");
    const QString lote = QStringLiteral("Preencha peso e preço/kg dos lotes por peso");
    const QString preco = QStringLiteral("Todos os itens devem ter preço maior que zero");
    // Rows list the expected messages in the form's order of customer, address, empty cart, lots,
    // prices; the whole list is compared, so the order counts too.
    QTest::newRow("nothing yet") << false << "R" << QStringList{} << QStringList{semCliente, vazio};
    QTest::newRow("empty cart") << true << "R" << QStringList{} << QStringList{vazio};
    QTest::newRow("ready") << true << "R" << QStringList{"piece:100"} << QStringList{};
    QTest::newRow("free piece") << true << "R" << QStringList{"piece:0"} << QStringList{preco};
    QTest::newRow("lot without weight") << true << "R" << QStringList{"lot:0:1000"} << QStringList{lote};
    QTest::newRow("lot at zero rate") << true << "R" << QStringList{"lot:1500:0"} << QStringList{lote};
    QTest::newRow("complete lot") << true << "R" << QStringList{"lot:1500:1000"} << QStringList{};
    // Form E, a customer with no address, a free piece and a lot with neither weight nor rate give
    // three problems together, in that order.
    QTest::newRow("delivery without address") << true << "E" << QStringList{"piece:0", "lot:0:0"}
                                              << QStringList{semEndereco, lote, preco};
}

void TestNovoPedidoForm::problems()
{
    QFETCH(bool, cliente);
    QFETCH(QString, forma);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, expected);
    auto form = makeForm();
    // The customer without an address is used, so only form E adds the address problem.
    if (cliente)
        QVERIFY(QCoro::waitFor(form->loadCliente(m_semEndereco)));
    form->setFormaEntrega(forma);
    for (const QString &line : std::as_const(lines)) {
        const QStringList parts = line.split(QLatin1Char(':'));
        // A piece line takes its price straight from the row; anything else is read as a lot.
        if (parts.first() == u"piece") {
            form->cart().addPiece(m_produto, QStringLiteral("Vestido"), {}, Money::fromCents(parts.at(1).toLongLong()));
            continue;
        }
        // addLote is given the rate; a weight of 0 skips commitPeso and leaves the weight unset,
        // which the "lot without weight" row depends on.
        const int row = form->cart().addLote(Money::fromCents(parts.at(2).toLongLong()));
        if (parts.at(1) != u"0")
            form->cart().commitPeso(row, CartModel::pesoText(parts.at(1).toLongLong()));
    }
    QCOMPARE(form->problems(), expected);
    // canSave must agree with problems: true exactly when the list is empty.
    QCOMPARE(form->canSave(), expected.isEmpty());
}

void TestNovoPedidoForm::leavingDeliveryForgetsTheAddress()
{
    auto form = makeForm();
    QVERIFY(QCoro::waitFor(form->loadCliente(m_codCliente)));
    QVERIFY(form->codEndereco()); // the only address is chosen on load
    form->cart().addPiece(m_produto, QStringLiteral("Vestido"), {}, Money::fromCents(100));
    // With the address kept from the load, form E can be saved at once.
    form->setFormaEntrega(QStringLiteral("E"));
    QVERIFY(form->canSave());
    // Switching to R and back drops the address even when there is only one, so it must be picked
    // again.
    form->setFormaEntrega(QStringLiteral("R"));
    form->setFormaEntrega(QStringLiteral("E"));
    QVERIFY(!form->codEndereco());
    QCOMPARE(form->problems(), QStringList{QStringLiteral("Selecione um endereço")});
}

void TestNovoPedidoForm::anotherTableKeepsTheCartPrices()
{
    auto form = makeForm();
    QVERIFY(QCoro::waitFor(form->loadCliente(m_codCliente)));
    // Loading the customer selects the table flagged Y.
    QCOMPARE(form->codTabelacao(), std::optional<int>(m_tabelaA));
    // A description finds the product priced by the current table: 7000 cents under A, not its
    // 8000 standard.
    form->search().setText(QStringLiteral("festa formul"));
    QCOMPARE(form->search().rowCount(), 1);
    form->addProduct(form->search().results().first());
    QCOMPARE(form->cart().line(0).preco.cents(), 7000);
    // Changing the table reprices only new additions; the line already in the cart keeps 7000.
    QCoro::waitFor(form->chooseTabela(m_tabelaB));
    QCOMPARE(form->tabela()->desTabelacao, QStringLiteral("Formulário B"));
    QCOMPARE(form->cart().line(0).preco.cents(), 7000);
    // Searching by code after the change gives table B's 6000 cents.
    form->search().setText(QString::number(m_produto));
    form->addProduct(form->search().results().first());
    QCOMPARE(form->cart().line(1).preco.cents(), 6000);
}

void TestNovoPedidoForm::lotsOnlyOrderAndTheBody()
{
    auto form = makeForm();
    QVERIFY(QCoro::waitFor(form->loadCliente(m_codCliente)));
    // The lot's rate per kg comes from table A: 1000 cents.
    const int row = form->addLote();
    QCOMPARE(form->cart().line(row).precoKg->cents(), 1000);
    // 1,25 kg at 10,00 per kg gives 12,50, i.e. 1250 cents, the total checked after saving.
    form->cart().commitPeso(row, QStringLiteral("1,25"));
    form->setPrazo(QDate(2026, 3, 10));
    // request takes the emission time as an argument, so the body can be compared with fixed
    // strings.
    const QJsonObject body = form->request(QDateTime(QDate(2026, 3, 8), QTime(14, 30))).toJson();
    // Only a lot is in the cart, so produtos is empty and the lot goes under pesagens, with peso
    // in kg and preco in currency units, not cents.
    QCOMPARE(body.value(QLatin1String("produtos")).toArray().size(), 0);
    const QJsonArray lots = body.value(QLatin1String("pesagens")).toArray();
    QCOMPARE(lots.size(), 1);
    QCOMPARE(lots.at(0).toObject().value(QLatin1String("peso")).toDouble(), 1.25);
    QCOMPARE(lots.at(0).toObject().value(QLatin1String("preco")).toDouble(), 12.5);
    // Collected: no address is sent; the promised day at local midnight, in UTC.
    QVERIFY(!body.contains(QLatin1String("codEndereco")));
    // Both expected strings assume a local zone three hours behind UTC: local midnight becomes
    // 03:00Z and 14:30 becomes 17:30Z.
    QCOMPARE(body.value(QLatin1String("dtaPrazo")).toString(), QStringLiteral("2026-03-10T03:00:00.000Z"));
    QCOMPARE(body.value(QLatin1String("dtaEmissao")).toString(), QStringLiteral("2026-03-08T17:30:00.000Z"));
    QCOMPARE(body.value(QLatin1String("codTabelacao")).toInt(), m_tabelaA);
    // Nothing in this test sets a payment state, and the body carries P.
    QCOMPARE(body.value(QLatin1String("flgSituacaoPagamento")).toString(), QStringLiteral("P"));
    // save sends the order to the server; the stored total of 1250 cents is the lot alone.
    const Pedido saved = QCoro::waitFor(form->save());
    QVERIFY(saved.rol > 0);
    QCOMPARE(saved.valorTotal.cents(), 1250);
}

void TestNovoPedidoForm::eachOrderIsEmittedWhenSaved()
{
    QDateTime now(QDate(2026, 5, 4), QTime(9, 0));
    // The clock is a lambda over this local, so moving now moves the form's time.
    auto form = makeForm([&now] { return now; });
    const QDate prazo = form->prazo();
    // The promised date starts two days after the clock's date.
    QCOMPARE(prazo, QDate(2026, 5, 6));
    QList<int> rols;
    for (int order = 0; order < 2; ++order) {
        // The customer is loaded again for each order, since a save leaves the form without one.
        QVERIFY(QCoro::waitFor(form->loadCliente(m_codCliente)));
        form->cart().addPiece(m_produto, QStringLiteral("Vestido"), {}, Money::fromCents(100));
        // The clock moves an hour before each save; stored emission times of 10:00 and 11:00 show
        // the time is read at save, not when the form or customer was loaded.
        now = now.addSecs(3600);
        rols << QCoro::waitFor(form->save()).rol;
        // Each save empties the cart but keeps the promised date, so the second order reuses it.
        QVERIFY(form->cart().isEmpty());
        QCOMPARE(form->prazo(), prazo);
    }
    for (int order = 0; order < 2; ++order) {
        const Pedido stored = QCoro::waitFor(m_pedidos->getPedidoById(rols.at(order)));
        QCOMPARE(serverDateTime(stored.dtaEmissao), QDateTime(QDate(2026, 5, 4), QTime(10 + order, 0)));
    }
}

void TestNovoPedidoForm::unreadableTableFallsBackToStandardPrices()
{
    auto form = makeForm();
    QVERIFY(QCoro::waitFor(form->loadCliente(m_codCliente)));
    // An unknown table code leaves no table but still lets products be added.
    QCoro::waitFor(form->chooseTabela(999999));
    QVERIFY(!form->tabela());
    QVERIFY(form->canAddProducts());
    // With no table, resolvePreco returns the fallback it is given, here the standard 8000 cents.
    QCOMPARE(form->search().resolvePreco(m_produto, Money::fromCents(8000)).cents(), 8000);
    // An unreadable customer is removed.
    QVERIFY(!QCoro::waitFor(form->loadCliente(999999)));
    QVERIFY(!form->cliente());
    // The failed load also clears the loading flag, so the form does not stay busy.
    QVERIFY(!form->isClienteLoading());
}

void TestNovoPedidoForm::customerCacheLastsTenMinutes()
{
    QDateTime now = QDateTime::currentDateTimeUtc();
    // The cache takes its clock from this local, so expiry is tested without waiting.
    ClienteCache cache(*m_clientes, [&now] { return now; });
    const Cliente first = QCoro::waitFor(cache.get(m_semEndereco));
    Cliente renamed = first;
    renamed.nome = QStringLiteral("Cliente Renomeado");
    QCoro::waitFor(m_clientes->updateCliente(m_semEndereco, renamed));
    // At 599 seconds the cached record is still returned, though the server already holds the new
    // name.
    now = now.addSecs(599);
    QCOMPARE(QCoro::waitFor(cache.get(m_semEndereco)).nome, first.nome);
    // At exactly 600 seconds the entry has expired and the next get reads the server.
    now = now.addSecs(1);
    QCOMPARE(QCoro::waitFor(cache.get(m_semEndereco)).nome, QStringLiteral("Cliente Renomeado"));
    renamed.nome = QStringLiteral("Cliente Salvo no Editor");
    QCoro::waitFor(m_clientes->updateCliente(m_semEndereco, renamed));
    // drop removes the entry at once, without waiting for expiry, so the next get reads the edited
    // name.
    cache.drop(m_semEndereco);
    QCOMPARE(QCoro::waitFor(cache.get(m_semEndereco)).nome, QStringLiteral("Cliente Salvo no Editor"));
}

void TestNovoPedidoForm::catalogueSearchWithoutATable()
{
    ProductSearch search(*m_produtos);
    // With no delay the catalogue is asked as soon as the text changes.
    search.setCatalogueDelay(0);
    QVERIFY(!search.searchesTable());
    // A code shows that product alone, at its own price.
    search.setText(QString::number(m_produto));
    // The answer is not there synchronously: right after setText the search is either busy or
    // still empty.
    QVERIFY(search.isSearching() || search.rowCount() == 0);
    QTRY_VERIFY(!search.isSearching() && search.rowCount() == 1);
    QCOMPARE(search.results().first().codProduto, m_produto);
    QCOMPARE(search.results().first().preco.cents(), 8000);
    // The single result is highlighted at once.
    QCOMPARE(search.highlighted(), 0);
    // A description searches the catalogue; an answer to an older text is dropped.
    search.setText(QStringLiteral("festa formul"));
    search.setText(QStringLiteral("nada parecido com isto"));
    // The catalogue is asked after the typing pause: until then the code's
    // result stays, so the wait is for the answer itself.
    QTRY_VERIFY(!search.isSearching() && search.rowCount() == 0);
    // Typed again, the description's own answer is kept: one row.
    search.setText(QStringLiteral("festa formul"));
    QTRY_VERIFY(!search.isSearching() && search.rowCount() == 1);
    // Enter on a code typed with nothing highlighted reads it; an unknown code says so.
    search.clear();
    search.setText(QStringLiteral("999999"));
    QTRY_VERIFY(!search.isSearching());
    const ProductSearch::Pick missing = QCoro::waitFor(search.pickForEnter());
    // An unknown code gives no result and a message that names the code.
    QVERIFY(!missing.result);
    QCOMPARE(missing.error, QStringLiteral("Nenhum produto encontrado com o código 999999."));
}

void TestNovoPedidoForm::enterActsOnTheTextInTheField()
{
    ProductSearch search(*m_produtos);
    // Typing never pauses long enough here: only Enter runs the search.
    search.setCatalogueDelay(600000);
    search.setText(QStringLiteral("festa formul"));
    // pickForEnter runs the search for the current text itself and returns the first match.
    const ProductSearch::Pick byName = QCoro::waitFor(search.pickForEnter());
    QVERIFY(byName.result);
    QCOMPARE(byName.result->codProduto, m_produto);
    // Those results are still listed when Enter comes for other text.
    QCOMPARE(search.highlighted(), 0);
    // New text while the old list is still highlighted: Enter must read the code in the field, not
    // take the highlighted row.
    search.setText(QStringLiteral("999999"));
    const ProductSearch::Pick unknown = QCoro::waitFor(search.pickForEnter());
    QVERIFY(!unknown.result);
    QCOMPARE(unknown.error, QStringLiteral("Nenhum produto encontrado com o código 999999."));
}

// Runs without a GUI application, as no widgets are created here.
QTEST_GUILESS_MAIN(TestNovoPedidoForm)
#include "tst_novopedidoform.moc"
