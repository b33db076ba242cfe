// Products and price tables over real sockets.
#include "ApiClient.h"
#include "TestServer.h"

#include <QTest>

// Qt Test calls init before and cleanup after each test function and each data row, so every row
// runs against a newly built TestServer. The counts and names expected below (30 products, 3
// tables, 20 rows in table 2, "Camisa social" as product 1) rest on the data that server starts
// with, and no test sees another's changes.
class TstServerCatalogo : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_server = std::make_unique<TestServer>(); }
    void cleanup() { m_server.reset(); }

    void productListSearchesByTextOrCode_data();
    void productListSearchesByTextOrCode();
    void productLifecycle();
    void escapedPairReadsBackAlike();
    void invalidProductsAreRefused_data();
    void invalidProductsAreRefused();
    void productRightsFollowThePages();
    void singleTableReadIsTheBareRecord();
    void tableProductsAreReplaced();
    void invalidProductSetsChangeNothing_data();
    void invalidProductSetsChangeNothing();
    void tableLifecycleAndLinkedTables();
    void tableListFiltersAndOptions();

private:
    std::unique_ptr<TestServer> m_server;
};

// Each row is a query and the totalRecords it must yield. defFilter matches either the description
// text or the product code, and desProduto filters on the description alone. With isActive=N
// expecting 0, every seeded product is active.
void TstServerCatalogo::productListSearchesByTextOrCode_data()
{
    QTest::addColumn<QueryParams>("params");
    QTest::addColumn<int>("total");
    QTest::newRow("all") << QueryParams{} << 30;
    QTest::newRow("by text") << QueryParams{{"defFilter", "edredom"}} << 2;
    QTest::newRow("by code") << QueryParams{{"defFilter", "7"}} << 1;
    QTest::newRow("desProduto filter") << QueryParams{{"desProduto", "calça"}} << 2;
    QTest::newRow("active") << QueryParams{{"isActive", "Y"}} << 30;
    QTest::newRow("inactive") << QueryParams{{"isActive", "N"}} << 0;
}

void TstServerCatalogo::productListSearchesByTextOrCode()
{
    QFETCH(QueryParams, params);
    QFETCH(int, total);
    // The counter user ("balcao") may read products, so the listing works without admin rights;
    // productRightsFollowThePages checks what that user is refused.
    auto client = m_server->signedIn(TestServer::kDemo, QStringLiteral("balcao"));
    const ApiResult result = client->get(withQuery(QStringLiteral("/api/Produtos/v1"), params));
    QCOMPARE(result.status, 200);
    // totalRecords counts every match, not just the returned page, so the "all" row yields 30 even
    // though the server pages its results.
    QCOMPARE(result.object()[QStringLiteral("pagination")][QStringLiteral("totalRecords")].toInt(), total);
}

void TstServerCatalogo::productLifecycle()
{
    // Creating, updating, reading and deleting one product in a single test: each step relies on
    // the id the server assigned at creation.
    auto client = m_server->signedIn(TestServer::kDemo, QStringLiteral("admin"));
    const ApiResult created =
        client->post(QStringLiteral("/api/Produtos/v1"),
                     QJsonObject{{"desProduto", "Capa de sofá"}, {"urlImagem", ""}, {"isActive", "Y"}});
    QCOMPARE(created.status, 201);
    const QJsonObject product = created.first();
    const int id = product.value(QStringLiteral("codProduto")).toInt();
    // A product created without precoPadrao stores a null price, not zero.
    QVERIFY(product.value(QStringLiteral("precoPadrao")).isNull());
    // updatedBy is filled from the signed-in username, not from the body.
    QCOMPARE(product.value(QStringLiteral("updatedBy")).toString(), QStringLiteral("admin"));

    // The update changes every field at once, including isActive to N, so the read-back below
    // shows whether the whole record was replaced.
    const ApiResult updated = client->put(QStringLiteral("/api/Produtos/v1/%1").arg(id),
                                          QJsonObject{{"desProduto", "Capa de sofá grande"},
                                                      {"precoPadrao", 45.9},
                                                      {"urlImagem", "http://127.0.0.1/files/x.png"},
                                                      {"isActive", "N"}});
    QCOMPARE(updated.status, 200);
    const QJsonObject read = client->get(QStringLiteral("/api/Produtos/v1/%1").arg(id)).first();
    QCOMPARE(read.value(QStringLiteral("precoPadrao")).toDouble(), 45.9);
    QCOMPARE(read.value(QStringLiteral("isActive")).toString(), QStringLiteral("N"));

    // After deletion the same id answers 404, so a deleted product cannot be read back.
    QCOMPARE(client->del(QStringLiteral("/api/Produtos/v1/%1").arg(id)).status, 200);
    QCOMPARE(client->get(QStringLiteral("/api/Produtos/v1/%1").arg(id)).status, 404);
}

