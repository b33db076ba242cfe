// The counts of the order and customer lists and of the dashboard, and the
// later pages of the order list, which the database keeps and finds instead
// of counting and walking rows: after real writes through the API in two
// companies (creates, status changes, deletes, customers deactivated,
// reactivated and deleted, ROLs with gaps across blocks), every page answers
// what counting and walking every row answers.
#include "ApiClient.h"
#include "ManualClock.h"
#include "OrderFixtures.h"
#include "TestServer.h"
#include "auth/PasswordHasher.h"
#include "demo/DemoOrderSeeder.h"
#include "demo/DemoSeeder.h"
#include "platform/Database.h"
#include "platform/Migrations.h"
#include "platform/Sql.h"

#include <QSqlRecord>
#include <QTest>

using namespace OrderFixtures;

namespace {
// Base paths, used alone and with query strings appended.
const QString kOrders = QStringLiteral("/api/Pedidos/v1");
const QString kCustomers = QStringLiteral("/api/Clientes/v1");
// A parameter no list knows: it narrows nothing, but takes the list off the
// kept counts, so the same page is counted and walked row by row.
const QPair<QString, QString> kRowByRow{QStringLiteral("linhaPorLinha"), QStringLiteral("1")};

// Runs a statement on a leased connection and returns the first column of each row as an integer.
// Callers take value(0), which gives 0 when the statement returns no row.
QList<qint64> numbers(Database &database, const QString &statement, const QVariantList &binds = {})
{
    auto lease = database.lease();
    QSqlQuery query = Sql::exec(lease.db(), statement, binds);
    QList<qint64> values;
    while (query.next())
        values << query.value(0).toLongLong();
    return values;
}

// Rows of keys and counts as "key: counts" lines, without the rows whose
// counts are all zero (a block whose orders were all deleted keeps its row).
QStringList countRows(Database &database, const QString &statement, int keys)
{
    // The first keys columns form the key and the rest are counts. For example, a row (7, 2, 18,
    // 10, 5, 3) with keys 2 becomes "7/2: 18 10 5 3". Sorting makes the counter tables and the
    // GROUP BY queries comparable whatever order their rows come in.
    auto lease = database.lease();
    QSqlQuery query = Sql::exec(lease.db(), statement);
    QStringList rows;
    while (query.next()) {
        QStringList key;
        QStringList counts;
        bool any = false;
        for (int i = 0; i < query.record().count(); ++i) {
            const qint64 value = query.value(i).toLongLong();
            (i < keys ? key : counts) << QString::number(value);
            // Only count columns set any, so a row whose key is non-zero but whose counts are all
            // zero is dropped.
            any = any || (i >= keys && value != 0);
        }
        if (any)
            rows << key.join(u'/') + QStringLiteral(": ") + counts.join(u' ');
    }
    rows.sort();
    return rows;
}

// Compares three counter tables with aggregates over the rows they stand for: orders per company
// with per-status counts, the same per company and block, and customers per company with how many
// are active. Zero rows are dropped on both sides, so a counter row left at zero counts the same
// as a group with no rows.
void verifyKeptCountsMatchTheRows(Database &database)
{
    const QString perStatus =
        QStringLiteral("COUNT(*), SUM(CASE WHEN flg_situacao_pedido = 'E' THEN 1 ELSE 0 END),"
                       " SUM(CASE WHEN flg_situacao_pedido = 'S' THEN 1 ELSE 0 END),"
                       " SUM(CASE WHEN flg_situacao_pedido = 'C' THEN 1 ELSE 0 END)");
    QCOMPARE(
        countRows(database,
                  QStringLiteral("SELECT cod_empresa, total, qtd_e, qtd_s, qtd_c FROM pedido_contagens"), 1),
        countRows(database,
                  QStringLiteral("SELECT cod_empresa, %1 FROM pedidos GROUP BY cod_empresa").arg(perStatus),
                  1));
    // rol / 1024 divides integers, so it gives the block number: ROL 1023 is in block 0 and ROL
    // 1024 in block 1.
    QCOMPARE(
        countRows(database,
                  QStringLiteral("SELECT cod_empresa, bloco, total, qtd_e, qtd_s, qtd_c FROM pedido_blocos"),
                  2),
        countRows(
            database,
            QStringLiteral("SELECT cod_empresa, rol / 1024, %1 FROM pedidos GROUP BY cod_empresa, rol / 1024")
                .arg(perStatus),
            2));
    QCOMPARE(
        countRows(database, QStringLiteral("SELECT cod_empresa, total, ativos FROM cliente_contagens"), 1),
        countRows(
            database,
            QStringLiteral("SELECT cod_empresa, COUNT(*), SUM(CASE WHEN is_active = 'Y' THEN 1 ELSE 0 END)"
                           " FROM clientes GROUP BY cod_empresa"),
            1));
}

qint64 totalRecords(const ApiResult &result)
{
    // A missing pagination or totalRecords gives 0.
    return result.object()[QStringLiteral("pagination")][QStringLiteral("totalRecords")].toInteger();
}

QJsonObject customerBody(const QString &name, qint64 codTabelacao)
{
    return QJsonObject{
        {"nome", name},
        {"celular", "(11) 91234-5678"},
        {"flgTipoCliente", "F"},
        {"lstTabelacoes", QJsonArray{QJsonObject{{"codTabelacao", codTabelacao}, {"flgPadrao", "Y"}}}}};
}
} // namespace

