#include "platform/KeptCountsSchema.h"

#include "platform/KeptCounts.h"
#include "platform/Sql.h"

#include <QStringList>

namespace KeptCountsSchema {

namespace {

// A table whose rows are counted: the columns whose values place a row in
// the counts, and the statements that add a set of signed changes to the
// counters. A change is a row of those columns (under their aliases) and
// `sinal`, +1 for a row that came, -1 for one that went.
//
// Each statement adds up the changes per counter row first, so a bulk
// write moves each counter once, and in the order of its key, so two
// writers of several counter rows take them in the same order. A company
// being deleted takes its counters with it (the foreign key's cascade),
// and the rows its cascade removes move nothing.
struct Counted
{
    QString table;
    QString stem; // of the triggers' and functions' names
    QStringList columns;
    QStringList aliases;
    QStringList statements; // %1: the changes
};

const QString kCompanyExists =
    QStringLiteral(" WHERE EXISTS (SELECT 1 FROM empresas e WHERE e.cod_empresa = m.cod_empresa)");

// Per status, the signed changes of the orders in it.
QString perStatus()
{
    QString sums;
    for (const char *code : {"E", "S", "C"})
        sums += QStringLiteral(", SUM(CASE WHEN m.situacao = '%1' THEN m.sinal ELSE 0 END)")
                    .arg(QLatin1String(code));
    return sums;
}

// The counters' table is named, not aliased: SQLite takes no alias in a
// trigger.
QString addOrders(const QString &table)
{
    QStringList sums;
    for (const char *column : {"total", "qtd_e", "qtd_s", "qtd_c"})
        sums << QStringLiteral("%2 = %1.%2 + excluded.%2").arg(table, QLatin1String(column));
    return sums.join(QStringLiteral(", "));
}

Counted orders()
{
    return {QStringLiteral("pedidos"),
            QStringLiteral("pedidos_contagem"),
            {QStringLiteral("cod_empresa"), QStringLiteral("rol"), QStringLiteral("flg_situacao_pedido")},
            {QStringLiteral("cod_empresa"), QStringLiteral("rol"), QStringLiteral("situacao")},
            {QStringLiteral("INSERT INTO pedido_contagens (cod_empresa, total, qtd_e, qtd_s, qtd_c)"
                            " SELECT m.cod_empresa, SUM(m.sinal)%1 FROM (%2) m%3 GROUP BY m.cod_empresa"
                            " ORDER BY m.cod_empresa ON CONFLICT (cod_empresa) DO UPDATE SET %4")
                 .arg(perStatus(), QStringLiteral("%1"), kCompanyExists,
                      addOrders(QStringLiteral("pedido_contagens"))),
             QStringLiteral("INSERT INTO pedido_blocos (cod_empresa, bloco, total, qtd_e, qtd_s, qtd_c)"
                            " SELECT m.cod_empresa, m.rol / %1, SUM(m.sinal)%2 FROM (%3) m%4"
                            " GROUP BY m.cod_empresa, m.rol / %1 ORDER BY 1, 2"
                            " ON CONFLICT (cod_empresa, bloco) DO UPDATE SET %5")
                 .arg(QString::number(KeptCounts::kBlockSize), perStatus(), QStringLiteral("%1"),
                      kCompanyExists, addOrders(QStringLiteral("pedido_blocos")))}};
}

Counted customers()
{
    return {QStringLiteral("clientes"),
            QStringLiteral("clientes_contagem"),
            {QStringLiteral("cod_empresa"), QStringLiteral("is_active")},
            {QStringLiteral("cod_empresa"), QStringLiteral("ativo")},
            {QStringLiteral(
                 "INSERT INTO cliente_contagens (cod_empresa, total, ativos)"
                 " SELECT m.cod_empresa, SUM(m.sinal), SUM(CASE WHEN m.ativo = 'Y' THEN m.sinal ELSE 0 END)"
                 " FROM (%1) m%2 GROUP BY m.cod_empresa ORDER BY m.cod_empresa"
                 " ON CONFLICT (cod_empresa) DO UPDATE SET total = cliente_contagens.total + excluded.total,"
                 " ativos = cliente_contagens.ativos + excluded.ativos")
                 .arg(QStringLiteral("%1"), kCompanyExists)}};
}

// The changes of one row (row.column, or the transition table's rows when
// `from` names it).
QString changes(const Counted &counted, const QString &row, int sign, const QString &from = {})
{
    QStringList values;
    for (qsizetype i = 0; i < counted.columns.size(); ++i)
        values << QStringLiteral("%1.%2 AS %3").arg(row, counted.columns.at(i), counted.aliases.at(i));
    return QStringLiteral("SELECT %1, %2 AS sinal%3")
        .arg(values.join(QStringLiteral(", ")), QString::number(sign), from);
}

QString moved(const Counted &counted)
{
    return changes(counted, QStringLiteral("old"), -1) + QStringLiteral(" UNION ALL ") +
           changes(counted, QStringLiteral("new"), 1);
}

QString body(const Counted &counted, const QString &changed)
{
    QStringList statements;
    for (const QString &statement : counted.statements)
        statements << statement.arg(changed);
    return statements.join(QStringLiteral("; ")) + u';';
}

QString changedCondition(const Counted &counted, const QString &differs)
{
    QStringList conditions;
    for (const QString &column : counted.columns)
        conditions << QStringLiteral("old.%1 %2 new.%1").arg(column, differs);
    return conditions.join(QStringLiteral(" OR "));
}

// Row by row, as SQLite's triggers go; a write is one writer's at a time.
void keepOnSqlite(QSqlDatabase &db, const Counted &counted)
{
    Sql::exec(
        db, QStringLiteral("CREATE TRIGGER %1_inclui AFTER INSERT ON %2 BEGIN %3 END")
                .arg(counted.stem, counted.table, body(counted, changes(counted, QStringLiteral("new"), 1))));
    Sql::exec(db, QStringLiteral("CREATE TRIGGER %1_exclui AFTER DELETE ON %2 BEGIN %3 END")
                      .arg(counted.stem, counted.table,
                           body(counted, changes(counted, QStringLiteral("old"), -1))));
    Sql::exec(db,
              QStringLiteral("CREATE TRIGGER %1_altera AFTER UPDATE OF %2 ON %3 WHEN %4 BEGIN %5 END")
                  .arg(counted.stem, counted.columns.join(QStringLiteral(", ")), counted.table,
                       changedCondition(counted, QStringLiteral("IS NOT")), body(counted, moved(counted))));
}

// Inserts and deletes once per statement, from its transition table: a
// bulk insert moves a counter once, not once per row (PostgreSQL keeps
// every version of a row a transaction updates, and finding the newest
// would grow with them). Updates that move a count are single rows, and
// the other updates of the table fire nothing.
//
// Locks: a counter row stays locked until its writer commits. An order
// create takes the company's ROL counter before its order counters, a
// customer write the change-number counter before its customer counters,
// and every writer takes the company's row before any of its blocks; so
// the company's row orders the writers of its blocks, and no two writers
// wait for each other's counters the other way round.
void keepOnPostgres(QSqlDatabase &db, const Counted &counted)
{
    const auto function = [&](const QString &name, const QString &changed) {
        Sql::exec(db, QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN %2"
                                     " RETURN NULL; END $$")
                          .arg(name, body(counted, changed)));
    };
    function(counted.stem + QStringLiteral("_inclui"),
             changes(counted, QStringLiteral("r"), 1, QStringLiteral(" FROM novos r")));
    function(counted.stem + QStringLiteral("_exclui"),
             changes(counted, QStringLiteral("r"), -1, QStringLiteral(" FROM antigos r")));
    function(counted.stem + QStringLiteral("_altera"), moved(counted));
    Sql::exec(db, QStringLiteral("CREATE TRIGGER %1_inclui AFTER INSERT ON %2 REFERENCING NEW TABLE AS novos"
                                 " FOR EACH STATEMENT EXECUTE FUNCTION %1_inclui()")
                      .arg(counted.stem, counted.table));
    Sql::exec(db,
              QStringLiteral("CREATE TRIGGER %1_exclui AFTER DELETE ON %2 REFERENCING OLD TABLE AS antigos"
                             " FOR EACH STATEMENT EXECUTE FUNCTION %1_exclui()")
                  .arg(counted.stem, counted.table));
    Sql::exec(db, QStringLiteral("CREATE TRIGGER %1_altera AFTER UPDATE OF %2 ON %3 FOR EACH ROW WHEN (%4)"
                                 " EXECUTE FUNCTION %1_altera()")
                      .arg(counted.stem, counted.columns.join(QStringLiteral(", ")), counted.table,
                           changedCondition(counted, QStringLiteral("IS DISTINCT FROM"))));
}

} // namespace

