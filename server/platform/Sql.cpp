#include "platform/Sql.h"

#include "platform/BufferedResult.h"

#include <QDateTime>
#include <QHash>
#include <QSqlError>

namespace Sql {

namespace {

// Statements a connection keeps at most; list filters combine into many
// texts, and past this the cache starts over rather than grow.
constexpr std::size_t kMaxKeptStatements = 512;

thread_local StatementCache *t_current = nullptr;

// Transactions open on this thread's connections, by connection name: how
// many Transaction objects share each, and whether a failed statement has
// already rolled it back.
struct OpenTransaction
{
    int depth = 0;
    bool rolledBack = false;
};
thread_local QHash<QString, OpenTransaction> t_openTransactions;

// Throws the failure of a statement. On PostgreSQL a failed statement
// spoils the transaction around it: it is rolled back at once, so that the
// prepared statements that unwinding releases can still be freed.
[[noreturn]] void fail(QSqlDatabase &db, const char *what, const QSqlError &error, const QString &statement)
{
    if (isPostgres(db)) {
        const auto open = t_openTransactions.find(db.connectionName());
        if (open != t_openTransactions.end() && open->depth > 0 && !open->rolledBack) {
            db.rollback();
            open->rolledBack = true;
        }
    }
    throw SqlFailure(
        QStringLiteral("%1 failed: %2 [%3]").arg(QLatin1String(what), error.text(), statement).toStdString(),
        isRetryable(error));
}

void run(QSqlDatabase &db, const QString &statement)
{
    QSqlQuery query(db);
    if (!query.exec(statement))
        fail(db, "exec", query.lastError(), statement);
}

QSqlQuery prepare(QSqlDatabase &db, const QString &statement)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        fail(db, "prepare", query.lastError(), statement);
    return query;
}

void bindAndRun(QSqlDatabase &db, QSqlQuery &query, const QString &statement, const QVariantList &binds)
{
    for (qsizetype i = 0; i < binds.size(); ++i) {
        const QVariant &value = binds.at(i);
        const int at = static_cast<int>(i);
        // A null QString is an empty text here; NULL is asked for with an
        // invalid QVariant.
        if (value.typeId() == QMetaType::QString && value.toString().isNull())
            query.bindValue(at, QStringLiteral(""));
        else
            query.bindValue(at, value);
    }
    if (!query.exec())
        fail(db, "exec", query.lastError(), statement);
}

} // namespace

Dialect dialectOf(const QSqlDatabase &db)
{
    return db.driverName() == QLatin1String("QPSQL") ? Dialect::Postgres : Dialect::Sqlite;
}

bool isPostgres(const QSqlDatabase &db)
{
    return dialectOf(db) == Dialect::Postgres;
}

bool isRetryable(const QSqlError &error)
{
    // PostgreSQL's SQLSTATEs for serialization_failure and deadlock_detected;
    // SQLite never reports them (its writes are serialised by the lease).
    const QString code = error.nativeErrorCode();
    return code == QLatin1String("40001") || code == QLatin1String("40P01");
}

QSqlQuery exec(QSqlDatabase &db, const QString &statement, const QVariantList &binds)
{
    if (binds.isEmpty() && isPostgres(db)) {
        // PostgreSQL prepares queries and data changes only, not the schema
        // statements; with nothing to bind there is nothing to gain anyway.
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.exec(statement))
            fail(db, "exec", query.lastError(), statement);
        return query;
    }
    StatementCache *cache = StatementCache::current();
    if (isPostgres(db) && cache && cache->connectionName() == db.connectionName()) {
        QSqlQuery &kept = cache->preparedForCopy(db, statement);
        bindAndRun(db, kept, statement, binds);
        QSqlQuery copy(new BufferedResult(db.driver(), kept));
        kept.finish();
        return copy;
    }
    QSqlQuery query = prepare(db, statement);
    bindAndRun(db, query, statement, binds);
    return query;
}

QSqlQuery &execCached(QSqlDatabase &db, const QString &statement, const QVariantList &binds)
{
    StatementCache *cache = StatementCache::current();
    if (!cache || cache->connectionName() != db.connectionName()) {
        thread_local QSqlQuery uncached;
        uncached = exec(db, statement, binds);
        return uncached;
    }
    QSqlQuery &query = cache->prepared(db, statement);
    bindAndRun(db, query, statement, binds);
    return query;
}