class TstServerListCounts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { m_server.reset(); }

    void keptCountsMatchTheRows();
    void orderPagesAnswerAsWalkingEveryRow_data();
    void orderPagesAnswerAsWalkingEveryRow();
    void customerCountsAnswerAsCountingEveryRow_data();
    void customerCountsAnswerAsCountingEveryRow();
    void dashboardCountsAnswerAsCountingEveryRow();
    void countsAreReadFromTheCounters();
    void olderDatabaseGetsItsCountsFilled();

private:
    qint64 companyId(const QString &code);
    void setStatus(ApiClient &client, qint64 rol, const QString &status);
    void setActive(ApiClient &client, qint64 codCliente, bool active);
    qint64 createCustomer(ApiClient &client, const QString &name, qint64 codTabelacao);
    void moveRolCounter(qint64 company, qint64 lastRol);

    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<ApiClient> m_demo;
};

qint64 TstServerListCounts::companyId(const QString &code)
{
    // Gives 0 when no company has the code.
    return numbers(m_server->database(), QStringLiteral("SELECT cod_empresa FROM empresas WHERE codigo = ?"),
                   {code})
        .value(0);
}

void TstServerListCounts::setStatus(ApiClient &client, qint64 rol, const QString &status)
{
    // Only a change to "C" carries an observation. Every change must answer 200, so a refused
    // change fails at the step that makes it.
    QJsonObject change{{"novoStatus", status}};
    if (status == u"C")
        change.insert(QStringLiteral("observacao"), QStringLiteral("Desistiu"));
    QCOMPARE(client
                 .send(QStringLiteral("PATCH"), QStringLiteral("%1/%2/status").arg(kOrders).arg(rol),
                       QJsonDocument(change).toJson())
                 .status,
             200);
}

void TstServerListCounts::setActive(ApiClient &client, qint64 codCliente, bool active)
{
    const QString path = QStringLiteral("%1/%2").arg(kCustomers).arg(codCliente);
    // The stored record is fetched and put back with only isActive changed, so its other fields
    // are sent back as they were read.
    QJsonObject record = client.get(path).first();
    record.insert(QStringLiteral("isActive"), active ? QStringLiteral("Y") : QStringLiteral("N"));
    QCOMPARE(client.put(path, record).status, 200);
}

qint64 TstServerListCounts::createCustomer(ApiClient &client, const QString &name, qint64 codTabelacao)
{
    const ApiResult created = client.post(kCustomers, customerBody(name, codTabelacao));
    // The run stops with the response body, because every later step uses the returned code.
    if (created.status != 201)
        qFatal("customer not created: %s", created.body.constData());
    return created.first()[QStringLiteral("codCliente")].toInteger();
}

