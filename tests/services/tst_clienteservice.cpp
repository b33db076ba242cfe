/*
 * Tests ClienteService in three ways: the static create and update bodies built from a Cliente, a
 * full create, read, update and delete against a reference server started once for the run, and
 * edge cases served by a scripted peer. The server test keeps a cache-backed customer list open
 * and watches each write refresh it. newCustomer feeds both the body checks and the server test
 * with input typed through masks. The tests then show which fields lose their mask on the way out.
 */
#include "ApiFixture.h"
#include "api/Outbox.h"
#include "ReferenceServer.h"
#include "ScriptedHttpPeer.h"
#include "services/ClienteService.h"
#include "services/TabelaPrecoService.h"

#include <QJsonArray>
#include <QTest>

using Peer = ScriptedHttpPeer;

// Customers through the service, against the reference server; a scripted
// peer only for answers a healthy server does not give.
class TestClienteService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void createBodyTakesMaskedInput();
    void updateBody_data();
    void updateBody();
    void createReadUpdateDeleteAgainstTheServer();
    void refusedWritesShowTheirMessages();
    void pagesFallBackOnMissingFigures();
    void readingAllOptionsStopsAtTheCapOrAShortPage_data();
    void readingAllOptionsStopsAtTheCapOrAShortPage();
    void cachedDetailWithoutKeyAsksNothing();

private:
    Cliente newCustomer(int codTabelacao) const;
    std::unique_ptr<ReferenceServer> m_server;
};

void TestClienteService::initTestCase()
{
    m_server = std::make_unique<ReferenceServer>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->output()));
}

// Holds a masked CPF, phones and CEP as a form would hold them. The table link also carries a
// description that the create body is expected to drop.
Cliente TestClienteService::newCustomer(int codTabelacao) const
{
    return Cliente::fromJson(
        {{QStringLiteral("nome"), QStringLiteral("Maria das Graças")},
         {QStringLiteral("celular"), QStringLiteral("(11) 98765-4321")},
         {QStringLiteral("telefone"), QStringLiteral("(11) 3333-4444")},
         {QStringLiteral("email"), QStringLiteral("maria@example.com")},
         {QStringLiteral("cpf"), QStringLiteral("529.982.247-25")},
         {QStringLiteral("flgTipoCliente"), QStringLiteral("F")},
         {QStringLiteral("creditos"), 0},
         {QStringLiteral("isActive"), QStringLiteral("Y")},
         {QStringLiteral("lstEnderecos"),
          QJsonArray{QJsonObject{{QStringLiteral("logradouro"), QStringLiteral("Avenida Paulista")},
                                 {QStringLiteral("numero"), QStringLiteral("1000")},
                                 {QStringLiteral("bairro"), QStringLiteral("Bela Vista")},
                                 {QStringLiteral("cidade"), QStringLiteral("São Paulo")},
                                 {QStringLiteral("uf"), QStringLiteral("SP")},
                                 {QStringLiteral("cep"), QStringLiteral("01310-100")},
                                 {QStringLiteral("flgEnderecoPadrao"), QStringLiteral("Y")}}}},
         {QStringLiteral("lstTabelacoes"),
          QJsonArray{QJsonObject{{QStringLiteral("codTabelacao"), codTabelacao},
                                 {QStringLiteral("flgPadrao"), QStringLiteral("Y")},
                                 {QStringLiteral("desTabelacao"), QStringLiteral("ignorada")}}}}});
}

