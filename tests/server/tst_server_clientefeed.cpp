// The customer change feed that counters page through to keep their copy of
// the customers: a full copy in pages, then exactly what changed since.
#include "ApiClient.h"
#include "TestServer.h"
#include "auth/PasswordHasher.h"
#include "demo/DemoSeeder.h"
#include "platform/Database.h"
#include "platform/Migrations.h"
#include "platform/Sql.h"

#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Path of the change feed; every request through feed() adds desde, and adds limite only when a
// positive limit is given.
const QString kFeed = QStringLiteral("/api/Clientes/v1/alteracoes");

// One decoded feed response. A field missing from the body keeps its default here, so an absent
// versao reads as -1 and an absent haMais as false.
struct FeedPage
{
    int status = 0;
    QJsonArray clientes;
    QList<qint64> removidos;
    qint64 versao = -1;
    bool haMais = false;
};

// Sends one feed request from version since and decodes the page. A limit of 0 or less sends no
// limite, so the server's default page size applies; fullCopyComesInPagesOfWholeRecords expects
// that default to hold all 24 seeded customers.
FeedPage feed(ApiClient &client, qint64 since, int limit = 0)
{
    QueryParams params{{QStringLiteral("desde"), QString::number(since)}};
    if (limit > 0)
        params.append({QStringLiteral("limite"), QString::number(limit)});
    const ApiResult result = client.get(withQuery(kFeed, params));
    FeedPage page;
    page.status = result.status;
    const QJsonObject data = result.data().toObject();
    page.clientes = data.value(QStringLiteral("clientes")).toArray();
    // Removed customers arrive only as keys, not records, so they are kept as plain integers.
    for (const QJsonValue &key : data.value(QStringLiteral("removidos")).toArray())
        page.removidos << key.toInteger();
    // The -1 fallback keeps a missing versao apart from a real version 0, which an empty company
    // reports.
    page.versao = data.value(QStringLiteral("versao")).toInteger(-1);
    page.haMais = data.value(QStringLiteral("haMais")).toBool();
    return page;
}

// Key of a feed or API record; a record without codCliente gives 0.
qint64 keyOf(const QJsonValue &record)
{
    return record.toObject().value(QStringLiteral("codCliente")).toInteger();
}

// Smallest body the create call accepts in these tests: one default address and one default link
// to price table 1. Table 1 belongs to the demo company, so another company must replace the link.
QJsonObject customerBody(const QString &name)
{
    return QJsonObject{
        {"nome", name},
        {"celular", "(11) 90000-0000"},
        {"flgTipoCliente", "F"},
        {"lstEnderecos", QJsonArray{QJsonObject{{"logradouro", "Rua A"}, {"flgEnderecoPadrao", "Y"}}}},
        {"lstTabelacoes", QJsonArray{QJsonObject{{"codTabelacao", 1}, {"flgPadrao", "Y"}}}}};
}
} // namespace

class TstServerClienteFeed : public QObject
{
    Q_OBJECT

private slots:
    // Each test function gets a freshly built server and drops it afterwards, so version numbers
    // and the 24 seeded customers start the same in every test.
    void init() { m_server = std::make_unique<TestServer>(); }
    void cleanup() { m_server.reset(); }

    void fullCopyComesInPagesOfWholeRecords();
    void changesSinceAVersionAreExactlyThose_data();
    void changesSinceAVersionAreExactlyThose();
    void renamingAPriceTableChangesItsCustomers();
    void otherCompaniesChangesNeverAppear();
    void refusedAsTheListIs();
    void badParametersAreRefused_data();
    void badParametersAreRefused();
    void olderDatabaseGetsItsCustomersNumbered();

private:
    // Every record of the feed is the one the single read answers.
    void verifyAsRead(ApiClient &client, const QJsonArray &records);

    // Replaced, not only reset, by olderDatabaseGetsItsCustomersNumbered, which needs a server
    // opened over its own file.
    std::unique_ptr<TestServer> m_server;
};

// Each record's codCliente is read back through the single-record route and the two objects must
// be equal, so a feed record is never a partial or stale copy.
void TstServerClienteFeed::verifyAsRead(ApiClient &client, const QJsonArray &records)
{
    for (const QJsonValue &record : records)
        QCOMPARE(record.toObject(),
                 client.get(QStringLiteral("/api/Clientes/v1/%1").arg(keyOf(record))).first());
}