// A company's ROLs jump, as after orders made and deleted.
void TstServerListCounts::moveRolCounter(qint64 company, qint64 lastRol)
{
    // The next create takes lastRol + 1: after lastRol 1015, the next order gets ROL 1016.
    auto lease = m_server->database().lease();
    Sql::exec(lease.db(), QStringLiteral("UPDATE rol_contadores SET ultimo_rol = ? WHERE cod_empresa = ?"),
              {lastRol, company});
}

// Builds, once for all tests, the data they check: three runs of demo orders, status changes and
// deletes among them, demo customers deactivated, reactivated and deleted, and a second company's
// own table, product, customers and orders.
void TstServerListCounts::initTestCase()
{
    m_server = std::make_unique<TestServer>();
    m_demo = m_server->signedIn(TestServer::kDemo, QStringLiteral("admin"));
    ApiClient &demo = *m_demo;
    const qint64 demoId = companyId(TestServer::kDemo);

    // ROLs 1-20, 1016-1035 and 2041-2060: blocks of 1024 with gaps, two
    // runs across a block's edge.
    for (const qint64 last : {0, 1015, 2040}) {
        if (last > 0)
            moveRolCounter(demoId, last);
        for (int i = 0; i < 20; ++i)
            create(demo, {{1, 10.0}});
    }
    // Changes fall on both sides of block edges: 1020 and 1024, 2045 and 2048.
    for (const qint64 rol : {3, 1020, 1024, 1033, 2045, 2048})
        setStatus(demo, rol, QStringLiteral("S"));
    for (const qint64 rol : {5, 1025, 2050, 2060})
        setStatus(demo, rol, QStringLiteral("C"));
    // 2048 was shipped and 2050 cancelled before being deleted, so deleting them must lower those
    // status counts. 1023 ends block 0, and 1035 ends its run.
    for (const qint64 rol : {1, 1023, 1035, 2048, 2050})
        QCOMPARE(demo.del(QStringLiteral("%1/%2").arg(kOrders).arg(rol)).status, 200);

    const qint64 deactivated = createCustomer(demo, QStringLiteral("Desativada"), 1);
    const qint64 back = createCustomer(demo, QStringLiteral("De Volta"), 1);
    const qint64 removed = createCustomer(demo, QStringLiteral("Removida"), 1);
    setActive(demo, deactivated, false);
    setActive(demo, back, false);
    setActive(demo, back, true);
    // Customer code 5 was not created here; it is deactivated as well.
    setActive(demo, 5, false);
    QCOMPARE(demo.del(QStringLiteral("%1/%2").arg(kCustomers).arg(removed)).status, 200);

    // The other company's writes move only its own counts.
    auto other = m_server->signedIn(TestServer::kOther, QStringLiteral("admin"));
    const qint64 table =
        other
            ->post(QStringLiteral("/api/Tabelacoes/v1"),
                   QJsonObject{{"desTabelacao", "Padrão"}, {"flgTipo", "A"}, {"isActive", "Y"}})
            .first()[QStringLiteral("codTabelacao")]
            .toInteger();
    const qint64 product = other
                               ->post(QStringLiteral("/api/Produtos/v1"),
                                      QJsonObject{{"desProduto", "Camisa"}, {"isActive", "Y"}})
                               .first()[QStringLiteral("codProduto")]
                               .toInteger();
    // first() on a failed post gives no code, and toInteger then gives 0, so this catches either
    // setup call failing.
    QVERIFY(table > 0 && product > 0);
    const qint64 buyer = createCustomer(*other, QStringLiteral("Cliente da Outra"), table);
    setActive(*other, createCustomer(*other, QStringLiteral("Inativa da Outra"), table), false);
    QList<qint64> otherRols;
    // Of the four orders, one is shipped and one deleted, so the second company's counters move in
    // several columns.
    for (int i = 0; i < 4; ++i) {
        QJsonObject order = body({{product, 15.0}}, buyer);
        order.insert(QStringLiteral("codTabelacao"), table);
        const ApiResult created = other->post(kOrders, order);
        QCOMPARE(created.status, 201);
        otherRols << created.data()[QStringLiteral("rol")].toInteger();
    }
    setStatus(*other, otherRols.at(0), QStringLiteral("S"));
    QCOMPARE(other->del(QStringLiteral("%1/%2").arg(kOrders).arg(otherRols.at(1))).status, 200);
}