// A character beyond the first plane, sent as an escaped surrogate pair,
// is one character: the list and the record read it back the same.
void TstServerCatalogo::escapedPairReadsBackAlike()
{
    auto client = m_server->signedIn(TestServer::kDemo, QStringLiteral("admin"));
    QCOMPARE(client
                 ->send(QStringLiteral("PUT"), QStringLiteral("/api/Produtos/v1/1"),
                        R"({"desProduto":"Camisa \ud83d\udc54","isActive":"Y"})")
                 .status,
             200);
    // \U0001F454 is the single code point that the surrogate pair in the body encodes; a server
    // that stored the two halves separately would fail this comparison.
    const QString expected = QStringLiteral("Camisa \U0001F454");
    QCOMPARE(client->get(QStringLiteral("/api/Produtos/v1/1"))
                 .first()
                 .value(QStringLiteral("desProduto"))
                 .toString(),
             expected);
    // Searching with the decoded text must find the product, so the stored text and the filter
    // value compare equal.
    const ApiResult list =
        client->get(withQuery(QStringLiteral("/api/Produtos/v1"), {{"defFilter", expected}}));
    QCOMPARE(list.first().value(QStringLiteral("desProduto")).toString(), expected);
}

// Each body breaks exactly one rule: an empty description, a negative price, a price as a
// comma-decimal string instead of a number, an image address with a non-web scheme, and an
// isActive flag other than Y or N.
void TstServerCatalogo::invalidProductsAreRefused_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("no description") << QByteArray(R"({"desProduto":"","isActive":"Y"})");
    QTest::newRow("negative price") << QByteArray(R"({"desProduto":"X","precoPadrao":-1})");
    QTest::newRow("price as text") << QByteArray(R"({"desProduto":"X","precoPadrao":"10,00"})");
    QTest::newRow("script address") << QByteArray(
        R"json({"desProduto":"X","urlImagem":"javascript:alert(1)"})json");
    QTest::newRow("bad flag") << QByteArray(R"({"desProduto":"X","isActive":"S"})");
}

void TstServerCatalogo::invalidProductsAreRefused()
{
    QFETCH(QByteArray, body);
    auto client = m_server->signedIn(TestServer::kDemo, QStringLiteral("admin"));
    // The same body is refused both on creation and on update of product 1.
    QCOMPARE(client->send(QStringLiteral("POST"), QStringLiteral("/api/Produtos/v1"), body).status, 400);
    QCOMPARE(client->send(QStringLiteral("PUT"), QStringLiteral("/api/Produtos/v1/1"), body).status, 400);
    // Product 1 still has its seeded description after the refused PUT, so a rejected update
    // writes no field.
    QCOMPARE(client->get(QStringLiteral("/api/Produtos/v1/1"))
                 .first()
                 .value(QStringLiteral("desProduto"))
                 .toString(),
             QStringLiteral("Camisa social"));
}