void TestClienteService::createBodyTakesMaskedInput()
{
    const QJsonObject body = ClienteService::createBody(newCustomer(3));
    // A new customer goes out with code 0, the CPF in digits, an empty CNPJ and the mobile number
    // still masked.
    QCOMPARE(body.value(QStringLiteral("codCliente")).toInt(-1), 0);
    QCOMPARE(body.value(QStringLiteral("cpf")).toString(), QStringLiteral("52998224725"));
    QCOMPARE(body.value(QStringLiteral("cnpj")).toString(), QString());
    QCOMPARE(body.value(QStringLiteral("celular")).toString(), QStringLiteral("(11) 98765-4321"));
    // toString with a default returns that default unless the value is a string. An empty result
    // here therefore means the key is sent as an empty string, not left out or null.
    QCOMPARE(body.value(QStringLiteral("dtaNascimento")).toString(QStringLiteral("absent")), QString());
    const QJsonObject address = body.value(QStringLiteral("lstEnderecos")).toArray().first().toObject();
    // The CEP loses its mask, and the new address has code 0, an empty complemento and isActive Y
    // although the input had no such field.
    QCOMPARE(address.value(QStringLiteral("cep")).toString(), QStringLiteral("01310100"));
    QCOMPARE(address.value(QStringLiteral("codEndereco")).toInt(-1), 0);
    QCOMPARE(address.value(QStringLiteral("complemento")).toString(QStringLiteral("absent")), QString());
    QCOMPARE(address.value(QStringLiteral("isActive")).toString(), QStringLiteral("Y"));
    // keys() is sorted; only the code and the default flag of the table link are sent.
    QCOMPARE(body.value(QStringLiteral("lstTabelacoes")).toArray().first().toObject().keys(),
             (QStringList{QStringLiteral("codTabelacao"), QStringLiteral("flgPadrao")}));
    QCOMPARE(ClienteService::createBody(Cliente()).value(QStringLiteral("lstEnderecos")).toArray().size(), 0);
}

void TestClienteService::updateBody_data()
{
    QTest::addColumn<QJsonObject>("data");
    QTest::addColumn<QJsonObject>("expected"); // the keys to check

    // The customer id passed to updateBody, 42, lands in codCliente. An empty CPF stays an empty
    // string, while a masked CNPJ turns to digits.
    QTest::newRow("empty cpf is sent empty, masked cnpj as digits")
        << QJsonObject{{QStringLiteral("cpf"), QString()},
                       {QStringLiteral("cnpj"), QStringLiteral("11.222.333/0001-81")}}
        << QJsonObject{{QStringLiteral("cpf"), QString()},
                       {QStringLiteral("cnpj"), QStringLiteral("11222333000181")},
                       {QStringLiteral("codCliente"), 42}};
    QTest::newRow("name as typed") << QJsonObject{{QStringLiteral("nome"), QStringLiteral("Ana")}}
                                   << QJsonObject{{QStringLiteral("nome"), QStringLiteral("Ana")}};
}

void TestClienteService::updateBody()
{
    QFETCH(QJsonObject, data);
    QFETCH(QJsonObject, expected);
    const QJsonObject body = ClienteService::updateBody(42, Cliente::fromJson(data));
    // Only the keys listed in expected are compared; other keys in the body are not checked.
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it)
        QCOMPARE(body.value(it.key()), it.value());
}

