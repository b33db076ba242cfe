/*
 * Hands out change numbers from a per-company counter row and stamps them on customers. touch
 * stamps one customer, touchLinkedTo stamps every customer linked to a price table, and
 * recordRemoval stamps the key of a deleted customer. All of them run on the caller's connection
 * and transaction.
 */
#include "resources/ClienteChanges.h"

#include "platform/Sql.h"

ClienteChanges::ClienteChanges(QSqlDatabase &db, qint64 companyId)
    : m_db(db)
    , m_companyId(companyId)
{
}

QString ClienteChanges::reserveStatement()
{
    // The first use for a company inserts the row with the count as its value. Later uses add the
    // count, and RETURNING gives the new highest value.
    return QStringLiteral(
        "INSERT INTO cliente_versoes (cod_empresa, ultima_versao) VALUES (?, ?)"
        " ON CONFLICT (cod_empresa) DO UPDATE SET ultima_versao = cliente_versoes.ultima_versao"
        " + ? RETURNING ultima_versao");
}

qint64 ClienteChanges::reserve(qint64 count)
{
    // Example: with the counter at 10, reserve(3) returns 13, which reserves 11, 12 and 13.
    QSqlQuery taken = Sql::exec(m_db, reserveStatement(), {m_companyId, count, count});
    if (!taken.next())
        throw SqlFailure("the customer change counter returned no number");
    return taken.value(0).toLongLong();
}

void ClienteChanges::touch(qint64 codCliente)
{
    Sql::exec(m_db,
              QStringLiteral("UPDATE clientes SET versao = ? WHERE cod_cliente = ? AND cod_empresa = ?"),
              {reserve(), codCliente, m_companyId});
}

void ClienteChanges::touchLinkedTo(qint64 codTabelacao)
{
    QSqlQuery linked =
        Sql::exec(m_db, QStringLiteral("SELECT COUNT(*) FROM cliente_tabelacoes WHERE cod_tabelacao = ?"),
                  {codTabelacao});
    const qint64 count = linked.next() ? linked.value(0).toLongLong() : 0;
    // Finished before the next statement runs on the same connection.
    linked.finish();
    if (count == 0)
        return;
    // One number each, so that a page of the feed never has to cut between
    // customers sharing one.
    const qint64 first = reserve(count) - count + 1;
    Sql::exec(
        m_db,
        QStringLiteral("UPDATE clientes SET versao = r.novo FROM (SELECT cod_cliente,"
                       " ? + ROW_NUMBER() OVER (ORDER BY cod_cliente) - 1 AS novo FROM cliente_tabelacoes"
                       " WHERE cod_tabelacao = ?) r WHERE clientes.cod_cliente = r.cod_cliente"
                       " AND clientes.cod_empresa = ?"),
        {first, codTabelacao, m_companyId});
}

void ClienteChanges::recordRemoval(qint64 codCliente)
{
    Sql::exec(
        m_db,
        QStringLiteral("INSERT INTO clientes_removidos (cod_empresa, cod_cliente, versao) VALUES (?, ?, ?)"),
        {m_companyId, codCliente, reserve()});
}
