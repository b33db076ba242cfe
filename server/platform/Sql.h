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
// is bound, never spliced into the text. On PostgreSQL, inside a lease, the
// statement stays prepared on the connection and the answer is a copy of its
// rows: one round trip per call instead of three (prepare, run, deallocate).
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
    // The statement kept for execCached.
    QSqlQuery &prepared(QSqlDatabase &db, const QString &statement);
    // The statement kept for exec, whose rows are copied out at once: apart
    // from the one above, so that exec never disturbs rows an execCached
    // caller is still reading.
    QSqlQuery &preparedForCopy(QSqlDatabase &db, const QString &statement);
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
    std::map<QString, QSqlQuery> m_copied;
};

// The key an "INSERT ... RETURNING key" produced: read from its answer,
// where asking the driver would cost PostgreSQL another round trip
// (lastval()).
qint64 insertedId(QSqlQuery &query);

// The current UTC time as ISO 8601 text with milliseconds, for audit fields.
QString now();

// NULL for an empty text, the text otherwise.
QVariant nullIfEmpty(const QString &text);

// How strictly a writing transaction on PostgreSQL is kept apart from the
// others running at the same time (SQLite runs one writer at a time, so
// there every transaction is serializable).
enum class Isolation {
    // Sees the data as if it ran alone, or fails to be run again: for work
    // that reads, decides and writes on what it read.
    Serializable,
    // Each statement sees what is committed when it starts; rows it changes
    // or locks wait for the transactions that hold them. For work that reads
    // nothing another transaction may change meanwhile, or locks what it reads
    // (SELECT ... FOR SHARE, the upsert of a counter): it never meets a
    // serialization failure, where two serializable transactions that touch
    // the same row fail and run again.
    ReadCommitted,
};

// FOR SHARE on PostgreSQL, where a read-committed transaction locks the rows
// it checks before it writes what depends on them; nothing on SQLite, whose
// one writer holds the whole database.
QString forShare(const QSqlDatabase &db);

// A transaction that rolls back unless committed. One begun while another
// is open on the same connection (a write made while a request reads, say)
// joins it: the outer one commits or rolls back the whole.
class Transaction
{
public:
    explicit Transaction(QSqlDatabase &db, Isolation isolation = Isolation::Serializable);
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
