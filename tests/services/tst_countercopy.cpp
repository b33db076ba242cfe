/*
 * Tests the counter's local copy of customers, products and price tables (CounterCopy) from two
 * sides. Against the reference server, it checks that a refreshed copy answers searches and reads
 * as the server would, and that later edits and deletions reach it. Against the scripted
 * CounterPeer, it checks several things: which routes a refresh asks, that the change feed is
 * followed version by version, that a failure partway leaves the earlier copy untouched, that
 * close() drops a refresh under way, and that customers kept locally outlast a refresh. Each test
 * opens the copy on ":memory:" or a file in a temporary directory before refreshing. A fixed clock
 * lets refreshedAt() be compared exactly.
 */
#include "ApiFixture.h"
#include "ReferenceServer.h"
#include "ScriptedHttpPeer.h"
#include "services/ClienteService.h"
#include "services/CounterCopy.h"
#include "services/ProdutoService.h"
#include "services/TabelaPrecoService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

using Peer = ScriptedHttpPeer;

namespace {

// Fixed instant returned by every copy's clock, so refreshedAt() can be compared for equality; one
// test adds 600 seconds so that a committed refresh would show.
const QDateTime kNow = QDateTime(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC);

// Keeps only the names, in the order the search returned them, so tests check both which customers
// came back and how they are sorted.
QList<QString> descriptions(const QList<ItemFiltro> &items)
{
    QList<QString> names;
    for (const ItemFiltro &item : items)
        names.append(item.description);
    return names;
}

// The parts of a server the copy reads, scripted: one product, one price
// table, the customers kept here, and the change feed or its absence.
class CounterPeer
{
public:
    // Only HangUp changes what failed() does: it closes the connection. Any other value, None
    // included, answers 500 with a text body.
    enum class Failure { None, ServerError, HangUp };

    // Every request goes through answer() at the time it arrives, so fields changed after
    // construction shape the later replies.
    CounterPeer()
        : peer([this](const Peer::Request &request) { return answer(request); })
    {
    }

    // Builds a server-shaped customer row: active, with no credit, one address whose code is cod *
    // 10 (customer 2 gets 20, which one test checks) and default price table 7, the only table
    // this peer serves.
    static QJsonObject cliente(int cod, const QString &nome, const QString &cpf = {})
    {
        return {{"codCliente", cod}, {"nome", nome}, {"cpf", cpf}, {"isActive", "Y"}, {"creditos", 0},
                {"lstEnderecos", QJsonArray{QJsonObject{{"codEndereco", cod * 10}, {"logradouro", "Rua A"}}}},
                {"lstTabelacoes", QJsonArray{QJsonObject{{"codTabelacao", 7}, {"flgPadrao", "Y"}}}}};
    }

    // Paths come in arrival order with their query strings, because the tests compare them
    // verbatim.
    QList<QByteArray> paths() const
    {
        QList<QByteArray> found;
        for (const Peer::Request &request : peer.requests())
            found.append(request.path);
        return found;
    }

    // A QMap keeps codes ascending, so the list route returns rows in code order.
    QMap<int, QJsonObject> clientes;
    // The feed's answer for each desde; none: the server has no feed.
    std::optional<QHash<qint64, QJsonObject>> feed;
    // The read of this customer, or of this feed page, fails.
    int failingCod = 0;
    // -1 matches no request by default, since the feed is asked from 0 upward.
    qint64 failingDesde = -1;
    Failure failure = Failure::None;
    Peer peer;

private:
    // The extra fields are copied first, so "success" and "data" always overwrite any keys of the
    // same name.
    static Peer::Response ok(const QJsonValue &data, const QJsonObject &extra = {})
    {
        QJsonObject body = extra;
        body.insert("success", true);
        body.insert("data", data);
        return Peer::json(200, QJsonDocument(body).toJson(QJsonDocument::Compact));
    }
    // A single page whose totalRecords equals the row count, so a reader that follows pagination
    // stops after page 1.
    static Peer::Response page(const QJsonArray &rows)
    {
        return ok(rows, {{"pagination", QJsonObject{{"totalRecords", rows.size()}, {"totalPages", 1},
                                                    {"pageNum", 1}, {"itemsPerPage", 1000}}}});
    }
    Peer::Response failed() const
    {
        return failure == Failure::HangUp ? Peer::hangUpNow() : Peer::text(500, "falhou");
    }

