#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <map>
#include <stdexcept>

// A statement that failed; the handler layer turns it into a 500 answer and
// logs the driver's text, which is never shown to users.
class SqlFailure : public std::runtime_error
{
public:
    explicit SqlFailure(const std::string &what, bool retryable = false)
        : std::runtime_error(what)
        , m_retryable(retryable)
    {
    }
    // The database gave up the transaction because it ran into a concurrent
    // one (a serialization failure or a deadlock): the same work, run again
    // from the start, may well succeed.
    bool retryable() const { return m_retryable; }

private:
    bool m_retryable = false;
};

namespace Sql {

// The two SQL dialects the server speaks. The statements are written once
// where both agree (positional "?" parameters, LIMIT/OFFSET, ON CONFLICT
// upserts, RETURNING, LOWER(...) LIKE for searches); the few that differ ask
// the connection which one it is.
enum class Dialect { Sqlite, Postgres };
Dialect dialectOf(const QSqlDatabase &db);
bool isPostgres(const QSqlDatabase &db);

// Whether a failed statement or commit may succeed when run again.
bool isRetryable(const QSqlError &error);

// Prepares and runs one statement with positional parameters; every value
// is bound, never spliced into the text.
QSqlQuery exec(QSqlDatabase &db, const QString &statement, const QVariantList &binds = {});

// Like exec, for the statements a request runs on every call: the
// statement is prepared once per connection and kept for the next request
// (parsing it costs more than running it). The answer is the kept statement
// itself, good until the next execCached of the same text on the same
// connection or the end of the lease: read it before either, and do not
// nest the same statement. Outside a lease's cache it is a query of this
// thread's own, good until the next execCached outside one.
QSqlQuery &execCached(QSqlDatabase &db, const QString &statement, const QVariantList &binds = {});

// The prepared statements of one connection, kept while it lives. Used by
// one thread at a time: the one the connection belongs to.
class StatementCache
{
public:
    explicit StatementCache(QString connectionName);
    ~StatementCache();
    StatementCache(const StatementCache &) = delete;
    StatementCache &operator=(const StatementCache &) = delete;

    const QString &connectionName() const { return m_connectionName; }
    QSqlQuery &prepared(QSqlDatabase &db, const QString &statement);
    // At the end of a unit of work: resets every kept statement, as one left
    // mid-way would hold its read snapshot open and the connection would go
    // on seeing old data; past a bound, drops them all (list filters combine
    // into many texts), never while a unit of work may still hold one.
    void release();
    void clear();

    // The cache of the unit of work running on this thread, if any.
    static StatementCache *current();
    static void setCurrent(StatementCache *cache);

private:
    QString m_connectionName;
    std::map<QString, QSqlQuery> m_statements;
};

// The id the last INSERT of this query produced (on PostgreSQL the driver
// asks lastval(), the value the identity of that insert took in this
// session, so concurrent sessions never see each other's keys).
qint64 insertedId(const QSqlQuery &query);

// The current UTC time as ISO 8601 text with milliseconds, for audit fields.
QString now();

// NULL for an empty text, the text otherwise.
QVariant nullIfEmpty(const QString &text);

// A transaction that rolls back unless committed. One begun while another
// is open on the same connection (a write made while a request reads, say)
// joins it: the outer one commits or rolls back the whole.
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
    bool m_joined = false;
    bool m_done = false;
};

// The read transaction of a request: one snapshot throughout (REPEATABLE
// READ on PostgreSQL; a deferred transaction on SQLite). Transactions begun
// inside it join it.
void beginRead(QSqlDatabase &db);
void endRead(QSqlDatabase &db);

} // namespace Sql
