// The counter's copy with 50,000 customers, the numbers printed:
// - the client's share, against a scripted server that answers the change
//   feed at once: a full refresh, the opening of the copy, searches by name
//   fragment and by document digits (p50/p99; goal: within one 16 ms frame)
//   and a refresh after 100 changes;
// - against the reference server, seeded in its database file with 50,000
//   customers with one address each: the list pages and one record read,
//   and a full refresh (goal < 10 s) and one after 100 changes, each given
//   a deadline (bench_countercopy [deadline seconds], 60 by default; 0 skips
//   the reference server) after which the copy is closed.
// Loopback only.
#include "ApiFixture.h"
#include "ReferenceServer.h"
#include "ScriptedHttpPeer.h"
#include "TaskOutcome.h"
#include "services/ClienteService.h"
#include "services/CounterCopy.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QUrlQuery>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <algorithm>
#include <cstdio>

namespace {

// One full refresh carries 50,000 customers. The timing uses 300 searches of each kind, and the
// incremental refresh covers 100 changed customers.
constexpr int kClientes = 50000;
constexpr int kSearches = 300;
constexpr int kChanges = 100;

// 16 first names and 17 surnames, several of them accented, so the searches have to go through
// folding.
const QStringList kFirst{QStringLiteral("João"),    QStringLiteral("Maria"),   QStringLiteral("José"),
                         QStringLiteral("Ana"),     QStringLiteral("Antônio"), QStringLiteral("Francisca"),
                         QStringLiteral("Carlos"),  QStringLiteral("Márcia"),  QStringLiteral("Luís"),
                         QStringLiteral("Patrícia"), QStringLiteral("Sérgio"), QStringLiteral("Fernanda"),
                         QStringLiteral("Raimundo"), QStringLiteral("Cecília"), QStringLiteral("Otávio"),
                         QStringLiteral("Luzia")};
const QStringList kLast{QStringLiteral("Silva"),    QStringLiteral("Santos"),   QStringLiteral("Oliveira"),
                        QStringLiteral("Souza"),    QStringLiteral("Conceição"), QStringLiteral("Pereira"),
                        QStringLiteral("Lima"),     QStringLiteral("Gonçalves"), QStringLiteral("Araújo"),
                        QStringLiteral("Ribeiro"),  QStringLiteral("Magalhães"), QStringLiteral("Brandão"),
                        QStringLiteral("Assunção"), QStringLiteral("Falcão"),    QStringLiteral("Romão"),
                        QStringLiteral("Guimarães"), QStringLiteral("Nóbrega")};

// The first name changes with every i, the first surname every 16 and the second every 7, and the
// number on the end keeps each name unique. For i = 17: kFirst[1] "Maria", kLast[1] "Santos",
// kLast[2] "Oliveira", giving "Maria Santos Oliveira 17".
QString nameOf(int i)
{
    return kFirst.at(i % kFirst.size()) + u' ' + kLast.at((i / kFirst.size()) % kLast.size()) + u' '
           + kLast.at((i / 7) % kLast.size()) + u' ' + QString::number(i);
}

// Gives 30000000000 + i * 7919 padded to 11 digits; i = 1 gives "30000007919". Even i = 49999
// gives 30395942081, so every value has 11 digits and is distinct.
QString cpfOf(int i)
{
    return QStringLiteral("%1").arg(qint64(30000000000) + qint64(i) * 7919, 11, 10, QLatin1Char('0'));
}

// Prints the query's last error when ok is false and passes ok through, so it can sit inside a
// condition.
bool check(const QSqlQuery &query, bool ok)
{
    if (!ok)
        std::fprintf(stderr, "seed: %s\n", qPrintable(query.lastError().text()));
    return ok;
}

// 50,000 customers of the demo company, one default address and one price
// table each, written straight into the stopped server's file.
bool seed(const QString &file)
{
    // The inner block destroys db and all queries before removeDatabase. Qt expects no
    // QSqlDatabase handle to be alive when a connection is removed.
    bool ok = false;
    {
        // A named connection keeps the seeding apart from any default connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("seed"));
        db.setDatabaseName(file);
        if (!db.open())
            return false;
        QSqlQuery query(db);
        if (!check(query, query.exec(QStringLiteral("SELECT cod_empresa FROM empresas WHERE codigo = 'DEMO'")))
            || !query.next())
            return false;
        const qint64 empresa = query.value(0).toLongLong();
        // Each seeded customer is linked to the lowest price-table id of the DEMO company.
        if (!check(query, query.exec(QStringLiteral("SELECT MIN(cod_tabelacao) FROM tabelacoes WHERE cod_empresa = %1")
                                         .arg(empresa)))
            || !query.next())
            return false;
        const qint64 tabela = query.value(0).toLongLong();
        const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
        // All 150,000 inserts go into one transaction, and the result of the commit becomes the
        // function's result.
        db.transaction();
        QSqlQuery cliente(db), endereco(db), link(db);
        // RETURNING hands back the new cod_cliente, which is read with next(). finish() then
        // releases the statement so it can be bound and run again in the next pass.
        cliente.prepare(QStringLiteral(
            "INSERT INTO clientes (cod_empresa, nome, telefone, celular, email, cpf, cnpj, flg_tipo_cliente,"
            " creditos, dta_nascimento, is_active, created_at, updated_by) VALUES (?, ?, '', ?, ?, ?, '', 'F', 0, '',"
            " 'Y', ?, 'bench') RETURNING cod_cliente"));
        endereco.prepare(QStringLiteral(
            "INSERT INTO enderecos (cod_cliente, logradouro, numero, bairro, cidade, uf, cep, complemento,"
            " flg_endereco_padrao, is_active) VALUES (?, 'Rua das Laranjeiras', ?, 'Centro', 'São Paulo', 'SP',"
            " '01001000', '', 'Y', 'Y')"));
        link.prepare(QStringLiteral(
            "INSERT INTO cliente_tabelacoes (cod_cliente, cod_tabelacao, flg_padrao) VALUES (?, ?, 'Y')"));
        for (int i = 0; i < kClientes; ++i) {
            cliente.addBindValue(empresa);
            cliente.addBindValue(nameOf(i));
            // The phone is 1000 + i % 9000 followed by i % 10000 padded to four digits; i = 12345
            // gives "(11) 94345-2345".
            cliente.addBindValue(QStringLiteral("(11) 9%1-%2").arg(1000 + i % 9000).arg(i % 10000, 4, 10, QLatin1Char('0')));
            cliente.addBindValue(QStringLiteral("cliente%1@example.com").arg(i));
            cliente.addBindValue(cpfOf(i));
            cliente.addBindValue(now);
            if (!check(cliente, cliente.exec()) || !cliente.next())
                return false;
            const qint64 cod = cliente.value(0).toLongLong();
            cliente.finish();
            endereco.addBindValue(cod);
            endereco.addBindValue(QString::number(i % 2000));
            link.addBindValue(cod);
            link.addBindValue(tabela);
            if (!check(endereco, endereco.exec()) || !check(link, link.exec()))
                return false;
        }
        ok = db.commit();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("seed"));
    return ok;
}

struct Percentiles
{
    double p50 = 0;
    double p99 = 0;
    double max = 0;
};

// Each search is timed alone in nanoseconds and converted to ms, then all times are sorted. p50 is
// index n / 2 and p99 is min(n - 1, n * 99 / 100); with 300 texts those are 150 and 297, and max
// is the last. A search with no results is reported but still counted.
Percentiles timeSearches(const CounterCopy &copy, const QStringList &texts)
{
    QList<double> ms;
    QElapsedTimer timer;
    for (const QString &text : texts) {
        timer.start();
        const QList<ItemFiltro> found = copy.searchClientes(text);
        ms.append(double(timer.nsecsElapsed()) / 1e6);
        if (found.isEmpty())
            std::fprintf(stderr, "nothing found for %s\n", qPrintable(text));
    }
    std::sort(ms.begin(), ms.end());
    return {ms.at(ms.size() / 2), ms.at(std::min<qsizetype>(ms.size() - 1, ms.size() * 99 / 100)), ms.last()};
}

// Seconds, or nothing when the deadline closed the copy first.
std::optional<double> timeRefresh(CounterCopy &copy, const QString &file, int deadlineMs = 0)
{
    // The deadline closes the copy. A copy still closed after the refresh means the deadline won:
    // the copy is reopened on the same file for later calls and nullopt is returned. With
    // deadlineMs 0 the timer never starts.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &copy, [&copy] { copy.close(); });
    if (deadlineMs > 0)
        deadline.start(deadlineMs);
    QElapsedTimer timer;
    timer.start();
    const TaskOutcome<void> outcome = TaskOutcomes::await(copy.refresh());
    const double seconds = double(timer.elapsed()) / 1000.0;
    // A failed refresh is only reported. If the copy is still open, its time is returned like a
    // successful one.
    if (!outcome.done)
        std::fprintf(stderr, "refresh failed: %s\n", qPrintable(outcome.message()));
    if (!copy.isOpen()) {
        copy.open(file);
        return std::nullopt;
    }
    return seconds;
}

// The JSON of one customer as the scripted feed sends it, with one default address and one table.
// Name, CPF and email come from the same helpers the seeding uses.
QJsonObject clienteRecord(int cod)
{
    const QJsonObject address{{"codEndereco", cod}, {"codCliente", cod}, {"logradouro", "Rua das Laranjeiras"},
                              {"numero", QString::number(cod % 2000)}, {"cidade", "São Paulo"}, {"uf", "SP"},
                              {"cep", "01001000"}, {"flgEnderecoPadrao", "Y"}, {"isActive", "Y"}};
    const QJsonObject table{{"codCliente", cod}, {"codTabelacao", 1}, {"flgPadrao", "Y"},
                            {"desTabelacao", "Tabela Padrão"}, {"flgTipo", "A"}};
    return {{"codCliente", cod}, {"nome", nameOf(cod)}, {"telefone", ""}, {"celular", "(11) 91234-5678"},
            {"email", QStringLiteral("cliente%1@example.com").arg(cod)}, {"cpf", cpfOf(cod)}, {"cnpj", ""},
            {"flgTipoCliente", "F"}, {"creditos", 0}, {"dtaNascimento", ""}, {"isActive", "Y"},
            {"lstEnderecos", QJsonArray{address}}, {"lstTabelacoes", QJsonArray{table}}};
}

// Holds customers from to from + count - 1 with suffix added to each name, no removals, and versao
// and haMais as given.
QByteArray feedAnswer(int from, int count, qint64 versao, bool haMais, const QString &suffix = {})
{
    QJsonArray clientes;
    for (int cod = from; cod < from + count; ++cod) {
        QJsonObject record = clienteRecord(cod);
        record.insert(QStringLiteral("nome"), QString(nameOf(cod) + suffix));
        clientes.append(record);
    }
    const QJsonObject data{{"clientes", clientes}, {"removidos", QJsonArray()}, {"versao", versao}, {"haMais", haMais}};
    return QJsonDocument(QJsonObject{{"success", true}, {"data", data}}).toJson(QJsonDocument::Compact);
}

void searches(const CounterCopy &copy)
{
    // The fixed seed makes every run use the same 300 queries.
    QRandomGenerator random(41);
    QStringList names, digits;
    for (int n = 0; n < kSearches; ++n) {
        const int i = int(random.bounded(kClientes));
        const QString name = ClienteSearchIndex::folded(nameOf(i));
        // Fragments are 3 to 8 characters long. Their start is drawn below size - length, so a
        // fragment always fits inside the folded name.
        const int length = 3 + int(random.bounded(6));
        names.append(name.mid(int(random.bounded(int(name.size()) - length)), length));
        const QString cpf = cpfOf(i);
        // Document queries are the first six CPF digits with a dot after the third; cpfOf(1) gives
        // "300.000".
        digits.append(cpf.mid(0, 3) + u'.' + cpf.mid(3, 3));
    }
    for (const auto &[label, texts] : {std::pair(QStringLiteral("name fragment"), names),
                                       std::pair(QStringLiteral("document digits"), digits)}) {
        const Percentiles times = timeSearches(copy, texts);
        std::printf("  search by %s: p50 %.3f ms, p99 %.3f ms, max %.3f ms (goal < 16 ms)\n", qPrintable(label),
                    times.p50, times.p99, times.max);
    }
}

// The client's share: a server that answers the feed at once.
void againstScriptedFeed()
{
    std::printf("client side, scripted change feed:\n");
    QHash<qint64, QByteArray> pages;
    // 50 pages of 1000 customers, keyed by their first number. Page k answers with versao (k + 1)
    // * 1000 and haMais set on all but the last page.
    for (int page = 0; page < kClientes / 1000; ++page) {
        const bool last = page == kClientes / 1000 - 1;
        pages.insert(page * 1000, feedAnswer(page * 1000, 1000, (page + 1) * 1000, !last));
    }
    // Under key 50000 are customers 0 to 99 renamed with " Alterado", at versao 50100, for the
    // incremental refresh.
    pages.insert(kClientes, feedAnswer(0, kChanges, kClientes + kChanges, false, QStringLiteral(" Alterado")));
    const QByteArray emptyPage = R"({"success":true,"data":[],"pagination":{"totalRecords":0,"totalPages":1}})";
    // The desde query value picks the feed page. A value with no page gets an empty body from
    // value(), and any other path gets an empty list page.
    ScriptedHttpPeer peer([&](const ScriptedHttpPeer::Request &request) {
        const QUrl url(QString::fromLatin1(request.path));
        if (url.path().endsWith(QLatin1String("/alteracoes")))
            return ScriptedHttpPeer::json(200, pages.value(QUrlQuery(url).queryItemValue("desde").toLongLong()));
        return ScriptedHttpPeer::json(200, emptyPage);
    });
    // 60 s client timeout.
    ApiFixture api(peer.baseUrl(), 60000);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("envios.sqlite"));
    CounterCopy copy(api.http, api.config);
    copy.open(file);
    std::printf("  full refresh: %.2f s (goal < 10 s)\n", timeRefresh(copy, file).value_or(-1));
    QElapsedTimer opening;
    opening.start();
    // Closing and reopening forces the copy to be opened again from its file. The search with
    // empty text and a limit of 100,000 counts the customers in the index.
    copy.close();
    copy.open(file);
    std::printf("  opening the copy (index of %lld customers): %lld ms\n",
                qlonglong(copy.searchClientes(QString(), kClientes * 2).size()), qlonglong(opening.elapsed()));
    searches(copy);
    // The second refresh should ask for the changes after 50000 and find the 100 renamed customers
    // by folded "alterado".
    const double incremental = timeRefresh(copy, file).value_or(-1);
    std::printf("  refresh after %d changes: %.3f s, changed found: %lld\n", kChanges, incremental,
                qlonglong(copy.searchClientes(QStringLiteral("alterado"), kClientes).size()));
}

