#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <stdexcept>

// A statement that failed; the handler layer turns it into a 500 answer and
// logs the driver's text, which is never shown to users.
class SqlFailure : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

namespace Sql {

// Prepares and runs one statement with positional parameters; every value
// is bound, never spliced into the text.
QSqlQuery exec(QSqlDatabase &db, const QString &statement, const QVariantList &binds = {});

// The id the last INSERT of this query produced.
qint64 insertedId(const QSqlQuery &query);

// The current UTC time as ISO 8601 text with milliseconds, for audit fields.
QString now();

// NULL for an empty text, the text otherwise.
QVariant nullIfEmpty(const QString &text);

// A transaction that rolls back unless committed.
class Transaction
{
public:
    explicit Transaction(QSqlDatabase &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    QSqlDatabase &m_db;
    bool m_done = false;
};

} // namespace Sql