void TstServerListCounts::keptCountsMatchTheRows()
{
    verifyKeptCountsMatchTheRows(m_server->database());
}

void TstServerListCounts::orderPagesAnswerAsWalkingEveryRow_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("itemsPerPage");
    QTest::addColumn<QString>("order");
    // Each filter (none, E, S, C) at 1, 7 and 25 a page in the default order, then explicit orders
    // and one page large enough for every order.
    for (const QString &status : {QString(), QStringLiteral("E"), QStringLiteral("S"), QStringLiteral("C")}) {
        for (const int size : {1, 7, 25}) {
            QTest::addRow("status '%s', %d a page", qPrintable(status), size) << status << size << QString();
        }
    }
    QTest::newRow("ROL descending, named") << QString() << 4 << QStringLiteral("rol desc");
    QTest::newRow("ROL ascending") << QString() << 4 << QStringLiteral("rol asc");
    QTest::newRow("status S, ROL ascending") << QStringLiteral("S") << 2 << QStringLiteral("rol asc");
    QTest::newRow("one page holds all") << QString() << 1000 << QString();
}

// Every page from the first to one past the last (so the last, a partial
// last, pages starting on either side of a block's edge, and a page past the
// end), and a page far past it.
void TstServerListCounts::orderPagesAnswerAsWalkingEveryRow()
{
    QFETCH(QString, status);
    QFETCH(int, itemsPerPage);
    QFETCH(QString, order);
    const qint64 demoId = companyId(TestServer::kDemo);
    // The same filter as the list request, written in SQL, gives the count that walking every row
    // would give.
    const QString where = status.isEmpty() ? QStringLiteral("cod_empresa = ?")
                                           : QStringLiteral("cod_empresa = ? AND flg_situacao_pedido = ?");
    QVariantList binds{demoId};
    if (!status.isEmpty())
        binds << status;
    const qint64 total =
        numbers(m_server->database(), QStringLiteral("SELECT COUNT(*) FROM pedidos WHERE ") + where, binds)
            .value(0);
    QVERIFY(total > 0);
    // Ceiling division: 53 orders at 7 a page make 8 pages, and the loop then asks for pages 1 to
    // 9.
    const qint64 pages = (total + itemsPerPage - 1) / itemsPerPage;
    QList<qint64> pageNums;
    for (qint64 page = 1; page <= pages + 1; ++page)
        pageNums << page;
    pageNums << 1000000;
    for (const qint64 page : std::as_const(pageNums)) {
        QueryParams params{{QStringLiteral("pageNum"), QString::number(page)},
                           {QStringLiteral("itemsPerPage"), QString::number(itemsPerPage)}};
        if (!status.isEmpty())
            params << QPair<QString, QString>(QStringLiteral("flgSituacaoPedido"), status);
        if (!order.isEmpty())
            params << QPair<QString, QString>(QStringLiteral("newOrderBy"), order);
        const ApiResult kept = m_demo->get(withQuery(kOrders, params));
        QCOMPARE(kept.status, 200);
        // The same request with kRowByRow must give identical bytes, so the kept counts and the
        // row-by-row walk agree on the whole answer, not only on totals.
        QCOMPARE(kept.body, m_demo->get(withQuery(kOrders, params << kRowByRow)).body);

        QCOMPARE(totalRecords(kept), total);
        QCOMPARE(kept.object()[QStringLiteral("pagination")][QStringLiteral("totalPages")].toInteger(),
                 pages);
        QList<qint64> rols;
        for (const QJsonValue &row : kept.data().toArray())
            rols << row[QStringLiteral("rol")].toInteger();
        // Expected ROLs come from LIMIT and OFFSET. Only orders ending in "asc" sort ascending, so
        // the default order must also be ROL descending.
        QCOMPARE(
            rols,
            numbers(m_server->database(),
                    QStringLiteral("SELECT rol FROM pedidos WHERE %1 ORDER BY rol %2 LIMIT ? OFFSET ?")
                        .arg(where, order.endsWith(u"asc") ? QStringLiteral("ASC") : QStringLiteral("DESC")),
                    binds + QVariantList{itemsPerPage, (page - 1) * itemsPerPage}));
    }
}

