// The counter's copy with 50,000 customers: the time of a full refresh from
// the reference server (seeded in its database file, one address each), the
// p50/p99 of searches by name fragment and by document digits (goal: within
// one 16 ms frame), the opening of the copy, and a refresh after 100 changes.
// Loopback only; prints the numbers.
#include "ApiFixture.h"
#include "ReferenceServer.h"
#include "TaskOutcome.h"
#include "services/ClienteService.h"
#include "services/CounterCopy.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kClientes = 50000;
constexpr int kSearches = 300;
constexpr int kChanges = 100;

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

QString nameOf(int i)
{
    return kFirst.at(i % kFirst.size()) + u' ' + kLast.at((i / kFirst.size()) % kLast.size()) + u' '
           + kLast.at((i / 7) % kLast.size()) + u' ' + QString::number(i);
}

QString cpfOf(int i)
{
    return QStringLiteral("%1").arg(qint64(30000000000) + qint64(i) * 7919, 11, 10, QLatin1Char('0'));
}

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
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("seed"));
        db.setDatabaseName(file);
        if (!db.open())
            return false;
        QSqlQuery query(db);
        if (!check(query, query.exec(QStringLiteral("SELECT cod_empresa FROM empresas WHERE codigo = 'DEMO'")))
            || !query.next())
            return false;
        const qint64 empresa = query.value(0).toLongLong();
        if (!check(query, query.exec(QStringLiteral("SELECT MIN(cod_tabelacao) FROM tabelacoes WHERE cod_empresa = %1")
                                         .arg(empresa)))
            || !query.next())
            return false;
        const qint64 tabela = query.value(0).toLongLong();
        const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
        db.transaction();
        QSqlQuery cliente(db), endereco(db), link(db);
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

double timeRefresh(CounterCopy &copy)
{
    QElapsedTimer timer;
    timer.start();
    const TaskOutcome<void> outcome = TaskOutcomes::await(copy.refresh());
    if (!outcome.done)
        std::fprintf(stderr, "refresh failed: %s\n", qPrintable(outcome.message()));
    return double(timer.elapsed()) / 1000.0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    ReferenceServer server({}, ReferenceServer::Database::File);
    if (!server.isRunning()) {
        std::fprintf(stderr, "server did not start\n%s\n", qPrintable(server.output()));
        return 1;
    }
    server.kill();
    QElapsedTimer seeding;
    seeding.start();
    if (!seed(server.databaseFile()) || !server.restart()) {
        std::fprintf(stderr, "seeding failed\n%s\n", qPrintable(server.output()));
        return 1;
    }
    std::printf("seeded %d customers in %.1f s\n", kClientes, double(seeding.elapsed()) / 1000.0);

    ApiFixture api(server.baseUrl(), 60000);
    if (!api.session.signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword)) {
        std::fprintf(stderr, "sign-in failed\n");
        return 1;
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("envios.sqlite"));
    CounterCopy copy(api.http, api.config);
    copy.open(file);
    std::printf("full refresh: %.2f s (goal < 10 s)\n", timeRefresh(copy));
    std::printf("customers found with an empty search: %lld\n", qlonglong(copy.searchClientes(QString(), kClientes * 2).size()));

    QElapsedTimer opening;
    opening.start();
    copy.close();
    copy.open(file);
    std::printf("opening the copy (index of every customer): %lld ms\n", qlonglong(opening.elapsed()));

    QRandomGenerator random(41);
    QStringList names, digits;
    for (int n = 0; n < kSearches; ++n) {
        const int i = int(random.bounded(kClientes));
        const QString name = ClienteSearchIndex::folded(nameOf(i));
        const int length = 3 + int(random.bounded(6));
        names.append(name.mid(int(random.bounded(int(name.size()) - length)), length));
        const QString cpf = cpfOf(i);
        digits.append(cpf.mid(0, 3) + u'.' + cpf.mid(3, 3));
    }
    for (const auto &[label, texts] : {std::pair(QStringLiteral("name fragment"), names),
                                       std::pair(QStringLiteral("document digits"), digits)}) {
        const Percentiles times = timeSearches(copy, texts);
        std::printf("search by %s: p50 %.3f ms, p99 %.3f ms, max %.3f ms (goal < 16 ms)\n", qPrintable(label),
                    times.p50, times.p99, times.max);
    }

    ClienteService clientes(api.http, api.config, api.cache, api.outbox);
    QElapsedTimer changing;
    changing.start();
    for (int n = 0; n < kChanges; ++n) {
        const int cod = copy.searchClientes(nameOf(n * 397)).value(0).recordId.value_or(0);
        std::optional<Cliente> cliente = copy.cliente(cod);
        if (!cliente)
            continue;
        cliente->nome += QStringLiteral(" Alterado");
        TaskOutcomes::await(clientes.updateCliente(cod, *cliente));
    }
    std::printf("%d changes sent in %.1f s\n", kChanges, double(changing.elapsed()) / 1000.0);
    std::printf("refresh after %d changes: %.2f s\n", kChanges, timeRefresh(copy));
    std::printf("changed customers found: %lld\n",
                qlonglong(copy.searchClientes(QStringLiteral("alterado"), kClientes).size()));
    return 0;
}
