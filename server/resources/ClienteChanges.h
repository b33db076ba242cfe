#pragma once

#include <QSqlDatabase>
#include <QString>

// The change numbers of a company's customers, which the change feed pages
// by (see ClienteFeed). Every write that changes what a customer's record
// reads (its fields, active flag, addresses, price-table links, the name or
// kind of a linked price table) gives the customer the next number of the
// company's counter, in the writer's transaction; a delete leaves the key
// under such a number. Credit balance changes take none: offline counters
// never spend credit.
//
// The counter is one row per company, updated in place: its lock is held to
// the end of the writer's transaction, so numbers become visible in the
// order they were taken and a reader that saw a number has seen every lower
// one, which is what lets a client ask only for what follows.
class ClienteChanges
{
public:
    ClienteChanges(QSqlDatabase &db, qint64 companyId);

    // Takes `count` numbers; answers the highest (the others are the ones
    // just below it).
    qint64 reserve(qint64 count = 1);
    // The upsert reserve() runs, for a statement that takes its number in
    // the same round trip; binds the company id and the count twice.
    static QString reserveStatement();

    void touch(qint64 codCliente);
    // Every customer linked to a price table, when the table's name or kind
    // (which their records show) changed.
    void touchLinkedTo(qint64 codTabelacao);
    void recordRemoval(qint64 codCliente);

private:
    QSqlDatabase &m_db;
    qint64 m_companyId;
};