void create(QSqlDatabase &db)
{
    const bool postgres = Sql::isPostgres(db);
    const QString count = postgres ? QStringLiteral("BIGINT NOT NULL") : QStringLiteral("INTEGER NOT NULL");
    const QString company =
        QStringLiteral("cod_empresa %1 REFERENCES empresas(cod_empresa) ON DELETE CASCADE")
            .arg(postgres ? QStringLiteral("BIGINT") : QStringLiteral("INTEGER"));
    Sql::exec(db,
              QStringLiteral("CREATE TABLE pedido_contagens (%1 PRIMARY KEY, total %2, qtd_e %2, qtd_s %2,"
                             " qtd_c %2)")
                  .arg(company, count));
    Sql::exec(
        db, QStringLiteral("CREATE TABLE pedido_blocos (%1 NOT NULL, bloco %2, total %2, qtd_e %2, qtd_s %2,"
                           " qtd_c %2, PRIMARY KEY (cod_empresa, bloco))")
                .arg(company, count));
    Sql::exec(db, QStringLiteral("CREATE TABLE cliente_contagens (%1 PRIMARY KEY, total %2, ativos %2)")
                      .arg(company, count));
    // The triggers first: on PostgreSQL making them waits for the writers
    // of the tables and holds off new ones until this step commits, so the
    // rows counted below are all the rows there are.
    for (const Counted &counted : {orders(), customers()}) {
        if (postgres)
            keepOnPostgres(db, counted);
        else
            keepOnSqlite(db, counted);
    }
    for (const Counted &counted : {orders(), customers()}) {
        for (const QString &statement : counted.statements)
            Sql::exec(db, statement.arg(changes(counted, QStringLiteral("r"), 1,
                                                QStringLiteral(" FROM %1 r").arg(counted.table))));
    }
}

} // namespace KeptCountsSchema