void againstReferenceServer(int deadlineMs)
{
    std::printf("reference server, %d customers seeded:\n", kClientes);
    ReferenceServer server({}, ReferenceServer::Database::File);
    if (!server.isRunning()) {
        std::fprintf(stderr, "server did not start\n%s\n", qPrintable(server.output()));
        return;
    }
    // The server is stopped with kill() before seed writes into its database file and is then
    // brought back with restart().
    server.kill();
    QElapsedTimer seeding;
    seeding.start();
    if (!seed(server.databaseFile()) || !server.restart()) {
        std::fprintf(stderr, "seeding failed\n%s\n", qPrintable(server.output()));
        return;
    }
    std::printf("  seeded in %.1f s\n", double(seeding.elapsed()) / 1000.0);
    ApiFixture api(server.baseUrl(), 60000);
    if (!api.session.signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword)) {
        std::fprintf(stderr, "sign-in failed\n");
        return;
    }
    ClienteService clientes(api.http, api.config, api.cache, api.outbox);
    QElapsedTimer reading;
    reading.start();
    ListQuery query;
    query.pageNum = 1;
    query.itemsPerPage = 1000;
    // The first page of 1000 customers; a failed read leaves it empty.
    const QList<Cliente> firstPage = TaskOutcomes::await(clientes.getAllClientes(query)).value.value_or(PagedResult<Cliente>()).items;
    const double pageSeconds = double(reading.elapsed()) / 1000.0;
    reading.start();
    constexpr int kSampled = 10;
    // Samples up to 10 records spread over the page by n * 97 % size; for 1000 items these are
    // indices 0, 97, 194 and so on up to 873.
    for (int n = 0; n < kSampled && n < firstPage.size(); ++n)
        TaskOutcomes::await(clientes.getClienteById(firstPage.at(n * 97 % firstPage.size()).codCliente));
    // The total is divided by kSampled even when the page had fewer records.
    const double recordSeconds = double(reading.elapsed()) / 1000.0 / kSampled;
    std::printf("  one list page of 1000: %.2f s; one customer record: %.3f s\n", pageSeconds, recordSeconds);
    // The estimate is pages times page time plus records times record time divided by six. At 0.5
    // s a page and 0.02 s a record that is 25 + 166.7, about 192 s.
    std::printf("  a full read without the change feed would take about %.0f s (%d pages, %d records, six at a time)\n",
                pageSeconds * (kClientes / 1000) + recordSeconds * kClientes / 6, kClientes / 1000, kClientes);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("envios.sqlite"));
    CounterCopy copy(api.http, api.config);
    copy.open(file);
    const std::optional<double> full = timeRefresh(copy, file, deadlineMs);
    if (!full) {
        std::printf("  full refresh: not done within %d s, closed (goal < 10 s)\n", deadlineMs / 1000);
        return;
    }
    std::printf("  full refresh: %.2f s (goal < 10 s), %lld customers\n", *full,
                qlonglong(copy.searchClientes(QString(), kClientes * 2).size()));
    searches(copy);
    for (int n = 0; n < kChanges; ++n) {
        // The customer to change is the first search hit for the folded name of n * 397, or 0 when
        // nothing is found. cliente(0) then yields nothing and the change is skipped.
        const int cod = copy.searchClientes(ClienteSearchIndex::folded(nameOf(n * 397))).value(0).recordId.value_or(0);
        std::optional<Cliente> cliente = copy.cliente(cod);
        if (!cliente)
            continue;
        cliente->nome += QStringLiteral(" Alterado");
        TaskOutcomes::await(clientes.updateCliente(cod, *cliente));
    }
    const std::optional<double> incremental = timeRefresh(copy, file, deadlineMs);
    if (incremental)
        std::printf("  refresh after %d changes: %.2f s, changed found: %lld\n", kChanges, *incremental,
                    qlonglong(copy.searchClientes(QStringLiteral("alterado"), kClientes).size()));
    else
        std::printf("  refresh after %d changes: not done within %d s, closed\n", kChanges, deadlineMs / 1000);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Line buffering makes each progress line appear as soon as it is printed, even when stdout is
    // piped.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Text that is not a number gives 0, which skips the reference server.
    const int deadlineSeconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 60;
    againstScriptedFeed();
    if (deadlineSeconds > 0)
        againstReferenceServer(deadlineSeconds * 1000);
    return 0;
}
