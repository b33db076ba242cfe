// How the reference server's answers grow with the shop: seeds sizes S (1k
// customers, 10k orders), M (10k/100k) and L (100k/1M) in bulk, measures
// each operation the counters use most and prints its cost at each size and
// divided by its cost at S. Not a test; run by hand (bench/server/growth.sh):
//
//   bench_server_growth [S] [M] [L] [--runs N] [--keep DIR]
//
// On PostgreSQL when SPINWELL_TEST_POSTGRES_FILE names a throw-away
// cluster's address (as the tests take it), on a SQLite file otherwise.
// --keep leaves the SQLite files in DIR, to look at their query plans.
#include "ApiClient.h"
#include "GrowthSeeder.h"
#include "TestServer.h"
#include "platform/Database.h"
#include "platform/Sql.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

namespace {
// A shop size by name, with how many customers and orders to seed.
struct Size
{
    QString name;
    int customers;
    int orders;
};

// One measured request, with the status that counts as success. Any other status aborts the
// measure.
struct Operation
{
    QString name;
    // One request; answers its HTTP status.
    std::function<int(ApiClient &, QRandomGenerator &)> run;
    int expected = 200;
};

// Figures read back from the seeded database, which the operations use to pick ids and pages.
struct Shop
{
    // The lowest cod_cliente. Random customer ids are drawn from it onwards, which assumes the ids
    // run without gaps.
    qint64 firstCustomer = 0;
    qint64 customers = 0;
    qint64 orders = 0;
    qint64 shipped = 0; // orders in status S
    qint64 lastVersion = 0;
    // At most the 1000 lowest active customer ids, which the order create operation draws from.
    QList<qint64> active; // customers that take orders
};

// One open order with a single line, using price table 1.
QJsonObject orderBody(qint64 codCliente)
{
    return QJsonObject{{"codCliente", codCliente},
                       {"codTabelacao", 1},
                       {"flgSituacaoPedido", "E"},
                       {"valorTotal", 30.0},
                       {"flgFormaEntrega", "R"},
                       {"flgSituacaoPagamento", "P"},
                       {"isActive", "Y"},
                       {"produtos", QJsonArray{QJsonObject{{"item", 1},
                                                           {"codProduto", 1},
                                                           {"marca", "Marca"},
                                                           {"cor", "AZUL_MARINHO"},
                                                           {"flgTipoServico", "LS"},
                                                           {"preco", 30.0},
                                                           {"quantidade", 1},
                                                           {"tipoPrecificacao", "T"}}}}};
}

// n keeps the names of created customers distinct.
QJsonObject customerBody(int n)
{
    return QJsonObject{
        {"nome", QStringLiteral("Cliente Novo %1").arg(n)},
        {"celular", "(11) 90000-0000"},
        {"flgTipoCliente", "F"},
        {"lstEnderecos",
         QJsonArray{QJsonObject{{"logradouro", "Rua A"}, {"uf", "SP"}, {"flgEnderecoPadrao", "Y"}}}},
        {"lstTabelacoes", QJsonArray{QJsonObject{{"codTabelacao", 1}, {"flgPadrao", "Y"}}}}};
}

// Lambdas capture shop by value, so the returned list does not depend on the caller's Shop staying
// alive.
QList<Operation> operations(const Shop &shop)
{
    const auto anyRol = [shop](QRandomGenerator &random) {
        // bounded(orders) gives 0 to orders - 1, so rols run from 1 to orders. This assumes rols
        // start at 1 and have no gaps.
        return 1 + random.bounded(shop.orders);
    };
    const auto anyCustomer = [shop](QRandomGenerator &random) {
        return shop.firstCustomer + random.bounded(shop.customers);
    };
    const auto get = [](ApiClient &client, const QString &path) {
        return client.get(path).status;
    };
    // For example, 100000 orders give 100000 / 10 * 9 / 10 = 9000, the page 90% of the way through
    // if pages hold ten rows.
    const qint64 deepOrderPage = shop.orders / 10 * 9 / 10;
    const qint64 deepShippedPage = shop.shipped / 10 * 9 / 10;
    const qint64 deepCustomerPage = shop.customers / 10 * 9 / 10;
    // Copied into the mutable create lambda, so the counter lives in that lambda and restarts with
    // each call to operations().
    int created = 0;
    return {
        {QStringLiteral("order read by ROL"),
         [=](ApiClient &c, QRandomGenerator &r) {
             return get(c, QStringLiteral("/api/Pedidos/v1/%1").arg(anyRol(r)));
         }},
        {QStringLiteral("order search by ROL"),
         [=](ApiClient &c, QRandomGenerator &r) {
             return get(c, QStringLiteral("/api/Pedidos/v1?defFilter=%1").arg(anyRol(r)));
         }},
        {QStringLiteral("order search by name"),
         [=](ApiClient &c, QRandomGenerator &) {
             return get(c, QStringLiteral("/api/Pedidos/v1?defFilter=Natalia"));
         }},
        {QStringLiteral("order list page 1"),
         [=](ApiClient &c, QRandomGenerator &) {
             return get(c, QStringLiteral("/api/Pedidos/v1"));
         }},
        {QStringLiteral("order list 90% deep"),
         [=](ApiClient &c, QRandomGenerator &) {
             return get(c, QStringLiteral("/api/Pedidos/v1?pageNum=%1").arg(deepOrderPage));
         }},
        {QStringLiteral("order list status S"),
         [=](ApiClient &c, QRandomGenerator &) {
             return get(c, QStringLiteral("/api/Pedidos/v1?flgSituacaoPedido=S"));
         }},
        {QStringLiteral("order list status S, 90%"),
         [=](ApiClient &c, QRandomGenerator &) {
             return get(c, QStringLiteral("/api/Pedidos/v1?flgSituacaoPedido=S&pageNum=%1").arg(deepShippedPage));
         }},
        {QStringLiteral("order list status E"),
         [=](ApiClient &c, QRandomGenerator &) {
             return get(c, QStringLiteral("/api/Pedidos/v1?flgSituacaoPedido=E"));
         }},
        {QStringLiteral("dashboard this month"),
         [=](ApiClient &c, QRandomGenerator &) {
             return get(c, QStringLiteral("/api/Dashboard/v1/resumo"));
         }},
        {QStringLiteral("customer read"),
         [=](ApiClient &c, QRandomGenerator &r) {
             return get(c, QStringLiteral("/api/Clientes/v1/%1").arg(anyCustomer(r)));
         }},
        // A first name that one customer in twenty has: its matches, which
        // the answer counts, grow with the shop.
        {QStringLiteral("customer search, 5% match"),
         [=](ApiClient &c, QRandomGenerator &) {
             return get(c, QStringLiteral("/api/Clientes/v1?defFilter=%1").arg(QStringLiteral("larissa")));
         }},
        // A whole name, as a clerk types it to find one customer: one at S,
        // a dozen namesakes at L.
        {QStringLiteral("customer search, full name"),
         [=](ApiClient &c, QRandomGenerator &) {
             return get(c, QStringLiteral("/api/Clientes/v1?defFilter=%1")
                               .arg(QStringLiteral("larissa%20santos%20silva")));
         }},
        {QStringLiteral("customer search by phone"),
         [=](ApiClient &c, QRandomGenerator &) {
             return get(c, QStringLiteral("/api/Clientes/v1?defFilter=90000123"));
         }},
        {QStringLiteral("customer list page 1"),
         [=](ApiClient &c, QRandomGenerator &) {
             return get(c, QStringLiteral("/api/Clientes/v1"));
         }},
        {QStringLiteral("customer list 90% deep"),
         [=](ApiClient &c, QRandomGenerator &) {
             return get(c, QStringLiteral("/api/Clientes/v1?pageNum=%1").arg(deepCustomerPage));
         }},
        {QStringLiteral("customer changes, 500"),
         [=](ApiClient &c, QRandomGenerator &) {
             // Asks for the changes since half the highest version.
             return get(c, QStringLiteral("/api/Clientes/v1/alteracoes?desde=%1").arg(shop.lastVersion / 2));
         }},
        {QStringLiteral("order create"),
         [=](ApiClient &c, QRandomGenerator &r) {
             const qint64 customer = shop.active.at(r.bounded(static_cast<int>(shop.active.size())));
             const ApiResult result = c.post(QStringLiteral("/api/Pedidos/v1"), orderBody(customer));
             // A failed create prints the server's body before measure aborts on the status.
             if (result.status != 201)
                 std::fprintf(stderr, "%s\n", result.body.constData());
             return result.status;
         },
         201},
        {QStringLiteral("customer create"),
         [=](ApiClient &c, QRandomGenerator &) mutable {
             // The create operations come last in the list. The rows they add therefore reach none
             // of the reads measured before them at the same size.
             return c.post(QStringLiteral("/api/Clientes/v1"), customerBody(++created)).status;
         },
         201},
    };
}

// Holds a connection lease only for this query, and answers the first column of the first row, or
// 0.
qint64 scalar(Database &database, const QString &statement)
{
    auto lease = database.lease();
    QSqlQuery query = Sql::exec(lease.db(), statement);
    return query.next() ? query.value(0).toLongLong() : 0;
}

struct Timing
{
    double median = 0;
    double p99 = 0;
};

// Milliseconds per operation at one size: the median and the 99th
// percentile (nearest rank) of the timed requests.
std::map<QString, Timing> measure(const Size &size, int runs, const QString &keep, QStringList *order)
{
    QTemporaryDir dir;
    // With --keep, each size gets its own file in DIR, such as growth-S.db. Otherwise the file
    // lives in a temporary directory.
    const QString file = keep.isEmpty() ? dir.filePath(QStringLiteral("growth.db"))
                                        : QDir(keep).filePath(QStringLiteral("growth-%1.db").arg(size.name));
    // Any file left by an earlier run is removed, so the server starts from its own initial data.
    QFile::remove(file);
    TestServer server(SessionLifetimes{}, TestServer::testLimits(), file);
    QElapsedTimer seeding;
    seeding.start();
    Shop shop;
    {
        auto lease = server.database().lease();
        QSqlQuery company =
            Sql::exec(lease.db(), QStringLiteral("SELECT cod_empresa FROM empresas WHERE codigo = 'DEMO'"));
        company.next();
        const qint64 companyId = company.value(0).toLongLong();
        // The result set is finished before seeding uses the same connection.
        company.finish();
        GrowthSeeder(lease.db(), companyId, server.clock().nowSeconds()).seed(size.customers, size.orders);
        // PostgreSQL's autovacuum gathers statistics and moves what the
        // trigram indexes hold pending into their trees on its own; a
        // shop's SQLite file has no statistics, as the server never asks
        // for them.
        if (TestDatabase::isPostgres())
            Sql::exec(lease.db(), QStringLiteral("VACUUM ANALYZE"));
    }
    // These counts cover the whole tables, the demo's own rows included, not just the seeded ones.
    shop.firstCustomer = scalar(server.database(), QStringLiteral("SELECT MIN(cod_cliente) FROM clientes"));
    shop.customers = scalar(server.database(), QStringLiteral("SELECT COUNT(*) FROM clientes"));
    shop.orders = scalar(server.database(), QStringLiteral("SELECT COUNT(*) FROM pedidos"));
    shop.shipped =
        scalar(server.database(), QStringLiteral("SELECT COUNT(*) FROM pedidos WHERE flg_situacao_pedido = 'S'"));
    {
        auto lease = server.database().lease();
        QSqlQuery active =
            Sql::exec(lease.db(), QStringLiteral("SELECT cod_cliente FROM clientes WHERE is_active = 'Y'"
                                                 " ORDER BY cod_cliente LIMIT 1000"));
        while (active.next())
            shop.active << active.value(0).toLongLong();
    }
    shop.lastVersion =
        scalar(server.database(), QStringLiteral("SELECT MAX(ultima_versao) FROM cliente_versoes"));
    std::fprintf(stderr, "%s: %lld customers, %lld orders seeded in %.1f s\n", qPrintable(size.name),
                 static_cast<long long>(shop.customers), static_cast<long long>(shop.orders),
                 static_cast<double>(seeding.elapsed()) / 1000.0);

    auto client = server.signedIn(TestServer::kDemo, QStringLiteral("admin"));
    // A fixed seed replays the same sequence of random ids on every run.
    QRandomGenerator random(42);
    std::map<QString, Timing> timings;
    for (Operation &operation : operations(shop)) {
        // The list is rebuilt only to read its size. Names are appended only until the list is
        // full, so later sizes add none.
        if (order->size() < static_cast<qsizetype>(operations(shop).size()))
            order->append(operation.name);
        QList<double> times;
        for (int i = 0; i < runs + 2; ++i) {
            QElapsedTimer timer;
            timer.start();
            const int status = operation.run(*client, random);
            const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
            if (status != operation.expected)
                qFatal("%s answered %d", qPrintable(operation.name), status);
            // Each operation runs runs + 2 times, and the first two times are dropped.
            if (i >= 2) // the first two warm the caches
                times << ms;
        }
        std::sort(times.begin(), times.end());
        // Nearest rank: with 50 times, ceil(49.5) - 1 = 49, the slowest request. With 100 times it
        // gives index 98. The median index n / 2 is the upper middle value.
        const auto rank = static_cast<qsizetype>(std::ceil(0.99 * static_cast<double>(times.size()))) - 1;
        timings[operation.name] = {times.at(times.size() / 2), times.at(std::max<qsizetype>(rank, 0))};
    }
    return timings;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QList<Size> known{{QStringLiteral("S"), 1000, 10000},
                            {QStringLiteral("M"), 10000, 100000},
                            {QStringLiteral("L"), 100000, 1000000}};
    QList<Size> sizes;
    int runs = 50;
    QString keep;
    // Arguments other than --runs N and --keep DIR are taken as size names. Unknown ones are
    // ignored, and a name given twice is measured twice.
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args.at(i) == u"--runs" && i + 1 < args.size())
            runs = args.at(++i).toInt();
        else if (args.at(i) == u"--keep" && i + 1 < args.size())
            keep = args.at(++i);
        else
            for (const Size &size : known)
                if (size.name == args.at(i))
                    sizes << size;
    }
    // Without a size on the command line, only S and M are measured.
    if (sizes.isEmpty())
        sizes = known.mid(0, 2);

    std::printf("backend: %s, median of %d requests, ms; p99 at the largest size\n",
                TestDatabase::isPostgres() ? "PostgreSQL" : "SQLite", runs);
    QStringList names;
    QList<std::map<QString, Timing>> results;
    for (const Size &size : sizes)
        results << measure(size, runs, keep, &names);

    std::printf("%-26s", "operation");
    for (const Size &size : sizes)
        std::printf(" %9s", qPrintable(size.name));
    // A ratio column compares each later size with the first one listed, not necessarily S.
    for (qsizetype i = 1; i < sizes.size(); ++i)
        std::printf(" %9s", qPrintable(sizes.at(i).name + QStringLiteral("/") + sizes.at(0).name));
    std::printf(" %9s\n", qPrintable(QStringLiteral("p99 ") + sizes.last().name));
    for (const QString &name : names) {
        std::printf("%-26s", qPrintable(name));
        for (const auto &result : results)
            std::printf(" %9.2f", result.at(name).median);
        for (qsizetype i = 1; i < results.size(); ++i)
            std::printf(" %8.1fx", results.at(i).at(name).median / results.at(0).at(name).median);
        // The p99 column is taken from the last size listed.
        std::printf(" %9.2f\n", results.last().at(name).p99);
    }
    return 0;
}
