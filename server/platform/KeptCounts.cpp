#include "platform/KeptCounts.h"

#include "platform/Sql.h"

#include <limits>

namespace KeptCounts {

namespace {
// The counters' column for an order status; the status comes from the
// list's checked filter, never as typed.
QString statusColumn(const QString &status)
{
    if (status.isEmpty())
        return QStringLiteral("total");
    if (status == u"E" || status == u"S" || status == u"C")
        return QStringLiteral("qtd_") + status.toLower();
    throw SqlFailure("no kept count of orders in status " + status.toStdString());
}
} // namespace

Statement orders(qint64 companyId, const QString &status)
{
    // A company that never had an order has no row: none.
    return {QStringLiteral("SELECT COALESCE((SELECT %1 FROM pedido_contagens WHERE cod_empresa = ?), 0)")
                .arg(statusColumn(status)),
            {companyId}};
}

Statement customers(qint64 companyId, const QString &active)
{
    QString column;
    if (active.isEmpty())
        column = QStringLiteral("total");
    else if (active == u"Y")
        column = QStringLiteral("ativos");
    else if (active == u"N")
        column = QStringLiteral("total - ativos");
    else
        throw SqlFailure("no kept count of customers with isActive " + active.toStdString());
    return {QStringLiteral("SELECT COALESCE((SELECT %1 FROM cliente_contagens WHERE cod_empresa = ?), 0)")
                .arg(column),
            {companyId}};
}

qint64 read(QSqlDatabase &db, const Statement &statement)
{
    QSqlQuery &query = Sql::execCached(db, statement.sql, statement.binds);
    const qint64 count = query.next() ? query.value(0).toLongLong() : 0;
    query.finish();
    return count;
}

PageStart orderPageStart(QSqlDatabase &db, qint64 companyId, const QString &status, qint64 offset)
{
    // The blocks from the highest ROLs down, each with the orders in it and
    // in all the blocks above; the page's first row is in the first block
    // where that sum passes the offset. The blocks are a thousandth of the
    // orders, and each is a few numbers.
    QSqlQuery &query = Sql::execCached(
        db,
        QStringLiteral(
            "SELECT bloco, CAST(acumulado - qtd AS BIGINT) FROM (SELECT bloco, %1 AS qtd,"
            " SUM(%1) OVER (ORDER BY bloco DESC) AS acumulado FROM pedido_blocos WHERE cod_empresa = ?)"
            " b WHERE acumulado > ? ORDER BY bloco DESC LIMIT 1")
            .arg(statusColumn(status)),
        {companyId, offset});
    PageStart start;
    if (query.next()) {
        start.below = (query.value(0).toLongLong() + 1) * kBlockSize;
        start.skipped = query.value(1).toLongLong();
    } else {
        // Past the last order: nothing lies below the lowest number.
        start.below = std::numeric_limits<qint64>::min();
        start.skipped = offset;
    }
    query.finish();
    return start;
}

} // namespace KeptCounts
