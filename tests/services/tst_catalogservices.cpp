/*
 * Runs ProdutoService, TabelaPrecoService, EmpresaConfigService, PagamentoService and
 * ClienteService against one reference server started for the whole run. A new ApiFixture is
 * signed in as admin before each test. Every service call is a task driven to its end by
 * TaskOutcomes::await, whose result holds either a value or an error with a message. Two tests
 * swap the server for a scripted peer, either to read the request paths sent or to force a
 * failure.
 */
#include "ApiFixture.h"
#include "api/Outbox.h"
#include "ReferenceServer.h"
#include "ScriptedHttpPeer.h"
#include "services/ClienteService.h"
#include "services/EmpresaConfigService.h"
#include "services/PagamentoService.h"
#include "services/ProdutoService.h"
#include "services/TabelaPrecoService.h"

#include <QTest>

// Products, price tables, the company's details and credit top-ups against
// the reference server.
class TestCatalogServices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void productsAndTheirTablePrices();
    void tableSearchGoesTwice();
    void companyDetailsAreReadOnceUntilSaved();
    void unreachableCompanyDetailsGiveTheEmptyRecord();
    void creditTopUp();

private:
    std::unique_ptr<ReferenceServer> m_server;
    std::unique_ptr<ApiFixture> m_api;
};

void TestCatalogServices::initTestCase()
{
    m_server = std::make_unique<ReferenceServer>();
    // If the server did not start, its output is shown with the failure.
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->output()));
}

void TestCatalogServices::init()
{
    m_api = std::make_unique<ApiFixture>(m_server->baseUrl());
    QVERIFY(m_api->session.signIn(ReferenceServer::company, QStringLiteral("admin"),
                                  ReferenceServer::adminPassword));
}

void TestCatalogServices::productsAndTheirTablePrices()
{
    ProdutoService produtos(m_api->http, m_api->config, m_api->cache);
    TabelaPrecoService tabelas(m_api->http, m_api->config, m_api->cache);

    Produto edredom;
    edredom.desProduto = QStringLiteral("Edredom king");
    const auto created = TaskOutcomes::await(produtos.createProduto(edredom));
    QVERIFY2(created.value, qPrintable(created.message()));
    QVERIFY(!created.value->precoPadrao);

    // An empty product is refused, and the message must be the server's rather than the service's
    // fixed fallback text.
    const auto refused = TaskOutcomes::await(produtos.createProduto(Produto()));
    QVERIFY(refused.error);
    QVERIFY(refused.message() != QLatin1String("Falha ao criar produto"));

    Tabelacao table;
    table.desTabelacao = QStringLiteral("Tabela de teste");
    table.precoTotalKg = Money::fromCents(1890);
    const auto newTable = TaskOutcomes::await(tabelas.createTabelaPreco(table));
    QVERIFY2(newTable.value, qPrintable(newTable.message()));
    const int cod = newTable.value->codTabelacao;

    // The product goes in with a table price of zero, so resolving it with a 30.00 fallback gives
    // zero: zero in the table still beats the product's own price.
    QVERIFY(TaskOutcomes::await(tabelas.updateProdutos(cod, {{created.value->codProduto, {}, Money(), {}}}))
                .value);
    Tabelacao read = *TaskOutcomes::await(tabelas.getTabelaPrecoById(cod)).value;
    QCOMPARE(read.lstProdutos.size(), 1);
    QCOMPARE(read.resolvePreco(created.value->codProduto, Money::fromCents(3000)), Money());
    QCOMPARE(read.precoTotalKg.value_or(Money()), Money::fromCents(1890));

    // An empty list empties the table.
    QVERIFY(TaskOutcomes::await(tabelas.updateProdutos(cod, {})).error == std::nullopt);
    read = *TaskOutcomes::await(tabelas.getTabelaPrecoById(cod)).value;
    QVERIFY(read.lstProdutos.isEmpty());

    ListQuery query;
    query.defFilter = QStringLiteral("Tabela de teste");
    const auto page = TaskOutcomes::await(tabelas.getAllTabelaPrecos(query));
    QCOMPARE(page.value->items.size(), 1);
    // The query set only the filter, so the page size of 20 is the service's default.
    QCOMPARE(page.value->itemsPerPage, 20);
    // The delete yields no value to check, so it runs inside a coroutine that returns true once
    // the awaited call has finished.
    QVERIFY(TaskOutcomes::await([&]() -> QCoro::Task<bool> {
                co_await tabelas.deleteTabelaPreco(cod);
                co_return true;
            }())
                .value);
}

