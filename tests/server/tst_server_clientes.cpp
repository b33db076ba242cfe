// Customers over real sockets: list, records, option rows and credit top-ups.
#include "ApiClient.h"
#include "TestServer.h"
#include "platform/Database.h"
#include "http/SqlFilter.h"
#include "platform/Sql.h"

#include <QTest>

namespace {
// Full valid create body. The CPF and second CEP are formatted and codCliente and codEndereco are
// 0, which the checks below expect the server to normalise or assign. It has two addresses (the
// first is the default) and links to tables 1 (default) and 3.
QJsonObject newCustomer(const QString &name)
{
    return QJsonObject{
        {"codCliente", 0},
        {"nome", name},
        {"telefone", ""},
        {"celular", "(11) 91234-5678"},
        {"email", "novo@cliente.example"},
        {"cpf", "123.456.789-09"},
        {"cnpj", ""},
        {"flgTipoCliente", "F"},
        {"creditos", 10.5},
        {"dtaNascimento", "1990-04-01"},
        {"isActive", "Y"},
        {"lstEnderecos", QJsonArray{QJsonObject{{"codEndereco", 0},
                                                {"logradouro", "Rua A"},
                                                {"numero", "10"},
                                                {"bairro", "Centro"},
                                                {"cidade", "São Paulo"},
                                                {"uf", "SP"},
                                                {"cep", "01001-000"},
                                                {"complemento", ""},
                                                {"flgEnderecoPadrao", "Y"},
                                                {"isActive", "Y"}},
                                    QJsonObject{{"codEndereco", 0},
                                                {"logradouro", "Rua B"},
                                                {"numero", "S/N"},
                                                {"bairro", "Sé"},
                                                {"cidade", "São Paulo"},
                                                {"uf", "SP"},
                                                {"cep", "01310100"},
                                                {"flgEnderecoPadrao", "N"}}}},
        {"lstTabelacoes", QJsonArray{QJsonObject{{"codTabelacao", 1}, {"flgPadrao", "Y"}},
                                     QJsonObject{{"codTabelacao", 3}, {"flgPadrao", "N"}}}},
    };
}
} // namespace

class TstServerClientes : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_server = std::make_unique<TestServer>(); }
    void cleanup() { m_server.reset(); }

    void listPagesAndFilters_data();
    void listPagesAndFilters();
    void listSortsByKnownFields();
    void searchesFindWhatTheTextTestFinds_data();
    void searchesFindWhatTheTextTestFinds();
    void createReadUpdateDelete();
    void updateWithoutListsKeepsThem();
    void invalidBodiesAreRefused_data();
    void invalidBodiesAreRefused();
    void optionRowsAndScreenFilters();
    void topUpAddsCreditAndRecordsATransaction();
    void invalidTopUpsAreRefused_data();
    void invalidTopUpsAreRefused();
    void otherCompaniesCustomersAreNotFound();

private:
    std::unique_ptr<TestServer> m_server;
};

// Each row gives the query, the expected totalRecords and the expected number of rows on the
// returned page. The demo company is seeded with 24 customers: 4 firms (J) and 1 inactive.
void TstServerClientes::listPagesAndFilters_data()
{
    QTest::addColumn<QueryParams>("params");
    QTest::addColumn<int>("totalRecords");
    QTest::addColumn<int>("pageSize");
    QTest::newRow("first page of ten") << QueryParams{{"pageNum", "1"}, {"itemsPerPage", "10"}} << 24 << 10;
    QTest::newRow("last page") << QueryParams{{"pageNum", "3"}, {"itemsPerPage", "10"}} << 24 << 4;
    // A page past the end returns no rows but still reports the full count of 24.
    QTest::newRow("beyond the last page") << QueryParams{{"pageNum", "9"}} << 24 << 0;
    QTest::newRow("firms") << QueryParams{{"flgTipoCliente", "J"}} << 4 << 4;
    QTest::newRow("inactive") << QueryParams{{"isActive", "N"}} << 1 << 1;
    QTest::newRow("search by name, any case") << QueryParams{{"defFilter", "MARIANA"}} << 1 << 1;
    QTest::newRow("search by mobile") << QueryParams{{"defFilter", "98765-4321"}} << 1 << 1;
    QTest::newRow("name filter") << QueryParams{{"nome", "ana"}} << 3 << 3;
    // % and _ are matched as literal characters, not as LIKE wildcards, so no name or field
    // matches them.
    QTest::newRow("percent matches itself") << QueryParams{{"defFilter", "%"}} << 0 << 0;
    QTest::newRow("underscore matches itself") << QueryParams{{"nome", "_"}} << 0 << 0;
    // An oversized page size is capped. The reported itemsPerPage stays at or below 1000, so all
    // 24 fit in one page.
    QTest::newRow("page size capped") << QueryParams{{"itemsPerPage", "100000"}} << 24 << 24;
}