    // The feed route must be tested before the "/api/Clientes/v1/" prefix. Otherwise "alteracoes"
    // would be read as a customer code, and toInt() on it gives 0.
    Peer::Response answer(const Peer::Request &request) const
    {
        const QUrl url(QString::fromLatin1(request.path));
        const QString path = url.path();
        const QUrlQuery query(url);
        if (path == u"/api/Produtos/v1")
            return page({QJsonObject{{"codProduto", 3}, {"desProduto", "Camisa Social"}, {"precoPadrao", 12.5}}});
        if (path == u"/api/Tabelacoes/v1")
            return page({QJsonObject{{"codTabelacao", 7}, {"desTabelacao", "Balcão"}}});
        if (path == u"/api/Tabelacoes/v1/7") {
            const QJsonObject table{{"codTabelacao", 7}, {"desTabelacao", "Balcão"},
                                    {"lstProdutos", QJsonArray{QJsonObject{{"codProduto", 3}, {"precoTabelacao", 9.9}}}}};
            return Peer::json(200, QJsonDocument(table).toJson());
        }
        if (path == u"/api/Clientes/v1/alteracoes") {
            // A missing desde parses as 0, the same as a first request.
            const qint64 desde = query.queryItemValue("desde").toLongLong();
            // Failure is checked before the feed exists, so a failing desde fails even for a
            // server without a feed.
            if (desde == failingDesde)
                return failed();
            // A 404 with processMessage stands for a server that lacks the feed route; the copy
            // then reads every customer, as withoutTheFeedEveryCustomerIsRead shows.
            if (!feed)
                return Peer::json(404, R"({"success":false,"processMessage":"Rota não encontrada."})");
            // An unlisted desde gives an empty object as data.
            return ok(feed->value(desde));
        }
        if (path == u"/api/Clientes/v1") {
            QJsonArray rows;
            for (const QJsonObject &row : clientes)
                rows.append(row);
            return page(rows);
        }
        if (path.startsWith(u"/api/Clientes/v1/")) {
            // The last path segment is taken as the code; a non-numeric segment becomes 0.
            const int cod = path.section(u'/', -1).toInt();
            if (cod == failingCod)
                return failed();
            // A single-customer read still answers with an array holding that one row.
            return clientes.contains(cod) ? ok(QJsonArray{clientes.value(cod)})
                                          : Peer::json(404, R"({"success":false})");
        }
        return Peer::text(404, "no route");
    }
};

// A customer the server takes: a mobile phone, one default address and
// one default price table.
Cliente newCliente(const QString &nome, int codTabela)
{
    Cliente cliente;
    cliente.nome = nome;
    cliente.celular = QStringLiteral("(11) 90000-0000");
    Endereco casa;
    casa.logradouro = QStringLiteral("Rua das Flores");
    casa.numero = QStringLiteral("12");
    casa.flgEnderecoPadrao = QStringLiteral("Y");
    cliente.lstEnderecos = {casa};
    // The second field is the table code, which the copy later reports as codTabelacao.
    cliente.lstTabelacoes = {{0, codTabela, QStringLiteral("Y"), {}, {}}};
    return cliente;
}

// One feed answer: the customers changed since desde, the codes removed, the version to ask from
// next time, and whether another page follows at once.
QJsonObject feedPage(const QJsonArray &clientes, const QJsonArray &removidos, qint64 versao, bool haMais)
{
    return {{"clientes", clientes}, {"removidos", removidos}, {"versao", versao}, {"haMais", haMais}};
}

} // namespace

// The counter's copy against the reference server and, for the change feed
// and failures, a scripted server.
class TestCounterCopy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void refreshedCopyAnswersAsTheServer();
    void serverChangesReachTheCopy();
    void withoutTheFeedEveryCustomerIsRead();
    void aRefreshFailingHalfwayLeavesTheCopyWhole_data();
    void aRefreshFailingHalfwayLeavesTheCopyWhole();
    void theFeedIsAskedFromTheLastVersion();
    void closingDropsTheRefreshUnderWay();
    void keptCustomersAreFoundAtOnce();

private:
    // Started once in initTestCase and shared by the tests that use the real server.
    std::unique_ptr<ReferenceServer> m_server;
};

void TestCounterCopy::initTestCase()
{
    m_server = std::make_unique<ReferenceServer>();
    // The server's output is shown when it did not start, since every later test would fail.
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->output()));
}

