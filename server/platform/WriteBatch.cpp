/*
 * Collects write statements with their parameters and sends them on run(). With two or more
 * statements on PostgreSQL, all but the last become numbered WITH parts of one statement that ends
 * in the last. Otherwise each statement is executed in turn.
 */
#include "platform/WriteBatch.h"

#include "platform/Sql.h"

#include <utility>

WriteBatch::WriteBatch(QSqlDatabase &db)
    : m_db(db)
{
}

void WriteBatch::add(const QString &statement, const QVariantList &binds)
{
    m_statements << statement;
    m_binds << binds;
}

void WriteBatch::run()
{
    // Taking the lists out first leaves the batch empty for the next round even if an execution
    // below throws.
    const QStringList statements = std::exchange(m_statements, {});
    const QList<QVariantList> binds = std::exchange(m_binds, {});
    if (statements.size() < 2 || !Sql::isPostgres(m_db)) {
        for (qsizetype i = 0; i < statements.size(); ++i)
            Sql::exec(m_db, statements.at(i), binds.at(i));
        return;
    }
    // The parameters are positional: they follow the parts in order.
    QStringList parts;
    QVariantList all;
    for (qsizetype i = 0; i + 1 < statements.size(); ++i) {
        // For statements A, B and C this builds "w0 AS (A)" and "w1 AS (B)", and the statement
        // sent is "WITH w0 AS (A), w1 AS (B) C".
        parts << QStringLiteral("w") + QString::number(i) + QStringLiteral(" AS (") + statements.at(i) + u')';
        all << binds.at(i);
    }
    all << binds.last();
    Sql::exec(m_db, QStringLiteral("WITH ") + parts.join(QStringLiteral(", ")) + u' ' + statements.last(), all);
}