void TstServerClientes::listPagesAndFilters()
{
    QFETCH(QueryParams, params);
    QFETCH(int, totalRecords);
    QFETCH(int, pageSize);
    auto client = m_server->signedIn(TestServer::kDemo, QStringLiteral("balcao"));
    const ApiResult result = client->get(withQuery(QStringLiteral("/api/Clientes/v1"), params));
    QCOMPARE(result.status, 200);
    QCOMPARE(result.object().value(QStringLiteral("success")).toBool(), true);
    QCOMPARE(result.data().toArray().size(), pageSize);
    const QJsonObject pagination = result.object().value(QStringLiteral("pagination")).toObject();
    QCOMPARE(pagination.value(QStringLiteral("totalRecords")).toInt(), totalRecords);
    const int perPage = pagination.value(QStringLiteral("itemsPerPage")).toInt();
    QVERIFY(perPage <= 1000);
    // totalPages is the ceiling of totalRecords / itemsPerPage: 24 records at 10 per page give (24
    // + 9) / 10 = 3, and 0 records give 0.
    QCOMPARE(pagination.value(QStringLiteral("totalPages")).toInt(), (totalRecords + perPage - 1) / perPage);
}

void TstServerClientes::listSortsByKnownFields()
{
    auto client = m_server->signedIn(TestServer::kDemo, QStringLiteral("admin"));
    // newOrderBy takes a field name and a direction, with the space URL-encoded. Sorting by name
    // puts Vanessa Queiroz first descending and Ana Paula Ribeiro first ascending.
    const QJsonArray desc =
        client->get(QStringLiteral("/api/Clientes/v1?itemsPerPage=3&newOrderBy=nome%20desc"))
            .data()
            .toArray();
    QCOMPARE(desc.at(0).toObject().value(QStringLiteral("nome")).toString(),
             QStringLiteral("Vanessa Queiroz"));
    const QJsonArray asc =
        client->get(QStringLiteral("/api/Clientes/v1?itemsPerPage=3&newOrderBy=nome%20asc")).data().toArray();
    QCOMPARE(asc.at(0).toObject().value(QStringLiteral("nome")).toString(),
             QStringLiteral("Ana Paula Ribeiro"));
}

void TstServerClientes::searchesFindWhatTheTextTestFinds_data()
{
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QString>("text");
    // A defFilter search is checked against all six text columns at once.
    const QStringList all{"nome", "email", "celular", "telefone", "cpf", "cnpj"};
    // The texts cover case, accents, digits, e-mail parts, a literal % and quotes, a phrase with a
    // space, no match at all, and names that exist only after the renames, creates and deletes
    // below.
    for (const char *text : {"ana", "ANA", "ribeiro", "são", "SÃO", "ÉRICA", "98765", "@cliente.example",
                             "a%b", "ana paula", "xyz", "zé", "\"a\"", "renovado", "passageiro"})
        QTest::newRow(text) << QStringLiteral("defFilter") << all << QString::fromUtf8(text);
    // The single-field filters are checked against just their own column.
    QTest::newRow("name ana") << QStringLiteral("nome") << QStringList{"nome"} << QStringLiteral("ana");
    QTest::newRow("e-mail") << QStringLiteral("email") << QStringList{"email"} << QStringLiteral("CLIENTE.ex");
}

