#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

// Writes that need nothing back but their success, sent together: on
// PostgreSQL as one statement (every write but the last a data-modifying
// WITH part of it), so one round trip instead of one each; on SQLite, where
// a statement costs no round trip, one after another. The writes must not
// depend on each other's effects: the parts of one PostgreSQL statement all
// see the data as it was before it (foreign keys are checked at its end).
class WriteBatch
{
public:
    explicit WriteBatch(QSqlDatabase &db);

    // An INSERT, UPDATE or DELETE without RETURNING, with its parameters.
    void add(const QString &statement, const QVariantList &binds = {});
    // Runs what was added, if anything, and starts over.
    void run();

private:
    QSqlDatabase &m_db;
    QStringList m_statements;
    QList<QVariantList> m_binds;
};