void TestCounterCopy::refreshedCopyAnswersAsTheServer()
{
    ApiFixture api(m_server->baseUrl());
    QVERIFY(api.session.signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword));
    ClienteService clientes(api.http, api.config, api.cache, api.outbox);
    ProdutoService produtos(api.http, api.config, api.cache);
    TabelaPrecoService tabelas(api.http, api.config, api.cache);

    Produto produto;
    produto.desProduto = QStringLiteral("Tapete Persa Cópia");
    produto.precoPadrao = Money::fromCents(8000);
    // The value is dereferenced unchecked; a failed create stops the test there.
    const int codProduto = TaskOutcomes::await(produtos.createProduto(produto)).value->codProduto;
    Tabelacao tabela;
    tabela.desTabelacao = QStringLiteral("Tabela do balcão");
    const int codTabela = TaskOutcomes::await(tabelas.createTabelaPreco(tabela)).value->codTabelacao;
    QVERIFY(TaskOutcomes::await(tabelas.updateProdutos(codTabela, {{codProduto, {}, Money::fromCents(6550), {}}}))
                .value);

    Cliente joao = newCliente(QStringLiteral("João Cópia da Silva"), codTabela);
    joao.cpf = QStringLiteral("741.852.963-01");
    joao.celular = QStringLiteral("(11) 97777-1234");
    const auto created = TaskOutcomes::await(clientes.createCliente(joao, Outbox::newKey()));
    QVERIFY2(created.value, qPrintable(created.message()));
    Cliente inativo = newCliente(QStringLiteral("João Cópia Inativo"), codTabela);
    inativo.isActive = QStringLiteral("N");
    QVERIFY(TaskOutcomes::await(clientes.createCliente(inativo, Outbox::newKey())).value);

    CounterCopy copy(api.http, api.config, [] { return kNow; });
    QVERIFY(copy.open(QStringLiteral(":memory:")));
    // A copy never refreshed has no refresh time.
    QVERIFY(!copy.refreshedAt().isValid());
    QSignalSpy refreshed(&copy, &CounterCopy::refreshed);
    const auto done = TaskOutcomes::await(copy.refresh());
    QVERIFY2(done.done, qPrintable(done.message()));
    QCOMPARE(refreshed.size(), 1);
    QCOMPARE(copy.refreshedAt(), kNow);

    // The details field holds the CPF without punctuation, so "741.852.963-01" becomes
    // "74185296301".
    const ItemFiltro expected{created.value->codCliente, QString::number(created.value->codCliente),
                              QStringLiteral("João Cópia da Silva"), QStringLiteral("74185296301")};
    // The inactive customer's name also contains "joão cópia" yet is absent, so search leaves out
    // customers whose isActive is "N". Case and accents are ignored in the query.
    QCOMPARE(copy.searchClientes(QStringLiteral("joao copia")), QList<ItemFiltro>{expected});
    QCOMPARE(copy.searchClientes(QStringLiteral("COPIA DA")), QList<ItemFiltro>{expected});
    // A CPF matches whether the query keeps the punctuation or not, and a fragment of the phone
    // number matches too.
    QCOMPARE(copy.searchClientes(QStringLiteral("741.852")), QList<ItemFiltro>{expected});
    QCOMPARE(copy.searchClientes(QStringLiteral("741852963")), QList<ItemFiltro>{expected});
    QCOMPARE(copy.searchClientes(QStringLiteral("97777-12")), QList<ItemFiltro>{expected});

    const std::optional<Cliente> read = copy.cliente(created.value->codCliente);
    QVERIFY(read);
    QCOMPARE(read->lstEnderecos.size(), 1);
    QCOMPARE(read->lstEnderecos.first().logradouro, QStringLiteral("Rua das Flores"));
    QCOMPARE(read->lstTabelacoes.size(), 1);
    QCOMPARE(read->lstTabelacoes.first().codTabelacao, codTabela);
    // The table's description is filled in from the copied table, not from the customer row.
    QCOMPARE(read->lstTabelacoes.first().desTabelacao, QStringLiteral("Tabela do balcão"));

    const std::optional<Tabelacao> prices = copy.tabela(codTabela);
    QVERIFY(prices);
    // The table's 65.50 wins over the fallback of 80.00 passed in.
    QCOMPARE(prices->resolvePreco(codProduto, Money::fromCents(8000)), Money::fromCents(6550));
    QCOMPARE(copy.produto(codProduto)->precoPadrao, Money::fromCents(8000));
    const QList<Produto> found = copy.searchProdutos(QStringLiteral("persa copia"));
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().codProduto, codProduto);
    // Unknown codes give empty optionals rather than default records.
    QVERIFY(!copy.cliente(999999));
    QVERIFY(!copy.tabela(999999));
}