void TstServerClienteFeed::fullCopyComesInPagesOfWholeRecords()
{
    auto client = m_server->signedIn(TestServer::kDemo, QStringLiteral("balcao"));
    QSet<qint64> seen;
    QList<int> sizes;
    qint64 since = 0;
    // Pages of 10. Each request starts from the previous page's versao, and the loop stops on the
    // first page with haMais false.
    for (FeedPage page = feed(*client, since, 10);; page = feed(*client, since, 10)) {
        QCOMPARE(page.status, 200);
        QVERIFY(page.removidos.isEmpty());
        // The version moves strictly forward with every page, even on the last one, so a counter
        // that stores versao never asks for the same page twice.
        QVERIFY(page.versao > since);
        sizes << static_cast<int>(page.clientes.size());
        for (const QJsonValue &record : page.clientes)
            seen.insert(keyOf(record));
        verifyAsRead(*client, page.clientes);
        since = page.versao;
        if (!page.haMais)
            break;
    }
    // 24 customers in pages of 10 give 10, 10, then the remaining 4.
    QCOMPARE(sizes, (QList<int>{10, 10, 4}));
    QCOMPARE(seen.size(), 24); // every customer, the inactive one too

    // The default page holds them all; after the last, nothing more.
    const FeedPage whole = feed(*client, 0);
    QCOMPARE(whole.clientes.size(), 24);
    QCOMPARE(whole.versao, since);
    QVERIFY(!whole.haMais);
    // Asking from the newest version is an empty page that keeps the version, which is how a
    // counter learns it is up to date.
    const FeedPage after = feed(*client, since);
    QCOMPARE(after.status, 200);
    QVERIFY(after.clientes.isEmpty());
    QVERIFY(after.removidos.isEmpty());
    QCOMPARE(after.versao, since);
    QVERIFY(!after.haMais);
}

void TstServerClienteFeed::changesSinceAVersionAreExactlyThose_data()
{
    QTest::addColumn<int>("limit");
    // A limit of 0 sends no limite, so all changes come in one page.
    QTest::newRow("one page") << 0;
    QTest::newRow("one change a page") << 1;
}

void TstServerClienteFeed::changesSinceAVersionAreExactlyThose()
{
    QFETCH(int, limit);
    auto client = m_server->signedIn(TestServer::kDemo, QStringLiteral("admin"));
    // Created before since is taken, so this customer shows up after since only through its
    // deletion, as a removal.
    const qint64 doomed = keyOf(
        client->post(QStringLiteral("/api/Clientes/v1"), customerBody(QStringLiteral("Passageiro"))).first());
    const qint64 since = feed(*client, 0).versao;

    // A field, an address, a price-table link, a delete; a credit top-up,
    // which offline counters have no use for, in between.
    QJsonObject renamed = client->get(QStringLiteral("/api/Clientes/v1/3")).first();
    renamed.insert(QStringLiteral("nome"), QStringLiteral("Nome Novo"));
    QCOMPARE(client->put(QStringLiteral("/api/Clientes/v1/3"), renamed).status, 200);
    // Customer 4's top-up must not reach the feed: the expected changed list holds only 3, 7 and
    // 5.
    QCOMPARE(client
                 ->post(QStringLiteral("/api/Clientes/v1/4/adicionar-saldo"),
                        QJsonObject{{"valor", 5}, {"formaPagamento", "PIX"}})
                 .status,
             200);
    QJsonObject moved = client->get(QStringLiteral("/api/Clientes/v1/7")).first();
    QJsonArray addresses = moved.value(QStringLiteral("lstEnderecos")).toArray();
    QJsonObject address = addresses.at(0).toObject();
    address.insert(QStringLiteral("numero"), QStringLiteral("999"));
    addresses.replace(0, address);
    moved.insert(QStringLiteral("lstEnderecos"), addresses);
    QCOMPARE(client->put(QStringLiteral("/api/Clientes/v1/7"), moved).status, 200);
    QJsonObject relinked = client->get(QStringLiteral("/api/Clientes/v1/5")).first();
    // The addresses are left out of the body so that only the price-table link changes for
    // customer 5.
    relinked.remove(QStringLiteral("lstEnderecos"));
    relinked.insert(QStringLiteral("lstTabelacoes"),
                    QJsonArray{QJsonObject{{"codTabelacao", 3}, {"flgPadrao", "Y"}}});
    QCOMPARE(client->put(QStringLiteral("/api/Clientes/v1/5"), relinked).status, 200);
    QCOMPARE(client->del(QStringLiteral("/api/Clientes/v1/%1").arg(doomed)).status, 200);

    QList<qint64> changed;
    QList<qint64> removed;
    QJsonArray records;
    int pages = 0;
    qint64 from = since;
    for (FeedPage page = feed(*client, from, limit);; page = feed(*client, from, limit)) {
        QCOMPARE(page.status, 200);
        ++pages;
        if (limit > 0)
            QCOMPARE(page.clientes.size() + page.removidos.size(), limit);
        for (const QJsonValue &record : page.clientes) {
            changed << keyOf(record);
            records.append(record);
        }
        removed << page.removidos;
        QVERIFY(page.versao > from);
        from = page.versao;
        if (!page.haMais)
            break;
    }
    // Each changed customer appears once, in the order of its change. Customer 4 is absent and the
    // deleted one is only a removal.
    QCOMPARE(changed, (QList<qint64>{3, 7, 5})); // in the order they changed
    QCOMPARE(removed, QList<qint64>{doomed});
    // With one change a page: three changed records plus one removal make 4 pages.
    QCOMPARE(pages, limit == 1 ? 4 : 1);
    verifyAsRead(*client, records);
    QCOMPARE(records.at(0).toObject().value(QStringLiteral("nome")).toString(), QStringLiteral("Nome Novo"));
    QCOMPARE(
        records.at(2).toObject()[QStringLiteral("lstTabelacoes")][0][QStringLiteral("codTabelacao")].toInt(),
        3);
    // Nothing is left after the last page's version.
    QVERIFY(feed(*client, from).clientes.isEmpty());
}