void TestClienteService::createReadUpdateDeleteAgainstTheServer()
{
    ApiFixture api(m_server->baseUrl());
    QVERIFY(api.session.signIn(ReferenceServer::company, QStringLiteral("admin"),
                               ReferenceServer::adminPassword));
    ClienteService clientes(api.http, api.config, api.cache, api.outbox);
    TabelaPrecoService tabelas(api.http, api.config, api.cache);

    // At least two price tables are needed: the first is linked on create, the second added on
    // update.
    const auto options = TaskOutcomes::await(tabelas.queryForFilter());
    QVERIFY2(options.value && options.value->size() >= 2, qPrintable(options.message()));
    const int tabela = options.value->at(0).value().toInt();

    // A list on screen, to see the write refresh it.
    ListQuery query;
    query.pageNum = 1;
    query.itemsPerPage = 10;
    query.defFilter = QStringLiteral("Graças");
    // The list query is keyed by listKey so that writes through the service can find and refresh
    // it. Before the create, nothing matches Graças.
    CacheQuery onScreen(api.cache);
    onScreen.setKey(ClienteService::listKey(query), clientes.listFetcher(query));
    QTRY_VERIFY(onScreen.hasData());
    QCOMPARE(PagedResults::fromJson(onScreen.data()).totalRecords, 0);

    const auto created = TaskOutcomes::await(clientes.createCliente(newCustomer(tabela), Outbox::newKey()));
    QVERIFY2(created.value, qPrintable(created.message()));
    const int cod = created.value->codCliente;
    QVERIFY(cod > 0);
    // Right after the create returns, the list is already refetching, and it settles at one
    // record.
    QVERIFY(onScreen.isFetching());
    QTRY_COMPARE(PagedResults::fromJson(onScreen.data()).totalRecords, 1);

    // cachedCliente's value holds a result that may be empty, hence the double dereference.
    const auto read = TaskOutcomes::await(clientes.cachedCliente(cod));
    const Cliente stored = **read.value;
    // Read back, the CPF and CEP are digits and the mobile keeps its mask. The table link has a
    // description filled by the server.
    QCOMPARE(stored.cpf, QStringLiteral("52998224725"));
    QCOMPARE(stored.celular, QStringLiteral("(11) 98765-4321"));
    QCOMPARE(stored.lstEnderecos.size(), 1);
    QCOMPARE(stored.lstEnderecos[0].cep, QStringLiteral("01310100"));
    QCOMPARE(stored.lstTabelacoes[0].codTabelacao, tabela);
    QVERIFY(!stored.lstTabelacoes[0].desTabelacao.isEmpty());

    // Edit: keep the stored address, add a second one, link a second table.
    Cliente edited = stored;
    edited.nome = QStringLiteral("Maria das Graças Souza");
    edited.lstEnderecos[0].flgEnderecoPadrao = QStringLiteral("N");
    Endereco second;
    second.logradouro = QStringLiteral("Rua Augusta");
    second.numero = QStringLiteral("S/N");
    second.cep = QStringLiteral("01305-000");
    second.cidade = QStringLiteral("São Paulo");
    second.uf = QStringLiteral("SP");
    second.flgEnderecoPadrao = QStringLiteral("Y");
    edited.lstEnderecos.append(second);
    edited.lstTabelacoes.append({cod, options.value->at(1).value().toInt(), QStringLiteral("N"), {}, {}});
    // The stored address keeps its code in the update body, while the added one goes out with code
    // 0 and the customer's code.
    const QJsonObject body = ClienteService::updateBody(cod, edited);
    const QJsonArray addresses = body.value(QStringLiteral("lstEnderecos")).toArray();
    QCOMPARE(addresses[0].toObject().value(QStringLiteral("codEndereco")).toInt(),
             stored.lstEnderecos[0].codEndereco);
    QCOMPARE(addresses[1].toObject().value(QStringLiteral("codEndereco")).toInt(-1), 0);
    QCOMPARE(addresses[1].toObject().value(QStringLiteral("codCliente")).toInt(), cod);

    const auto updated = TaskOutcomes::await(clientes.updateCliente(cod, edited));
    QVERIFY2(updated.value, qPrintable(updated.message()));
    const Cliente reread = **TaskOutcomes::await(clientes.cachedCliente(cod)).value;
    QCOMPARE(reread.nome, QStringLiteral("Maria das Graças Souza"));
    QCOMPARE(reread.lstEnderecos.size(), 2);
    QCOMPARE(reread.lstTabelacoes.size(), 2);

    const auto found = TaskOutcomes::await(
        clientes.queryForFilter(QStringLiteral("Graças Souza"), 1, 30, QStringLiteral("description asc")));
    // The option for the renamed customer carries the CPF digits in details.
    QCOMPARE(found.value->size(), 1);
    QCOMPARE(found.value->first().details, QStringLiteral("52998224725"));

    QVERIFY(TaskOutcomes::await(clientes.deleteCliente(cod)).value);
    // Deleting also refreshes the open list, back to zero records.
    QTRY_COMPARE(PagedResults::fromJson(onScreen.data()).totalRecords, 0);
}

void TestClienteService::refusedWritesShowTheirMessages()
{
    ApiFixture api(m_server->baseUrl());
    QVERIFY(api.session.signIn(ReferenceServer::company, QStringLiteral("admin"),
                               ReferenceServer::adminPassword));
    ClienteService clientes(api.http, api.config, api.cache, api.outbox);

    // The server's own explanation reaches the user on a create...
    const auto created = TaskOutcomes::await(
        clientes.createCliente(Cliente::fromJson({{QStringLiteral("nome"), QStringLiteral("Sem celular")}}), Outbox::newKey()));
    // A customer with only a name is refused, and the server's own text comes back rather than the
    // fixed fallback.
    QVERIFY(created.error);
    QVERIFY(!created.message().isEmpty());
    QVERIFY(created.message() != QLatin1String("Falha ao criar cliente"));
    // ...but not on an update or a delete.
    QCOMPARE(TaskOutcomes::await(clientes.updateCliente(999999, Cliente::fromJson({{QStringLiteral("nome"),
                                                                                    QStringLiteral("x")}})))
                 .message(),
             QStringLiteral("Falha ao atualizar cliente"));
    QCOMPARE(TaskOutcomes::await(clientes.deleteCliente(999999)).message(),
             QStringLiteral("Falha ao deletar cliente"));
    // Reading a missing customer also gives its fixed text.
    QCOMPARE(TaskOutcomes::await(clientes.getClienteById(999999)).message(),
             QStringLiteral("Falha ao buscar cliente"));
}