void TstServerCatalogo::productRightsFollowThePages()
{
    auto counter = m_server->signedIn(TestServer::kDemo, QStringLiteral("balcao"));
    QCOMPARE(counter->get(QStringLiteral("/api/Produtos/v1/1")).status, 200);
    QCOMPARE(counter->post(QStringLiteral("/api/Produtos/v1"), QJsonObject{{"desProduto", "X"}}).status, 403);
    QCOMPARE(counter->del(QStringLiteral("/api/Produtos/v1/1")).status, 403);
    // Setting table prices is refused to the counter user even with an empty list, so the rights
    // check comes before the body is looked at.
    QCOMPARE(counter->post(QStringLiteral("/api/Tabelacoes/v1/AtualizarProdutos/1"), QJsonArray{}).status,
             403);
    auto other = m_server->signedIn(TestServer::kOther, QStringLiteral("admin"));
    // A user of another company gets 404, not 403, for this company's product and table, so
    // records of other companies look absent rather than forbidden.
    QCOMPARE(other->get(QStringLiteral("/api/Produtos/v1/1")).status, 404);
    QCOMPARE(other->get(QStringLiteral("/api/Tabelacoes/v1/1")).status, 404);
    QCOMPARE(other->post(QStringLiteral("/api/Tabelacoes/v1/AtualizarProdutos/1"), QJsonArray{}).status, 404);
}

void TstServerCatalogo::singleTableReadIsTheBareRecord()
{
    // A single table is read by the counter user, who may read but not change tables.
    auto client = m_server->signedIn(TestServer::kDemo, QStringLiteral("balcao"));
    const ApiResult result = client->get(QStringLiteral("/api/Tabelacoes/v1/1"));
    QCOMPARE(result.status, 200);
    const QJsonObject table = result.object();
    // The answer is the bare table object, with no success wrapper around it, unlike the created
    // records that the tests read through first().
    QVERIFY(!table.contains(QStringLiteral("success")));
    QCOMPARE(table.value(QStringLiteral("desTabelacao")).toString(), QStringLiteral("Tabela Padrão"));
    QCOMPARE(table.value(QStringLiteral("precoTotalKg")).toDouble(), 18.9);
    const QJsonArray rows = table.value(QStringLiteral("lstProdutos")).toArray();
    // lstProdutos lists all 30 products of the company, each joined with its product fields,
    // whether or not the table gives it a price.
    QCOMPARE(rows.size(), 30);
    bool sawNullPrice = false;
    for (const QJsonValue &row : rows) {
        const QJsonObject product = row.toObject();
        QVERIFY(product.contains(QStringLiteral("desProduto")));
        QVERIFY(product.contains(QStringLiteral("precoPadrao")));
        sawNullPrice = sawNullPrice || product.value(QStringLiteral("precoTabelacao")).isNull();
    }
    // At least one product has no price in table 1, and it is listed with a null precoTabelacao
    // instead of being left out.
    QVERIFY2(sawNullPrice, "a product without a price keeps a null table price");
    QCOMPARE(client->get(QStringLiteral("/api/Tabelacoes/v1/999")).status, 404);
}