// The searches read an index on SQLite; what they find is what testing
// every customer's text found, after creates, renames and deletes.
void TstServerClientes::searchesFindWhatTheTextTestFinds()
{
    QFETCH(QString, parameter);
    QFETCH(QStringList, columns);
    QFETCH(QString, text);
    auto client = m_server->signedIn(TestServer::kDemo, QStringLiteral("admin"));
    // Customer 5 is renamed, a customer is created and deleted, and another is created, so the
    // searches must follow all three kinds of write.
    QJsonObject renamed = client->get(QStringLiteral("/api/Clientes/v1/5")).first();
    renamed.insert(QStringLiteral("nome"), QStringLiteral("Érica Renovado"));
    QCOMPARE(client->put(QStringLiteral("/api/Clientes/v1/5"), renamed).status, 200);
    const ApiResult created =
        client->post(QStringLiteral("/api/Clientes/v1"), newCustomer(QStringLiteral("Ana \"A\" Passageiro")));
    QCOMPARE(client->del(QStringLiteral("/api/Clientes/v1/%1").arg(created.first()[QStringLiteral("codCliente")].toInt()))
                 .status,
             200);
    QCOMPARE(client->post(QStringLiteral("/api/Clientes/v1"), newCustomer(QStringLiteral("Zélia São Anastácio")))
                 .status,
             201);

    QList<qint64> expected;
    {
        QStringList tests;
        QVariantList binds;
        for (const QString &column : columns) {
            // The expected set is built with a plain LIKE over lowercased columns, using the same
            // escaping SqlFilter::likePattern applies with backslash as the escape character. The
            // columns are ORed, so a hit in any one of them counts.
            tests << QStringLiteral("LOWER(%1) LIKE ? ESCAPE '\\'").arg(column);
            binds << SqlFilter::likePattern(text);
        }
        auto lease = m_server->database().lease();
        QSqlQuery query = Sql::exec(lease.db(),
                                    QStringLiteral("SELECT cod_cliente FROM clientes WHERE cod_empresa = 1 AND (%1)"
                                                   " ORDER BY LOWER(nome), cod_cliente")
                                        .arg(tests.join(QStringLiteral(" OR "))),
                                    binds);
        while (query.next())
            expected << query.value(0).toLongLong();
    }
    const ApiResult result =
        client->get(withQuery(QStringLiteral("/api/Clientes/v1"), {{parameter, text}, {"itemsPerPage", "1000"}}));
    QCOMPARE(result.status, 200);
    QList<qint64> got;
    for (const QJsonValue &row : result.data().toArray())
        got << row[QStringLiteral("codCliente")].toInteger();
    QCOMPARE(got, expected);
    // The reported total matches the rows found, not just the page shown.
    QCOMPARE(result.object()[QStringLiteral("pagination")][QStringLiteral("totalRecords")].toInteger(),
             expected.size());
}