void TestCounterCopy::serverChangesReachTheCopy()
{
    ApiFixture api(m_server->baseUrl());
    QVERIFY(api.session.signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword));
    ClienteService clientes(api.http, api.config, api.cache, api.outbox);
    TabelaPrecoService tabelas(api.http, api.config, api.cache);
    // Uses the first table the server lists; 0 if that entry has no record id.
    const int codTabela = TaskOutcomes::await(tabelas.queryForFilter()).value->first().recordId.value_or(0);
    const auto ana = TaskOutcomes::await(clientes.createCliente(newCliente(QStringLiteral("Ana Mudança"), codTabela), Outbox::newKey()));
    const auto bia = TaskOutcomes::await(clientes.createCliente(newCliente(QStringLiteral("Bia Mudança"), codTabela), Outbox::newKey()));
    QVERIFY2(ana.value && bia.value, qPrintable(ana.message() + bia.message()));
    const Cliente storedAna = *ana.value;
    const Cliente storedBia = *bia.value;

    CounterCopy copy(api.http, api.config, [] { return kNow; });
    QVERIFY(copy.open(QStringLiteral(":memory:")));
    QVERIFY(TaskOutcomes::await(copy.refresh()).done);
    // Results come sorted by name.
    QCOMPARE(descriptions(copy.searchClientes(QStringLiteral("mudanca"))),
             (QList<QString>{QStringLiteral("Ana Mudança"), QStringLiteral("Bia Mudança")}));

    Cliente renamed = storedAna;
    renamed.nome = QStringLiteral("Ana Mudança Nova");
    QVERIFY(TaskOutcomes::await(clientes.updateCliente(storedAna.codCliente, renamed)).value);
    QVERIFY(TaskOutcomes::await(clientes.deleteCliente(storedBia.codCliente)).value);
    // A second refresh of the same open copy applies the rename and drops the deleted customer.
    QVERIFY(TaskOutcomes::await(copy.refresh()).done);
    QCOMPARE(descriptions(copy.searchClientes(QStringLiteral("mudanca"))),
             QList<QString>{QStringLiteral("Ana Mudança Nova")});
    QCOMPARE(copy.cliente(storedAna.codCliente)->nome, QStringLiteral("Ana Mudança Nova"));
    QVERIFY(!copy.cliente(storedBia.codCliente));
}

void TestCounterCopy::withoutTheFeedEveryCustomerIsRead()
{
    // This peer has no feed, so its 404 sends the copy to the full read: the list, then each
    // customer by code.
    CounterPeer server;
    server.clientes = {{1, CounterPeer::cliente(1, QStringLiteral("Érica"), QStringLiteral("11122233344"))},
                       {2, CounterPeer::cliente(2, QStringLiteral("Daniel"))}};
    ApiFixture api(server.peer.baseUrl());
    CounterCopy copy(api.http, api.config, [] { return kNow; });
    QVERIFY(copy.open(QStringLiteral(":memory:")));
    QVERIFY(TaskOutcomes::await(copy.refresh()).done);

    const QList<QByteArray> paths = server.paths();
    // The feed is still tried first, from version 0 with a limit of 1000.
    QVERIFY(paths.contains("/api/Clientes/v1/alteracoes?desde=0&limite=1000"));
    QVERIFY(paths.contains("/api/Clientes/v1?pageNum=1&itemsPerPage=1000"));
    QVERIFY(paths.contains("/api/Clientes/v1/1"));
    QVERIFY(paths.contains("/api/Clientes/v1/2"));
    // An empty query lists every active customer, sorted by name, with "Érica" after "Daniel".
    QCOMPARE(descriptions(copy.searchClientes(QString())), (QList<QString>{QStringLiteral("Daniel"), QStringLiteral("Érica")}));
    // A query with punctuation matches a CPF stored without it.
    QCOMPARE(copy.searchClientes(QStringLiteral("111.222")).first().details, QStringLiteral("11122233344"));
    QCOMPARE(copy.cliente(2)->lstEnderecos.first().codEndereco, 20);
    // Table 7 prices product 3 at 9.90, that is 990 cents, so the passed default is not used.
    QCOMPARE(copy.tabela(7)->resolvePreco(3, {}), Money::fromCents(990));
    QCOMPARE(copy.produto(3)->desProduto, QStringLiteral("Camisa Social"));
    QCOMPARE(copy.refreshedAt(), kNow);
}