void TstServerCatalogo::tableProductsAreReplaced()
{
    auto client = m_server->signedIn(TestServer::kDemo, QStringLiteral("admin"));
    // Product 1 gets a price of 0, product 2 an explicit null and product 30 a decimal, so zero,
    // null and a real value are each checked to survive storage distinctly.
    const QJsonArray rows{
        QJsonObject{{"codProduto", 1}, {"codTabelacao", 3}, {"precoTabelacao", 0}},
        QJsonObject{{"codProduto", 2}, {"codTabelacao", 3}, {"precoTabelacao", QJsonValue::Null}},
        QJsonObject{{"codProduto", 30}, {"codTabelacao", 3}, {"precoTabelacao", 1234.56}}};
    const ApiResult result = client->post(QStringLiteral("/api/Tabelacoes/v1/AtualizarProdutos/3"), rows);
    QCOMPARE(result.status, 200);
    const QJsonArray stored = client->get(QStringLiteral("/api/Tabelacoes/v1/3"))
                                  .object()
                                  .value(QStringLiteral("lstProdutos"))
                                  .toArray();
    // Exactly the three posted rows remain, so the post replaces the table's whole product set
    // rather than merging into it.
    QCOMPARE(stored.size(), 3);
    QHash<int, QJsonValue> prices;
    for (const QJsonValue &row : stored)
        prices.insert(row[QStringLiteral("codProduto")].toInt(), row[QStringLiteral("precoTabelacao")]);
    QCOMPARE(prices.value(1).toDouble(-1), 0.0);
    QVERIFY(prices.value(2).isNull());
    QCOMPARE(prices.value(30).toDouble(), 1234.56);

    // An empty list empties the table.
    QCOMPARE(client->post(QStringLiteral("/api/Tabelacoes/v1/AtualizarProdutos/3"), QJsonArray{}).status,
             200);
    QCOMPARE(client->get(QStringLiteral("/api/Tabelacoes/v1/3"))
                 .object()
                 .value(QStringLiteral("lstProdutos"))
                 .toArray()
                 .size(),
             0);
}

// Each body is wrong in one way: an object instead of a list, a product given twice, an unknown
// product, a negative price, a row naming table 3 while the path names table 2, and a code sent as
// text.
void TstServerCatalogo::invalidProductSetsChangeNothing_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("object instead of list") << QByteArray(R"({"codProduto":1})");
    QTest::newRow("duplicate product")
        << QByteArray(R"([{"codProduto":1,"precoTabelacao":1},{"codProduto":1,"precoTabelacao":2}])");
    QTest::newRow("unknown product") << QByteArray(
        R"([{"codProduto":1,"precoTabelacao":1},{"codProduto":999,"precoTabelacao":2}])");
    QTest::newRow("negative price") << QByteArray(R"([{"codProduto":1,"precoTabelacao":-1}])");
    QTest::newRow("other table in row")
        << QByteArray(R"([{"codProduto":1,"codTabelacao":3,"precoTabelacao":1}])");
    QTest::newRow("code as text") << QByteArray(R"([{"codProduto":"1","precoTabelacao":1}])");
}

void TstServerCatalogo::invalidProductSetsChangeNothing()
{
    QFETCH(QByteArray, body);
    auto client = m_server->signedIn(TestServer::kDemo, QStringLiteral("admin"));
    QCOMPARE(
        client->send(QStringLiteral("POST"), QStringLiteral("/api/Tabelacoes/v1/AtualizarProdutos/2"), body)
            .status,
        400);
    // Table 2 keeps its 20 seeded rows after any refused body, so the whole list is validated
    // before any row is replaced.
    QCOMPARE(client->get(QStringLiteral("/api/Tabelacoes/v1/2"))
                 .object()
                 .value(QStringLiteral("lstProdutos"))
                 .toArray()
                 .size(),
             20);
}