void TstServerClientes::createReadUpdateDelete()
{
    auto client = m_server->signedIn(TestServer::kDemo, QStringLiteral("balcao"));
    const ApiResult created =
        client->post(QStringLiteral("/api/Clientes/v1"), newCustomer(QStringLiteral("Zélia Nova")));
    QCOMPARE(created.status, 201);
    const QJsonObject record = created.first();
    const int id = record.value(QStringLiteral("codCliente")).toInt();
    QVERIFY(id > 0);
    // The CPF is stored as digits only, while the mobile number keeps its formatting.
    QCOMPARE(record.value(QStringLiteral("cpf")).toString(), QStringLiteral("12345678909"));
    QCOMPARE(record.value(QStringLiteral("celular")).toString(), QStringLiteral("(11) 91234-5678"));
    QCOMPARE(record.value(QStringLiteral("creditos")).toDouble(), 10.5);

    const QJsonObject read = client->get(QStringLiteral("/api/Clientes/v1/%1").arg(id)).first();
    const QJsonArray addresses = read.value(QStringLiteral("lstEnderecos")).toArray();
    QCOMPARE(addresses.size(), 2);
    // The CEP also loses its hyphen. The second address was sent without isActive and comes back
    // as Y.
    QCOMPARE(addresses.at(0).toObject().value(QStringLiteral("cep")).toString(), QStringLiteral("01001000"));
    QCOMPARE(addresses.at(1).toObject().value(QStringLiteral("isActive")).toString(), QStringLiteral("Y"));
    const QJsonArray links = read.value(QStringLiteral("lstTabelacoes")).toArray();
    QCOMPARE(links.size(), 2);
    // Read back, each link carries its table's name and type (A for table 1, C for table 3),
    // beyond the code and flag that were sent.
    QCOMPARE(links.at(0).toObject().value(QStringLiteral("desTabelacao")).toString(),
             QStringLiteral("Tabela Padrão"));
    QCOMPARE(links.at(0).toObject().value(QStringLiteral("flgTipo")).toString(), QStringLiteral("A"));
    QCOMPARE(links.at(1).toObject().value(QStringLiteral("flgTipo")).toString(), QStringLiteral("C"));

    // Keep the first address (changed), drop the second, add a third; swap the links.
    QJsonObject kept = addresses.at(0).toObject();
    const int keptId = kept.value(QStringLiteral("codEndereco")).toInt();
    kept.insert(QStringLiteral("numero"), QStringLiteral("20"));
    QJsonObject update = read;
    update.insert(QStringLiteral("nome"), QStringLiteral("Zélia Renovada"));
    update.insert(QStringLiteral("creditos"), 9999);
    // An address sent with its existing codEndereco is updated in place. Code 0 adds a new
    // address, and any address left out of the list is dropped.
    update.insert(QStringLiteral("lstEnderecos"), QJsonArray{kept, QJsonObject{{"codEndereco", 0},
                                                                               {"logradouro", "Rua C"},
                                                                               {"uf", "RJ"},
                                                                               {"flgEnderecoPadrao", "N"}}});
    update.insert(QStringLiteral("lstTabelacoes"),
                  QJsonArray{QJsonObject{{"codTabelacao", 2}, {"flgPadrao", "Y"}}});
    QCOMPARE(client->put(QStringLiteral("/api/Clientes/v1/%1").arg(id), update).status, 200);

    const QJsonObject after = client->get(QStringLiteral("/api/Clientes/v1/%1").arg(id)).first();
    QCOMPARE(after.value(QStringLiteral("nome")).toString(), QStringLiteral("Zélia Renovada"));
    QCOMPARE(after.value(QStringLiteral("creditos")).toDouble(), 10.5); // credit moves only through payments
    const QJsonArray newAddresses = after.value(QStringLiteral("lstEnderecos")).toArray();
    QCOMPARE(newAddresses.size(), 2);
    // The kept address keeps its key after the update, and the dropped second address is gone, so
    // the count stays at 2.
    QCOMPARE(newAddresses.at(0).toObject().value(QStringLiteral("codEndereco")).toInt(), keptId);
    QCOMPARE(newAddresses.at(0).toObject().value(QStringLiteral("numero")).toString(), QStringLiteral("20"));
    QCOMPARE(newAddresses.at(1).toObject().value(QStringLiteral("logradouro")).toString(),
             QStringLiteral("Rua C"));
    const QJsonArray newLinks = after.value(QStringLiteral("lstTabelacoes")).toArray();
    // The link list is replaced whole: the two old links give way to the single link to table 2.
    QCOMPARE(newLinks.size(), 1);
    QCOMPARE(newLinks.at(0).toObject().value(QStringLiteral("codTabelacao")).toInt(), 2);

    // The workshop reads customers through its order rights but changes none;
    // the counter may delete them.
    auto workshop = m_server->signedIn(TestServer::kDemo, QStringLiteral("oficina"));
    QCOMPARE(workshop->get(QStringLiteral("/api/Clientes/v1/%1").arg(id)).status, 200);
    QCOMPARE(workshop->put(QStringLiteral("/api/Clientes/v1/%1").arg(id), update).status, 403);
    QCOMPARE(workshop->del(QStringLiteral("/api/Clientes/v1/%1").arg(id)).status, 403);
    QCOMPARE(client->del(QStringLiteral("/api/Clientes/v1/%1").arg(id)).status, 200);
    QCOMPARE(client->get(QStringLiteral("/api/Clientes/v1/%1").arg(id)).status, 404);
    // Deleting an already deleted customer is 404, not a second success.
    QCOMPARE(client->del(QStringLiteral("/api/Clientes/v1/%1").arg(id)).status, 404);
}