void TestCounterCopy::aRefreshFailingHalfwayLeavesTheCopyWhole_data()
{
    QTest::addColumn<bool>("feed");
    QTest::addColumn<int>("failure");
    // true: the outcome carries an error with the generic message. false: a lost connection ends
    // without an error value. Either way nothing may be committed.
    QTest::addColumn<bool>("thrown");

    QTest::newRow("full read, server error") << false << int(CounterPeer::Failure::ServerError) << true;
    QTest::newRow("full read, connection lost") << false << int(CounterPeer::Failure::HangUp) << false;
    QTest::newRow("feed, server error") << true << int(CounterPeer::Failure::ServerError) << true;
    QTest::newRow("feed, connection lost") << true << int(CounterPeer::Failure::HangUp) << false;
}

void TestCounterCopy::aRefreshFailingHalfwayLeavesTheCopyWhole()
{
    QFETCH(bool, feed);
    QFETCH(int, failure);
    QFETCH(bool, thrown);

    CounterPeer server;
    server.clientes = {{1, CounterPeer::cliente(1, QStringLiteral("Antes Um"))},
                       {2, CounterPeer::cliente(2, QStringLiteral("Antes Dois"))}};
    ApiFixture api(server.peer.baseUrl());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("envios.sqlite"));
    {
        CounterCopy copy(api.http, api.config, [] { return kNow; });
        QVERIFY(copy.open(file));
        QVERIFY(TaskOutcomes::await(copy.refresh()).done);
    }

    // The server changed: one more customer, one renamed, one gone; and
    // one read fails before the end.
    server.clientes = {{2, CounterPeer::cliente(2, QStringLiteral("Depois Dois"))},
                       {3, CounterPeer::cliente(3, QStringLiteral("Depois Três"))},
                       {4, CounterPeer::cliente(4, QStringLiteral("Depois Quatro"))}};
    server.failure = CounterPeer::Failure(failure);
    // The feed branch serves page 0 (customers 2 and 3, versao 10, haMais) and fails desde=10. The
    // full-read branch fails while reading customer 4, after 2 and 3.
    if (feed) {
        // From nothing: the first page comes, the second fails.
        server.feed = QHash<qint64, QJsonObject>{
            {0, feedPage({server.clientes.value(2), server.clientes.value(3)}, {}, 10, true)}};
        server.failingDesde = 10;
    } else {
        server.failingCod = 4;
    }
    // The clock is 600 seconds later, so refreshedAt() still equal to kNow proves no refresh was
    // committed.
    CounterCopy copy(api.http, api.config, [] { return kNow.addSecs(600); });
    QVERIFY(copy.open(file));
    QSignalSpy refreshed(&copy, &CounterCopy::refreshed);
    const auto outcome = TaskOutcomes::await(copy.refresh());
    QCOMPARE(outcome.error.has_value(), thrown);
    if (thrown)
        QCOMPARE(outcome.message(), QStringLiteral("Falha ao atualizar a cópia local do balcão"));
    // The refreshed signal is emitted only for a completed refresh.
    QCOMPARE(refreshed.size(), 0);
    QCOMPARE(descriptions(copy.searchClientes(QString())),
             (QList<QString>{QStringLiteral("Antes Dois"), QStringLiteral("Antes Um")}));
    QCOMPARE(copy.cliente(2)->nome, QStringLiteral("Antes Dois"));
    // Customer 3 was already fetched before the failure, yet it is absent: partial results are
    // dropped as a whole.
    QVERIFY(!copy.cliente(3));
    QCOMPARE(copy.refreshedAt(), kNow);
}