void TstServerListCounts::customerCountsAnswerAsCountingEveryRow_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("active");
    QTest::addColumn<int>("itemsPerPage");
    QTest::addColumn<QString>("where"); // the customers listed
    // The where column restates each row's filter in SQL. The option rows ask for no isActive, yet
    // only active customers are expected to count.
    QTest::newRow("all") << kCustomers << QString() << 10 << QStringLiteral("1 = 1");
    QTest::newRow("active") << kCustomers << QStringLiteral("Y") << 4 << QStringLiteral("is_active = 'Y'");
    QTest::newRow("inactive") << kCustomers << QStringLiteral("N") << 1 << QStringLiteral("is_active = 'N'");
    QTest::newRow("option rows") << kCustomers + QStringLiteral("/queryForFilter") << QString() << 5
                                 << QStringLiteral("is_active = 'Y'");
}

// The same count, page and byte checks as the order pages, without comparing row contents.
void TstServerListCounts::customerCountsAnswerAsCountingEveryRow()
{
    QFETCH(QString, path);
    QFETCH(QString, active);
    QFETCH(int, itemsPerPage);
    QFETCH(QString, where);
    const qint64 total =
        numbers(m_server->database(),
                QStringLiteral("SELECT COUNT(*) FROM clientes WHERE cod_empresa = ? AND ") + where,
                {companyId(TestServer::kDemo)})
            .value(0);
    const qint64 pages = (total + itemsPerPage - 1) / itemsPerPage;
    for (qint64 page = 1; page <= pages + 1; ++page) {
        QueryParams params{{QStringLiteral("pageNum"), QString::number(page)},
                           {QStringLiteral("itemsPerPage"), QString::number(itemsPerPage)}};
        if (!active.isEmpty())
            params << QPair<QString, QString>(QStringLiteral("isActive"), active);
        const ApiResult kept = m_demo->get(withQuery(path, params));
        QCOMPARE(kept.status, 200);
        QCOMPARE(kept.body, m_demo->get(withQuery(path, params << kRowByRow)).body);
        QCOMPARE(totalRecords(kept), total);
        QCOMPARE(kept.object()[QStringLiteral("pagination")][QStringLiteral("totalPages")].toInteger(),
                 pages);
    }
}

void TstServerListCounts::dashboardCountsAnswerAsCountingEveryRow()
{
    // Both companies, so each one's dashboard reads only its own counts: orders with status 'E'
    // and active customers.
    for (const QString &company : {TestServer::kDemo, TestServer::kOther}) {
        const qint64 id = companyId(company);
        const QJsonObject kpis = m_server->signedIn(company, QStringLiteral("admin"))
                                     ->get(QStringLiteral("/api/Dashboard/v1/resumo"))
                                     .data()[QStringLiteral("kpis")]
                                     .toObject();
        QCOMPARE(
            kpis[QStringLiteral("pedidosEmAndamento")].toInteger(),
            numbers(m_server->database(),
                    QStringLiteral(
                        "SELECT COUNT(*) FROM pedidos WHERE cod_empresa = ? AND flg_situacao_pedido = 'E'"),
                    {id})
                .value(0));
        QCOMPARE(
            kpis[QStringLiteral("clientesAtivos")].toInteger(),
            numbers(m_server->database(),
                    QStringLiteral("SELECT COUNT(*) FROM clientes WHERE cod_empresa = ? AND is_active = 'Y'"),
                    {id})
                .value(0));
    }
}