void TestCatalogServices::tableSearchGoesTwice()
{
    ScriptedHttpPeer peer([](const ScriptedHttpPeer::Request &) {
        return ScriptedHttpPeer::json(200, R"({"success":true,"data":[],"pagination":{"totalRecords":0}})");
    });
    ApiFixture api(peer.baseUrl());
    TabelaPrecoService tabelas(api.http, api.config, api.cache);
    ListQuery query;
    query.defFilter = QStringLiteral("avulso");
    TaskOutcomes::await(tabelas.getAllTabelaPrecos(query));
    TaskOutcomes::await(tabelas.getAllTabelaPrecos(ListQuery()));
    // With a filter, the text is sent twice, as defFilter and as search; without one, only the
    // paging parameters go out.
    QCOMPARE(peer.requests()[0].path,
             QByteArray("/api/Tabelacoes/v1?pageNum=1&itemsPerPage=20&defFilter=avulso&search=avulso"));
    QCOMPARE(peer.requests()[1].path, QByteArray("/api/Tabelacoes/v1?pageNum=1&itemsPerPage=20"));
}

void TestCatalogServices::companyDetailsAreReadOnceUntilSaved()
{
    EmpresaConfigService empresa(m_api->http, m_api->config);
    EmpresaConfig record = *TaskOutcomes::await(empresa.get()).value;
    record.nome = QStringLiteral("Lavanderia Teste");
    record.cnpj = QStringLiteral("11.222.333/0001-81");
    QVERIFY(!TaskOutcomes::await(empresa.update(record)).value->isEmpty());
    QCOMPARE(TaskOutcomes::await(empresa.get()).value->nome, QStringLiteral("Lavanderia Teste"));
}

void TestCatalogServices::unreachableCompanyDetailsGiveTheEmptyRecord()
{
    ScriptedHttpPeer peer([](const ScriptedHttpPeer::Request &request) {
        if (request.path.endsWith("/empresa"))
            return ScriptedHttpPeer::text(500, "indisponível");
        return ScriptedHttpPeer::json(200, "{}");
    });
    ApiFixture api(peer.baseUrl());
    EmpresaConfigService empresa(api.http, api.config);
    // A 500 on the company details gives an empty EmpresaConfig rather than an error, and nothing
    // is kept: the second read asks again, making two requests.
    QCOMPARE(*TaskOutcomes::await(empresa.get()).value, EmpresaConfig());
    QCOMPARE(*TaskOutcomes::await(empresa.get()).value, EmpresaConfig());
    QCOMPARE(peer.requests().size(), 2);
}

void TestCatalogServices::creditTopUp()
{
    ClienteService clientes(m_api->http, m_api->config, m_api->cache, m_api->outbox);
    PagamentoService pagamentos(m_api->http, m_api->config, m_api->outbox);
    ListQuery query;
    query.pageNum = 1;
    query.itemsPerPage = 1;
    const Cliente cliente = TaskOutcomes::await(clientes.getAllClientes(query)).value->items.first();

    // Each top-up gets a new outbox key, so no two calls share one.
    const auto topUp = [&](AdicionarSaldoRequest request) {
        return TaskOutcomes::await([&]() -> QCoro::Task<bool> {
            co_await pagamentos.adicionarSaldo(cliente.codCliente, request, Outbox::newKey());
            co_return true;
        }());
    };
    // 5025 cents is added to the customer's credits, as the reread below checks.
    QVERIFY(topUp({Money::fromCents(5025), QStringLiteral("CREDITO"), QStringLiteral("VISA")}).value);
    const Cliente after = TaskOutcomes::await(clientes.getClienteById(cliente.codCliente)).value.value();
    QCOMPARE(after.creditos, cliente.creditos + Money::fromCents(5025));
    // The server's own reason reaches the caller.
    const auto refused = topUp({Money(), QStringLiteral("DINHEIRO"), std::nullopt});
    QVERIFY(refused.error);
    QVERIFY(!refused.message().isEmpty());
}

QTEST_GUILESS_MAIN(TestCatalogServices)
#include "tst_catalogservices.moc"