void TestClienteService::pagesFallBackOnMissingFigures()
{
    // Builds 23 rows while the reply reports zeros for every figure. The service then counts the
    // rows itself: 23 records and, at 10 per page, 3 pages, since 23 / 10 rounds up to 3.
    QByteArray items = "[";
    for (int i = 0; i < 23; ++i)
        items += (i ? "," : "") + QByteArray(R"({"codCliente":)") + QByteArray::number(i + 1) + "}";
    items += "]";
    Peer peer;
    peer.answerInOrder(
        {Peer::json(200,
                    R"({"success":true,"data":)" + items +
                        R"(,"pagination":{"totalRecords":0,"pageNum":1,"itemsPerPage":10,"totalPages":0}})"),
         Peer::json(200, R"({"success":true,"data":[]})")});
    ApiFixture api(peer.baseUrl());
    ClienteService clientes(api.http, api.config, api.cache, api.outbox);
    ListQuery query;
    query.pageNum = 1;
    query.itemsPerPage = 10;
    const auto page = TaskOutcomes::await(clientes.getAllClientes(query));
    QCOMPARE(page.value->items.size(), 23);
    QCOMPARE(page.value->totalRecords, 23);
    QCOMPARE(page.value->totalPages, 3);
    // A query with no filter sends only the paging parameters.
    QCOMPARE(peer.requests().constFirst().path, QByteArray("/api/Clientes/v1?pageNum=1&itemsPerPage=10"));

    // The second reply has no pagination object and comes back as the load failure message.
    QCOMPARE(TaskOutcomes::await(clientes.getAllClientes(query)).message(),
             QStringLiteral("Falha ao carregar clientes"));
}

void TestClienteService::readingAllOptionsStopsAtTheCapOrAShortPage_data()
{
    QTest::addColumn<int>("rowsPerPage");
    QTest::addColumn<int>("requests");
    QTest::addColumn<int>("rows");
    // At 200 rows per page with 30 pages reported, reading stops at 25 requests, 5000 rows. A page
    // of 150 rows, shorter than the 200 asked for, ends the reading after one request.
    QTest::newRow("30 pages reported, cap reached after 25") << 200 << 25 << 5000;
    QTest::newRow("a short page ends the reading") << 150 << 1 << 150;
}

void TestClienteService::readingAllOptionsStopsAtTheCapOrAShortPage()
{
    QFETCH(int, rowsPerPage);
    QFETCH(int, requests);
    QFETCH(int, rows);
    QByteArray page = "[";
    for (int i = 0; i < rowsPerPage; ++i)
        page += (i ? "," : "") + QByteArray(R"({"code":"1","description":"x"})");
    page += "]";
    // Every request gets the same page and the same claim of 30 pages, so only the cap or a short
    // page can stop the loop.
    Peer peer([&page](const Peer::Request &) {
        return Peer::json(200, R"({"success":true,"data":)" + page + R"(,"pagination":{"totalPages":30}})");
    });
    ApiFixture api(peer.baseUrl());
    ClienteService clientes(api.http, api.config, api.cache, api.outbox);
    const auto all = TaskOutcomes::await(clientes.queryForFilterAll());
    QCOMPARE(all.value->size(), rows);
    QCOMPARE(peer.requests().size(), requests);
    // The first request asks for 200 rows ordered by description, with the space encoded as a plus
    // sign.
    QCOMPARE(
        peer.requests().constFirst().path,
        QByteArray("/api/Clientes/v1/queryForFilter?pageNum=1&itemsPerPage=200&newOrderBy=description+asc"));
}

void TestClienteService::cachedDetailWithoutKeyAsksNothing()
{
    Peer peer;
    ApiFixture api(peer.baseUrl());
    ClienteService clientes(api.http, api.config, api.cache, api.outbox);
    // Customer code 0 gives an empty result without sending any request.
    QVERIFY(!*TaskOutcomes::await(clientes.cachedCliente(0)).value);
    QVERIFY(peer.requests().isEmpty());
}

QTEST_GUILESS_MAIN(TestClienteService)
#include "tst_clienteservice.moc"