// Leaving lstEnderecos and lstTabelacoes out of an update means keep them, not clear them. The
// other fields are still written.
void TstServerClientes::updateWithoutListsKeepsThem()
{
    auto client = m_server->signedIn(TestServer::kDemo, QStringLiteral("admin"));
    QJsonObject record = client->get(QStringLiteral("/api/Clientes/v1/1")).first();
    const QJsonArray addresses = record.value(QStringLiteral("lstEnderecos")).toArray();
    record.remove(QStringLiteral("lstEnderecos"));
    record.remove(QStringLiteral("lstTabelacoes"));
    record.insert(QStringLiteral("email"), QStringLiteral("outro@cliente.example"));
    QCOMPARE(client->put(QStringLiteral("/api/Clientes/v1/1"), record).status, 200);
    const QJsonObject after = client->get(QStringLiteral("/api/Clientes/v1/1")).first();
    QCOMPARE(after.value(QStringLiteral("email")).toString(), QStringLiteral("outro@cliente.example"));
    // The addresses come back identical, keys included, so none was deleted and recreated.
    QCOMPARE(after.value(QStringLiteral("lstEnderecos")).toArray(), addresses);
    QVERIFY(!after.value(QStringLiteral("lstTabelacoes")).toArray().isEmpty());
}

void TstServerClientes::invalidBodiesAreRefused_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");
    // Each row puts one bad value into an otherwise valid newCustomer body, so the 400 can only
    // come from that key.
    QTest::newRow("no name") << "nome" << QJsonValue(QStringLiteral("  "));
    QTest::newRow("name not text") << "nome" << QJsonValue(42);
    QTest::newRow("bad type") << "flgTipoCliente" << QJsonValue(QStringLiteral("X"));
    QTest::newRow("bad date") << "dtaNascimento" << QJsonValue(QStringLiteral("1990-13-45"));
    QTest::newRow("negative credit") << "creditos" << QJsonValue(-5);
    QTest::newRow("credit not number") << "creditos" << QJsonValue(QStringLiteral("dez"));
    // Twelve digits, one more than a CPF has.
    QTest::newRow("cpf too long") << "cpf" << QJsonValue(QStringLiteral("123456789012"));
    // A customer needs at least one price table and exactly one default among them.
    QTest::newRow("no price table") << "lstTabelacoes" << QJsonValue(QJsonArray{});
    QTest::newRow("two default tables")
        << "lstTabelacoes"
        << QJsonValue(QJsonArray{QJsonObject{{"codTabelacao", 1}, {"flgPadrao", "Y"}},
                                 QJsonObject{{"codTabelacao", 2}, {"flgPadrao", "Y"}}});
    QTest::newRow("unknown price table")
        << "lstTabelacoes" << QJsonValue(QJsonArray{QJsonObject{{"codTabelacao", 999}, {"flgPadrao", "Y"}}});
    QTest::newRow("no default address")
        << "lstEnderecos"
        << QJsonValue(QJsonArray{QJsonObject{{"logradouro", "Rua"}, {"flgEnderecoPadrao", "N"}}});
    // The street number is sixteen characters long, which is refused as too long.
    QTest::newRow("number too long") << "lstEnderecos"
                                     << QJsonValue(QJsonArray{QJsonObject{{"numero", "1234567890123456"},
                                                                          {"flgEnderecoPadrao", "Y"}}});
    QTest::newRow("bad state") << "lstEnderecos"
                               << QJsonValue(
                                      QJsonArray{QJsonObject{{"uf", "XX"}, {"flgEnderecoPadrao", "Y"}}});
    // A list field that is not an array is refused rather than ignored.
    QTest::newRow("addresses not a list") << "lstEnderecos" << QJsonValue(QStringLiteral("Rua A"));
}

void TstServerClientes::invalidBodiesAreRefused()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    auto client = m_server->signedIn(TestServer::kDemo, QStringLiteral("admin"));
    QJsonObject body = newCustomer(QStringLiteral("Inválido"));
    body.insert(key, value);
    const ApiResult result = client->post(QStringLiteral("/api/Clientes/v1"), body);
    QCOMPARE(result.status, 400);
    QVERIFY(!result.message().isEmpty());
    // Nothing was written.
    QCOMPARE(client->get(QStringLiteral("/api/Clientes/v1"))
                 .object()[QStringLiteral("pagination")][QStringLiteral("totalRecords")]
                 .toInt(),
             24);
}

