#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

// How many orders and customers a company has, kept by the database beside
// every change instead of counted row by row when a list or the dashboard
// asks (see KeptCountsSchema for how they are kept).
//
// - pedido_contagens: per company, its orders in all and in each status;
// - pedido_blocos: the same per block of kBlockSize consecutive ROLs, so a
//   deep page of the order list in ROL order finds the block holding its
//   first row by adding blocks up from the top, and walks only inside it;
// - cliente_contagens: per company, its customers in all and the active.
namespace KeptCounts {

inline constexpr qint64 kBlockSize = 1024;

// A statement answering, in one row and column, how many orders the
// company has in the status ("E", "S" or "C"; empty: in any), with the
// values it binds.
struct Statement
{
    QString sql;
    QVariantList binds;
};
Statement orders(qint64 companyId, const QString &status);
// How many customers the company has that are active ("Y"), inactive
// ("N") or either (empty).
Statement customers(qint64 companyId, const QString &active);

qint64 read(QSqlDatabase &db, const Statement &statement);

// Where a page of the company's orders in descending ROL order (only those
// in the status, when one is given) begins: its rows are those with a ROL
// below `below`, after skipping `offset - skipped` of them.
struct PageStart
{
    qint64 below = 0;
    qint64 skipped = 0;
};
PageStart orderPageStart(QSqlDatabase &db, qint64 companyId, const QString &status, qint64 offset);

} // namespace KeptCounts
