#include "platform/Sql.h"

#include <QDateTime>
#include <QSqlError>

namespace Sql {

namespace {

// Statements a connection keeps at most; list filters combine into many
// texts, and past this the cache starts over rather than grow.
constexpr std::size_t kMaxKeptStatements = 128;

thread_local StatementCache *t_current = nullptr;

QSqlQuery prepare(QSqlDatabase &db, const QString &statement)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        throw SqlFailure(
            QStringLiteral("prepare failed: %1 [%2]").arg(query.lastError().text(), statement).toStdString());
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
            QStringLiteral("exec failed: %1 [%2]").arg(query.lastError().text(), statement).toStdString());
}

} // namespace

QSqlQuery exec(QSqlDatabase &db, const QString &statement, const QVariantList &binds)
{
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
    if (!m_db.transaction())
        throw SqlFailure("cannot begin transaction: " + m_db.lastError().text().toStdString());
}

Transaction::~Transaction()
{
    if (!m_done)
        m_db.rollback();
}

void Transaction::commit()
{
    if (!m_db.commit())
        throw SqlFailure("cannot commit: " + m_db.lastError().text().toStdString());
    m_done = true;
}

} // namespace Sql