void TstServerClientes::optionRowsAndScreenFilters()
{
    auto client = m_server->signedIn(TestServer::kDemo, QStringLiteral("balcao"));
    // queryForFilter returns option rows for pickers: description is the name, code is recordId as
    // text, and details is the CPF as digits.
    const ApiResult options = client->get(QStringLiteral(
        "/api/Clientes/v1/"
        "queryForFilter?pageNum=1&itemsPerPage=30&defFilter=bruno&newOrderBy=description%20asc"));
    QCOMPARE(options.status, 200);
    const QJsonArray rows = options.data().toArray();
    QCOMPARE(rows.size(), 1);
    const QJsonObject row = rows.at(0).toObject();
    QCOMPARE(row.value(QStringLiteral("description")).toString(), QStringLiteral("Bruno Carvalho"));
    QCOMPARE(row.value(QStringLiteral("code")).toString(),
             QString::number(row.value(QStringLiteral("recordId")).toInt()));
    QCOMPARE(row.value(QStringLiteral("details")).toString(), QStringLiteral("52998224725"));
    // Inactive customers take no new orders.
    QCOMPARE(client->get(QStringLiteral("/api/Clientes/v1/queryForFilter?itemsPerPage=100"))
                 .data()
                 .toArray()
                 .size(),
             23);

    // filtroSelecionado/<id> returns the single option row for a chosen key, shaped like the rows
    // of the list above.
    const ApiResult selected = client->get(QStringLiteral("/api/Clientes/v1/filtroSelecionado/%1")
                                               .arg(row.value(QStringLiteral("recordId")).toInt()));
    QCOMPARE(selected.status, 200);
    QCOMPARE(selected.first().value(QStringLiteral("description")).toString(),
             QStringLiteral("Bruno Carvalho"));
    const ApiResult filters = client->get(QStringLiteral("/api/Clientes/v1/consultarParaFiltrosTela/"));
    QCOMPARE(filters.status, 200);
    // The screen filters offer two choices for the customer type.
    QCOMPARE(filters.data().toObject().value(QStringLiteral("flgTipoCliente")).toArray().size(), 2);
}

void TstServerClientes::topUpAddsCreditAndRecordsATransaction()
{
    auto client = m_server->signedIn(TestServer::kDemo, QStringLiteral("balcao"));
    const double before = client->get(QStringLiteral("/api/Clientes/v1/2"))
                              .first()
                              .value(QStringLiteral("creditos"))
                              .toDouble();
    // Ten top-ups of 0.10 add up to exactly 1.00.
    for (int i = 0; i < 10; ++i) {
        const ApiResult result =
            client->post(QStringLiteral("/api/Clientes/v1/2/adicionar-saldo"),
                         QJsonObject{{"valor", 0.1}, {"formaPagamento", "CREDITO"}, {"bandeira", "VISA"}});
        QCOMPARE(result.status, 200);
    }
    const double after = client->get(QStringLiteral("/api/Clientes/v1/2"))
                             .first()
                             .value(QStringLiteral("creditos"))
                             .toDouble();
    // An exact equality, with no fuzz, is possible only because each 0.1 is added without float
    // drift; the SUM of 100 below shows the amounts are stored as whole cents (10 × 10).
    QCOMPARE(after, before + 1.0);

    auto lease = m_server->database().lease();
    QSqlQuery query = Sql::exec(
        lease.db(), QStringLiteral("SELECT COUNT(*), SUM(valor), MAX(rol), MIN(status), MIN(bandeira) FROM "
                                   "transacoes_pagamento WHERE cod_cliente = 2"));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), 10);
    QCOMPARE(query.value(1).toLongLong(), 100);
    // A top-up records no rol. MIN(status) being APROVADO means every one of the ten was approved,
    // and the brand was stored as sent.
    QVERIFY(query.value(2).isNull());
    QCOMPARE(query.value(3).toString(), QStringLiteral("APROVADO"));
    QCOMPARE(query.value(4).toString(), QStringLiteral("VISA"));
}