StatementCache::StatementCache(QString connectionName)
    : m_connectionName(std::move(connectionName))
{
}

StatementCache::~StatementCache()
{
    if (t_current == this)
        t_current = nullptr;
}

QSqlQuery &StatementCache::prepared(QSqlDatabase &db, const QString &statement)
{
    auto found = m_statements.find(statement);
    if (found != m_statements.end())
        return found->second;
    return m_statements.emplace(statement, prepare(db, statement)).first->second;
}

QSqlQuery &StatementCache::preparedForCopy(QSqlDatabase &db, const QString &statement)
{
    auto found = m_copied.find(statement);
    if (found != m_copied.end())
        return found->second;
    return m_copied.emplace(statement, prepare(db, statement)).first->second;
}

void StatementCache::release()
{
    if (m_statements.size() + m_copied.size() > kMaxKeptStatements) {
        clear();
        return;
    }
    for (auto &[statement, query] : m_statements)
        query.finish();
}

void StatementCache::clear()
{
    m_statements.clear();
    m_copied.clear();
}

StatementCache *StatementCache::current()
{
    return t_current;
}

void StatementCache::setCurrent(StatementCache *cache)
{
    t_current = cache;
}

qint64 insertedId(QSqlQuery &query)
{
    if (!query.next())
        throw SqlFailure("an insert returned no key");
    const qint64 id = query.value(0).toLongLong();
    query.finish();
    return id;
}

QString forShare(const QSqlDatabase &db)
{
    return isPostgres(db) ? QStringLiteral(" FOR SHARE") : QString();
}

QString now()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

QVariant nullIfEmpty(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

Transaction::Transaction(QSqlDatabase &db, Isolation isolation)
    : m_db(db)
{
    OpenTransaction &open = t_openTransactions[m_db.connectionName()];
    if (open.depth > 0) {
        m_joined = true;
        ++open.depth;
        return;
    }
    // Connections start their transactions read-committed (Database): a
    // serializable one says so as it begins, in the same round trip.
    if (isolation == Isolation::Serializable && isPostgres(m_db)) {
        QSqlQuery begin(m_db);
        if (!begin.exec(QStringLiteral("BEGIN ISOLATION LEVEL SERIALIZABLE"))) {
            t_openTransactions.remove(m_db.connectionName());
            throw SqlFailure("cannot begin transaction: " + begin.lastError().text().toStdString(),
                             isRetryable(begin.lastError()));
        }
    } else if (!m_db.transaction()) {
        t_openTransactions.remove(m_db.connectionName());
        throw SqlFailure("cannot begin transaction: " + m_db.lastError().text().toStdString(),
                         isRetryable(m_db.lastError()));
    }
    open = OpenTransaction{1, false};
}

Transaction::~Transaction()
{
    if (m_joined) {
        --t_openTransactions[m_db.connectionName()].depth;
        return;
    }
    const bool rolledBack = t_openTransactions.take(m_db.connectionName()).rolledBack;
    if (!m_done && !rolledBack)
        m_db.rollback();
}

void Transaction::commit()
{
    if (!m_joined && t_openTransactions.value(m_db.connectionName()).rolledBack)
        throw SqlFailure("cannot commit: the transaction failed and was rolled back");
    if (!m_joined && !m_db.commit())
        throw SqlFailure("cannot commit: " + m_db.lastError().text().toStdString(),
                         isRetryable(m_db.lastError()));
    m_done = true;
}

void beginRead(QSqlDatabase &db)
{
    if (isPostgres(db))
        run(db, QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ"));
    else
        execCached(db, QStringLiteral("BEGIN"), {}); // every GET begins so: kept prepared
    t_openTransactions[db.connectionName()] = OpenTransaction{1, false};
}

void endRead(QSqlDatabase &db)
{
    const bool rolledBack = t_openTransactions.take(db.connectionName()).rolledBack;
    if (isPostgres(db)) {
        if (!rolledBack)
            run(db, QStringLiteral("COMMIT"));
        return;
    }
    try {
        execCached(db, QStringLiteral("COMMIT"), {});
    } catch (const SqlFailure &) {
        db.rollback();
        throw;
    }
}

} // namespace Sql