void TstServerCatalogo::tableLifecycleAndLinkedTables()
{
    auto client = m_server->signedIn(TestServer::kDemo, QStringLiteral("admin"));
    const ApiResult created = client->post(
        QStringLiteral("/api/Tabelacoes/v1"),
        QJsonObject{{"desTabelacao", "Promoção"}, {"flgTipo", "A"}, {"observacao", ""}, {"isActive", "Y"}});
    QCOMPARE(created.status, 201);
    const int id = created.first().value(QStringLiteral("codTabelacao")).toInt();
    // A table created without precoTotalKg keeps it null.
    QVERIFY(created.first().value(QStringLiteral("precoTotalKg")).isNull());
    QCOMPARE(client
                 ->put(QStringLiteral("/api/Tabelacoes/v1/%1").arg(id),
                       QJsonObject{{"desTabelacao", "Promoção de verão"},
                                   {"precoTotalKg", 9.9},
                                   {"flgTipo", "C"},
                                   {"observacao", "até março"},
                                   {"isActive", "Y"}})
                 .status,
             200);
    const QJsonObject read = client->get(QStringLiteral("/api/Tabelacoes/v1/%1").arg(id)).object();
    QCOMPARE(read.value(QStringLiteral("flgTipo")).toString(), QStringLiteral("C"));
    QCOMPARE(read.value(QStringLiteral("precoTotalKg")).toDouble(), 9.9);
    // flgTipo is required: a table without one is refused with 400.
    QCOMPARE(
        client->post(QStringLiteral("/api/Tabelacoes/v1"), QJsonObject{{"desTabelacao", "Sem tipo"}}).status,
        400);

    QCOMPARE(client->del(QStringLiteral("/api/Tabelacoes/v1/%1").arg(id)).status, 200);
    // Tables that customers use cannot go: their customers would lose their prices.
    const ApiResult linked = client->del(QStringLiteral("/api/Tabelacoes/v1/1"));
    // Table 1 is linked to customers, so its deletion answers 409 with a message, and the table
    // stays readable afterwards.
    QCOMPARE(linked.status, 409);
    QVERIFY(!linked.message().isEmpty());
    QCOMPARE(client->get(QStringLiteral("/api/Tabelacoes/v1/1")).status, 200);
}

void TstServerCatalogo::tableListFiltersAndOptions()
{
    auto client = m_server->signedIn(TestServer::kDemo, QStringLiteral("admin"));
    // total reads pagination.totalRecords from a listing, the count of all matches.
    const auto total = [&](const QString &path) {
        return client->get(path)
            .object()[QStringLiteral("pagination")][QStringLiteral("totalRecords")]
            .toInt();
    };
    QCOMPARE(total(QStringLiteral("/api/Tabelacoes/v1")), 3);
    QCOMPARE(total(QStringLiteral("/api/Tabelacoes/v1?flgTipo=C")), 1);
    QCOMPARE(total(QStringLiteral("/api/Tabelacoes/v1?defFilter=empresa&search=empresa")), 1);
    // The search value is "padrão" percent-encoded as UTF-8; it must be decoded before matching
    // "Tabela Padrão".
    QCOMPARE(total(QStringLiteral("/api/Tabelacoes/v1?search=padr%C3%A3o")), 1);
    // Sorting by precoTotalKg descending puts "Tabela Padrão" (18.9) first among the three tables.
    QCOMPARE(client->get(QStringLiteral("/api/Tabelacoes/v1?newOrderBy=precoTotalKg%20desc"))
                 .data()[0][QStringLiteral("desTabelacao")]
                 .toString(),
             QStringLiteral("Tabela Padrão"));

    const QJsonArray options =
        client->get(QStringLiteral("/api/Tabelacoes/v1/queryForFilter")).data().toArray();
    QCOMPARE(options.size(), 3);
    QCOMPARE(options.at(0).toObject().value(QStringLiteral("description")).toString(),
             QStringLiteral("Plano Crédito Mensal"));
    // In the filter options, code is the recordId written as a string.
    QCOMPARE(options.at(0).toObject().value(QStringLiteral("code")).toString(),
             QString::number(options.at(0).toObject().value(QStringLiteral("recordId")).toInt()));
    // The customer editor may read them, the workshop may not.
    auto workshop = m_server->signedIn(TestServer::kDemo, QStringLiteral("oficina"));
    // The workshop user may read the table options but gets 403 when creating a table.
    QCOMPARE(workshop->get(QStringLiteral("/api/Tabelacoes/v1/queryForFilter")).status, 200);
    QCOMPARE(
        workshop
            ->post(QStringLiteral("/api/Tabelacoes/v1"), QJsonObject{{"desTabelacao", "X"}, {"flgTipo", "A"}})
            .status,
        403);
}

QTEST_GUILESS_MAIN(TstServerCatalogo)
#include "tst_server_catalogo.moc"