// The answers come from the counters, not from counting rows: moved by
// hand, the counters move the answers.
void TstServerListCounts::countsAreReadFromTheCounters()
{
    const qint64 demoId = companyId(TestServer::kDemo);
    const auto count = [&](const QString &path) {
        return totalRecords(m_demo->get(path));
    };
    const qint64 orders = count(kOrders);
    const qint64 shipped = count(kOrders + QStringLiteral("?flgSituacaoPedido=S"));
    const qint64 active = count(kCustomers + QStringLiteral("?isActive=Y"));
    const qint64 inactive = count(kCustomers + QStringLiteral("?isActive=N"));
    // Adds by to the demo orders' total and shipped count, and to the demo customers' total and
    // active count. Because total and active move together, the inactive list is expected
    // unchanged.
    const auto move = [&](int by) {
        auto lease = m_server->database().lease();
        Sql::exec(
            lease.db(),
            QStringLiteral(
                "UPDATE pedido_contagens SET total = total + ?, qtd_s = qtd_s + ? WHERE cod_empresa = ?"),
            {by, by, demoId});
        Sql::exec(
            lease.db(),
            QStringLiteral(
                "UPDATE cliente_contagens SET total = total + ?, ativos = ativos + ? WHERE cod_empresa = ?"),
            {by, by, demoId});
    };
    move(1000);
    QCOMPARE(count(kOrders), orders + 1000);
    QCOMPARE(count(kOrders + QStringLiteral("?flgSituacaoPedido=S")), shipped + 1000);
    QCOMPARE(count(kCustomers + QStringLiteral("?isActive=Y")), active + 1000);
    QCOMPARE(count(kCustomers + QStringLiteral("?isActive=N")), inactive);
    QCOMPARE(m_demo->get(QStringLiteral("/api/Dashboard/v1/resumo"))
                 .data()[QStringLiteral("kpis")][QStringLiteral("clientesAtivos")]
                 .toInteger(),
             active + 1000);
    // Narrowed by anything else, the rows are counted.
    QCOMPARE(count(withQuery(kOrders, {kRowByRow})), orders);
    // Undoes the change, so the shared server's counters match the rows again.
    move(-1000);
    QCOMPARE(count(kOrders), orders);
}

void TstServerListCounts::olderDatabaseGetsItsCountsFilled()
{
    if (TestDatabase::isPostgres())
        QSKIP("an older database is made as a SQLite file here");
    // The client is dropped before the server it was signed in to.
    m_demo.reset();
    m_server.reset();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("older.db"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QString error;
        // The last version before the kept counts: steps are only ever appended.
        QVERIFY2(Migrations::applyUpTo(db, 17, &error), qPrintable(error));
        PasswordHasher hasher(PasswordHasher::Strength::Minimal);
        QVERIFY(DemoSeeder(
                    db, hasher,
                    {TestServer::kAdminPassword, TestServer::kBalcaoPassword, TestServer::kOficinaPassword})
                    .seed());
        ManualClock clock;
        QVERIFY(DemoOrderSeeder(db, clock).seed());
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("older"));
    // The new server opens that older file with default session lifetimes and the test limits. The
    // checks below expect its counters to have been filled from the rows.
    m_server = std::make_unique<TestServer>(SessionLifetimes{}, TestServer::testLimits(), file);

    verifyKeptCountsMatchTheRows(m_server->database());
    auto client = m_server->signedIn(TestServer::kDemo, QStringLiteral("admin"));
    QCOMPARE(totalRecords(client->get(kOrders)), 18);
    // The active count is taken over the whole customers table, with no company filter.
    QCOMPARE(
        totalRecords(client->get(kCustomers + QStringLiteral("?isActive=Y"))),
        numbers(m_server->database(), QStringLiteral("SELECT COUNT(*) FROM clientes WHERE is_active = 'Y'"))
            .value(0));
}

QTEST_GUILESS_MAIN(TstServerListCounts)
#include "tst_server_listcounts.moc"