void TstServerClienteFeed::renamingAPriceTableChangesItsCustomers()
{
    auto client = m_server->signedIn(TestServer::kDemo, QStringLiteral("admin"));
    const qint64 since = feed(*client, 0).versao;
    QSet<qint64> linked;
    {
        auto lease = m_server->database().lease();
        // The customers linked to table 3 are read straight from the link table, so the expected
        // set does not depend on the API under test.
        QSqlQuery query = Sql::exec(
            lease.db(), QStringLiteral("SELECT cod_cliente FROM cliente_tabelacoes WHERE cod_tabelacao = 3"));
        while (query.next())
            linked.insert(query.value(0).toLongLong());
    }
    QVERIFY(!linked.isEmpty());

    QJsonObject table = client->get(QStringLiteral("/api/Tabelacoes/v1/3")).object();
    // The table is sent back without its product list.
    table.remove(QStringLiteral("lstProdutos"));
    // Its notes show on no customer's record; its name does.
    table.insert(QStringLiteral("observacao"), QStringLiteral("Só a observação"));
    QCOMPARE(client->put(QStringLiteral("/api/Tabelacoes/v1/3"), table).status, 200);
    // Changing only the notes leaves every customer record as it was, so the feed stays empty.
    QVERIFY(feed(*client, since).clientes.isEmpty());
    table.insert(QStringLiteral("desTabelacao"), QStringLiteral("Plano Renomeado"));
    QCOMPARE(client->put(QStringLiteral("/api/Tabelacoes/v1/3"), table).status, 200);

    const FeedPage page = feed(*client, since);
    QSet<qint64> changed;
    for (const QJsonValue &record : page.clientes)
        changed.insert(keyOf(record));
    // The rename changes exactly the linked customers, and the size check shows that none of them
    // appears twice.
    QCOMPARE(changed, linked);
    QCOMPARE(page.clientes.size(), linked.size());
    verifyAsRead(*client, page.clientes);
}

void TstServerClienteFeed::otherCompaniesChangesNeverAppear()
{
    auto demo = m_server->signedIn(TestServer::kDemo, QStringLiteral("admin"));
    auto other = m_server->signedIn(TestServer::kOther, QStringLiteral("admin"));
    // The other company has no customers, so its first page is empty and reports version 0.
    const FeedPage empty = feed(*other, 0);
    QCOMPARE(empty.status, 200);
    QVERIFY(empty.clientes.isEmpty());
    QCOMPARE(empty.versao, 0);
    const qint64 demoSince = feed(*demo, 0).versao;

    // customerBody links demo's table 1, which another company may not use, so a table of its own
    // is created first and linked instead.
    const ApiResult table = other->post(QStringLiteral("/api/Tabelacoes/v1"),
                                        QJsonObject{{"desTabelacao", "Tabela da Outra"}, {"flgTipo", "A"}});
    QCOMPARE(table.status, 201);
    QJsonObject body = customerBody(QStringLiteral("Cliente da Outra"));
    body.insert(QStringLiteral("lstTabelacoes"),
                QJsonArray{QJsonObject{{"codTabelacao", table.first().value(QStringLiteral("codTabelacao"))},
                                       {"flgPadrao", "Y"}}});
    const ApiResult created = other->post(QStringLiteral("/api/Clientes/v1"), body);
    QCOMPARE(created.status, 201);
    const FeedPage otherCopy = feed(*other, 0);
    QCOMPARE(otherCopy.clientes.size(), 1);
    QCOMPARE(keyOf(otherCopy.clientes.at(0)), keyOf(created.first()));
    QCOMPARE(other->del(QStringLiteral("/api/Clientes/v1/%1").arg(keyOf(created.first()))).status, 200);
    // Demo creates a customer and deletes it straight away. Its feed then shows that key only as
    // one removal and no changed record.
    QCOMPARE(demo->del(QStringLiteral("/api/Clientes/v1/%1")
                           .arg(keyOf(demo->post(QStringLiteral("/api/Clientes/v1"),
                                                 customerBody(QStringLiteral("Da Demo")))
                                          .first())))
                 .status,
             200);

    const FeedPage demoPage = feed(*demo, demoSince);
    QVERIFY(demoPage.clientes.isEmpty());
    QCOMPARE(demoPage.removidos.size(), 1);
    // The single removal is demo's own and not the other company's deleted customer.
    QVERIFY(demoPage.removidos.at(0) != keyOf(created.first()));
    const FeedPage otherPage = feed(*other, otherCopy.versao);
    QVERIFY(otherPage.clientes.isEmpty());
    // The other company's deletion reaches only its own feed.
    QCOMPARE(otherPage.removidos, QList<qint64>{keyOf(created.first())});
}

