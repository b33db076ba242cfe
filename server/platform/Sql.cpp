#include "platform/Sql.h"

#include <QDateTime>
#include <QHash>
#include <QSqlError>

namespace Sql {

namespace {

// Statements a connection keeps at most; list filters combine into many
// texts, and past this the cache starts over rather than grow.
constexpr std::size_t kMaxKeptStatements = 128;

thread_local StatementCache *t_current = nullptr;

// Transactions open on this thread's connections, by connection name, with
// how many Transaction objects share each.
thread_local QHash<QString, int> t_openTransactions;

void run(QSqlDatabase &db, const QString &statement)
{
    QSqlQuery query(db);
    if (!query.exec(statement))
        throw SqlFailure(QStringLiteral("%1 failed: %2").arg(statement, query.lastError().text()).toStdString(),
                         isRetryable(query.lastError()));
}

QSqlQuery prepare(QSqlDatabase &db, const QString &statement)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        throw SqlFailure(
            QStringLiteral("prepare failed: %1 [%2]").arg(query.lastError().text(), statement).toStdString(),
            isRetryable(query.lastError()));
    return query;
}

void bindAndRun(QSqlQuery &query, const QString &statement, const QVariantList &binds)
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
        throw SqlFailure(
            QStringLiteral("exec failed: %1 [%2]").arg(query.lastError().text(), statement).toStdString(),
            isRetryable(query.lastError()));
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
            throw SqlFailure(QStringLiteral("exec failed: %1 [%2]").arg(query.lastError().text(), statement).toStdString(),
                             isRetryable(query.lastError()));
        return query;
    }
    QSqlQuery query = prepare(db, statement);
    bindAndRun(query, statement, binds);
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
    bindAndRun(query, statement, binds);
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

void StatementCache::release()
{
    if (m_statements.size() > kMaxKeptStatements) {
        m_statements.clear();
        return;
    }
    for (auto &[statement, query] : m_statements)
        query.finish();
}

void StatementCache::clear()
{
    m_statements.clear();
}

StatementCache *StatementCache::current()
{
    return t_current;
}

void StatementCache::setCurrent(StatementCache *cache)
{
    t_current = cache;
}

qint64 insertedId(const QSqlQuery &query)
{
    return query.lastInsertId().toLongLong();
}

QString now()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

QVariant nullIfEmpty(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

Transaction::Transaction(QSqlDatabase &db)
    : m_db(db)
{
    int &open = t_openTransactions[m_db.connectionName()];
    if (open > 0) {
        m_joined = true;
        ++open;
        return;
    }
    if (!m_db.transaction()) {
        t_openTransactions.remove(m_db.connectionName());
        throw SqlFailure("cannot begin transaction: " + m_db.lastError().text().toStdString(),
                         isRetryable(m_db.lastError()));
    }
    open = 1;
}

Transaction::~Transaction()
{
    if (m_joined) {
        --t_openTransactions[m_db.connectionName()];
        return;
    }
    t_openTransactions.remove(m_db.connectionName());
    if (!m_done)
        m_db.rollback();
}

void Transaction::commit()
{
    if (!m_joined && !m_db.commit())
        throw SqlFailure("cannot commit: " + m_db.lastError().text().toStdString(),
                         isRetryable(m_db.lastError()));
    m_done = true;
}

void beginRead(QSqlDatabase &db)
{
    if (isPostgres(db))
        run(db, QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ"));
    else if (!db.transaction())
        throw SqlFailure("cannot begin a read transaction: " + db.lastError().text().toStdString());
    t_openTransactions[db.connectionName()] = 1;
}

void endRead(QSqlDatabase &db)
{
    t_openTransactions.remove(db.connectionName());
    if (isPostgres(db)) {
        run(db, QStringLiteral("COMMIT"));
        return;
    }
    if (!db.commit()) {
        const QString text = db.lastError().text();
        db.rollback();
        throw SqlFailure("cannot end a read transaction: " + text.toStdString());
    }
}

} // namespace Sql