void TestCounterCopy::theFeedIsAskedFromTheLastVersion()
{
    CounterPeer server;
    // The first refresh follows haMais from 0 to 5 and stops at versao 7. The second starts at 7,
    // renames customer 2 and removes customer 1.
    server.feed = QHash<qint64, QJsonObject>{
        {0, feedPage({CounterPeer::cliente(1, QStringLiteral("Primeira")), CounterPeer::cliente(2, QStringLiteral("Segunda"))},
                     {}, 5, true)},
        {5, feedPage({CounterPeer::cliente(3, QStringLiteral("Terceira"))}, {}, 7, false)},
        {7, feedPage({CounterPeer::cliente(2, QStringLiteral("Segunda Nova"))}, {1}, 9, false)}};
    ApiFixture api(server.peer.baseUrl());
    CounterCopy copy(api.http, api.config, [] { return kNow; });
    QVERIFY(copy.open(QStringLiteral(":memory:")));
    QVERIFY(TaskOutcomes::await(copy.refresh()).done);
    QCOMPARE(descriptions(copy.searchClientes(QString())),
             (QList<QString>{QStringLiteral("Primeira"), QStringLiteral("Segunda"), QStringLiteral("Terceira")}));

    QVERIFY(TaskOutcomes::await(copy.refresh()).done);
    QList<QByteArray> asked;
    // Only customer routes are kept; products and tables are read on every refresh.
    for (const QByteArray &path : server.paths()) {
        if (path.startsWith("/api/Clientes/"))
            asked.append(path);
    }
    // With the feed present, the customer list and per-customer reads are never asked.
    QCOMPARE(asked, (QList<QByteArray>{"/api/Clientes/v1/alteracoes?desde=0&limite=1000",
                                       "/api/Clientes/v1/alteracoes?desde=5&limite=1000",
                                       "/api/Clientes/v1/alteracoes?desde=7&limite=1000"}));
    QCOMPARE(descriptions(copy.searchClientes(QString())),
             (QList<QString>{QStringLiteral("Segunda Nova"), QStringLiteral("Terceira")}));
    QVERIFY(!copy.cliente(1));
}

void TestCounterCopy::closingDropsTheRefreshUnderWay()
{
    CounterPeer server;
    server.clientes = {{1, CounterPeer::cliente(1, QStringLiteral("Depois do Fim"))}};
    ApiFixture api(server.peer.baseUrl());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("envios.sqlite"));
    CounterCopy copy(api.http, api.config, [] { return kNow; });
    QVERIFY(copy.open(file));
    QSignalSpy refreshed(&copy, &CounterCopy::refreshed);
    // Started but not awaited, so its first request is still in flight.
    QCoro::Task<> underWay = copy.refresh();
    // One at a time: this one leaves at once.
    QCoro::Task<> second = copy.refresh();
    // The second call finishes at once, without any request of its own.
    QVERIFY(second.isReady());
    copy.close();
    // A closed copy answers searches with nothing.
    QVERIFY(copy.searchClientes(QString()).isEmpty());
    // The dropped refresh still ends without failure, but it emits nothing and stores nothing.
    QVERIFY(TaskOutcomes::await(std::move(underWay)).done);
    QCOMPARE(refreshed.size(), 0);
    // Nothing more is asked once the answer under way is in.
    QCOMPARE(server.peer.requests().size(), 1);
    // Reopening the same file shows that nothing was written and that there is still no refresh
    // time.
    QVERIFY(copy.open(file));
    QVERIFY(copy.searchClientes(QString()).isEmpty());
    QVERIFY(!copy.refreshedAt().isValid());
}

void TestCounterCopy::keptCustomersAreFoundAtOnce()
{
    CounterPeer server;
    server.clientes = {{1, CounterPeer::cliente(1, QStringLiteral("Lida do Servidor"))}};
    ApiFixture api(server.peer.baseUrl());
    CounterCopy copy(api.http, api.config, [] { return kNow; });
    QVERIFY(copy.open(QStringLiteral(":memory:")));
    Cliente novo;
    novo.codCliente = 1;
    novo.nome = QStringLiteral("Salva no Balcão");
    novo.cnpj = QStringLiteral("11222333000181");
    // Saved here while the refresh reads the server: what was saved stays.
    QCoro::Task<> underWay = copy.refresh();
    // keep() writes at once: the search below sees the customer before the refresh ends.
    copy.keep(novo);
    // With no CPF, the details field shows the CNPJ.
    QCOMPARE(copy.searchClientes(QStringLiteral("balcao")).first().details, QStringLiteral("11222333000181"));
    QVERIFY(TaskOutcomes::await(std::move(underWay)).done);
    // The server's row with the same code ("Lida do Servidor") does not replace the one kept
    // during the refresh.
    QCOMPARE(descriptions(copy.searchClientes(QString())), QList<QString>{QStringLiteral("Salva no Balcão")});

    novo.isActive = QStringLiteral("N");
    copy.keep(novo);
    // Keeping an inactive version hides it from search, while cliente() still returns it.
    QVERIFY(copy.searchClientes(QStringLiteral("balcao")).isEmpty());
    QCOMPARE(copy.cliente(1)->isActive, QStringLiteral("N"));
}

QTEST_GUILESS_MAIN(TestCounterCopy)
#include "tst_countercopy.moc"