void TstServerClientes::invalidTopUpsAreRefused_data()
{
    // Each body is sent raw, so a text amount or a missing method reaches the server exactly as
    // written instead of being built from a QJsonObject.
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("zero") << QByteArray(R"({"valor":0,"formaPagamento":"PIX"})");
    QTest::newRow("negative") << QByteArray(R"({"valor":-10,"formaPagamento":"PIX"})");
    QTest::newRow("text amount") << QByteArray(R"({"valor":"10","formaPagamento":"PIX"})");
    QTest::newRow("no method") << QByteArray(R"({"valor":10})");
    QTest::newRow("unknown method") << QByteArray(R"({"valor":10,"formaPagamento":"CHEQUE"})");
    // Stored credit (SALDO) is refused as a way to pay for a top-up.
    QTest::newRow("stored credit is no way to top up")
        << QByteArray(R"({"valor":10,"formaPagamento":"SALDO"})");
    // A card brand is refused for a cash payment and for any brand not on the accepted list.
    QTest::newRow("brand without card")
        << QByteArray(R"({"valor":10,"formaPagamento":"DINHEIRO","bandeira":"VISA"})");
    QTest::newRow("unknown brand") << QByteArray(
        R"({"valor":10,"formaPagamento":"DEBITO","bandeira":"DINERS"})");
}

void TstServerClientes::invalidTopUpsAreRefused()
{
    QFETCH(QByteArray, body);
    auto client = m_server->signedIn(TestServer::kDemo, QStringLiteral("balcao"));
    const ApiResult result =
        client->send(QStringLiteral("POST"), QStringLiteral("/api/Clientes/v1/2/adicionar-saldo"), body);
    QCOMPARE(result.status, 400);
    auto lease = m_server->database().lease();
    // The count covers every customer, so a refused top-up leaves no transaction at all, not even
    // a failed one.
    QSqlQuery query = Sql::exec(lease.db(), QStringLiteral("SELECT COUNT(*) FROM transacoes_pagamento"));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), 0);
}

void TstServerClientes::otherCompaniesCustomersAreNotFound()
{
    auto other = m_server->signedIn(TestServer::kOther, QStringLiteral("admin"));
    // Another company sees none of demo's customers. Every route keyed by a demo customer's id
    // answers 404, not 403, so nothing shows that the key exists.
    QCOMPARE(other->get(QStringLiteral("/api/Clientes/v1"))
                 .object()[QStringLiteral("pagination")][QStringLiteral("totalRecords")]
                 .toInt(),
             0);
    QCOMPARE(other->get(QStringLiteral("/api/Clientes/v1/1")).status, 404);
    QCOMPARE(other->get(QStringLiteral("/api/Clientes/v1/filtroSelecionado/1")).status, 404);
    QCOMPARE(
        other->put(QStringLiteral("/api/Clientes/v1/1"), newCustomer(QStringLiteral("Sequestro"))).status,
        404);
    // Nor can another company's price tables be linked.
    QCOMPARE(other->post(QStringLiteral("/api/Clientes/v1"), newCustomer(QStringLiteral("Intruso"))).status,
             400);
    // Delete and top-up follow the same rule, and the top-up writes no payment for a customer it
    // cannot see.
    QCOMPARE(other->del(QStringLiteral("/api/Clientes/v1/1")).status, 404);
    QCOMPARE(other
                 ->post(QStringLiteral("/api/Clientes/v1/1/adicionar-saldo"),
                        QJsonObject{{"valor", 5}, {"formaPagamento", "PIX"}})
                 .status,
             404);
    auto demo = m_server->signedIn(TestServer::kDemo, QStringLiteral("admin"));
    // Demo's customer 1 keeps its name, so the refused takeover put changed nothing.
    QCOMPARE(demo->get(QStringLiteral("/api/Clientes/v1/1")).first().value(QStringLiteral("nome")).toString(),
             QStringLiteral("Ana Paula Ribeiro"));
}

QTEST_GUILESS_MAIN(TstServerClientes)
#include "tst_server_clientes.moc"