void TstServerClienteFeed::refusedAsTheListIs()
{
    // A client with no sign-in: the feed is refused exactly like the list, with 401 and no data.
    ApiClient anonymous(m_server->port());
    QCOMPARE(anonymous.get(QStringLiteral("/api/Clientes/v1")).status, 401);
    const ApiResult refused = anonymous.get(kFeed);
    QCOMPARE(refused.status, 401);
    QVERIFY(refused.data().isNull() || refused.data().isUndefined());
}

void TstServerClienteFeed::badParametersAreRefused_data()
{
    QTest::addColumn<QString>("query");
    // Each row is sent as a raw query string. This lets limite=0 reach the server, which feed()
    // would have left out.
    QTest::newRow("negative since") << QStringLiteral("desde=-1");
    QTest::newRow("since not a number") << QStringLiteral("desde=ontem");
    QTest::newRow("zero limit") << QStringLiteral("limite=0");
    QTest::newRow("limit not a number") << QStringLiteral("limite=muitos");
}

void TstServerClienteFeed::badParametersAreRefused()
{
    QFETCH(QString, query);
    auto client = m_server->signedIn(TestServer::kDemo, QStringLiteral("balcao"));
    // The query is appended by hand instead of built through feed() or withQuery.
    const ApiResult result = client->get(kFeed + u'?' + query);
    QCOMPARE(result.status, 400);
    QVERIFY(!result.message().isEmpty());
}

void TstServerClienteFeed::olderDatabaseGetsItsCustomersNumbered()
{
    // Skipped on Postgres, since the older database is built as a SQLite file.
    if (TestDatabase::isPostgres())
        QSKIP("an older database is made as a SQLite file here");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("older.db"));
    {
        // The connection has its own name so it does not clash with any other. It is closed inside
        // this block so that removeDatabase runs after the last handle is gone.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QString error;
        // The last version before change numbers: steps are only ever appended.
        QVERIFY2(Migrations::applyUpTo(db, 12, &error), qPrintable(error));
        // Seeding here runs with the minimal hashing strength and the same passwords TestServer
        // signs in with, so signedIn works against this file.
        PasswordHasher hasher(PasswordHasher::Strength::Minimal);
        QVERIFY(DemoSeeder(
                    db, hasher,
                    {TestServer::kAdminPassword, TestServer::kBalcaoPassword, TestServer::kOficinaPassword})
                    .seed());
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("older"));
    // The test server is swapped for one opened over the older file. The feed must then serve
    // customers that were seeded before change numbers existed.
    m_server = std::make_unique<TestServer>(SessionLifetimes{}, TestServer::testLimits(), file);

    auto client = m_server->signedIn(TestServer::kDemo, QStringLiteral("admin"));
    // A limit of 1000 asks for every customer in one page.
    const FeedPage all = feed(*client, 0, 1000);
    QCOMPARE(all.clientes.size(), 24);
    verifyAsRead(*client, all.clientes);
    const qint64 created = keyOf(
        client->post(QStringLiteral("/api/Clientes/v1"), customerBody(QStringLiteral("Depois"))).first());
    // Starting from the version of that full copy, only the customer created afterwards comes
    // back.
    const FeedPage next = feed(*client, all.versao);
    QCOMPARE(next.clientes.size(), 1);
    QCOMPARE(keyOf(next.clientes.at(0)), created);
}

QTEST_GUILESS_MAIN(TstServerClienteFeed)
#include "tst_server_clientefeed.moc"
