#include "platform/Database.h"

#include "platform/Migrations.h"

#include <QAtomicInteger>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>

namespace {
QAtomicInteger<quint64> s_instanceCounter;
} // namespace

Database::Lease::Lease(std::unique_lock<std::recursive_mutex> lock, QSqlDatabase db)
    : m_lock(std::move(lock))
    , m_db(std::move(db))
{
}

Database::Database(const QString &path)
    : m_path(path)
    , m_connectionPrefix(QStringLiteral("spinwell-%1-").arg(s_instanceCounter.fetchAndAddRelaxed(1)))
    , m_inMemory(path == QLatin1String(":memory:"))
{
    if (m_inMemory) {
        // Every connection must see the same in-memory database, so it gets
        // a private shared-cache name; the lease keeps the connections from
        // ever competing for its table locks.
        m_path = QStringLiteral("file:spinwell-%1?mode=memory&cache=shared")
                     .arg(QUuid::createUuid().toString(QUuid::Id128));
    }
}

Database::~Database()
{
    QStringList names;
    {
        std::lock_guard guard(m_namesMutex);
        names = m_connectionNames;
    }
    // The connections of the request threads cannot be reached from here
    // (Qt ties them to their threads); removing them closes them.
    for (const QString &name : names)
        QSqlDatabase::removeDatabase(name);
}

bool Database::open(QString *error)
{
    auto work = lease();
    if (!work.db().isOpen()) {
        *error = work.db().lastError().text();
        return false;
    }
    return Migrations::apply(work.db(), error);
}

Database::Lease Database::lease()
{
    std::unique_lock lock(m_workMutex);
    return Lease(std::move(lock), connectionForThisThread());
}

QSqlDatabase Database::connectionForThisThread()
{
    const QString name =
        m_connectionPrefix + QString::number(reinterpret_cast<quintptr>(QThread::currentThreadId()));
    if (QSqlDatabase::contains(name))
        return QSqlDatabase::database(name);

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(m_path);
    QStringList options{QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000")};
    if (m_inMemory)
        options << QStringLiteral("QSQLITE_OPEN_URI");
    db.setConnectOptions(options.join(u';'));
    {
        std::lock_guard guard(m_namesMutex);
        m_connectionNames << name;
    }
    QString error;
    if (!db.open() || !configure(db, &error))
        qWarning("database: cannot open connection: %s", qPrintable(db.lastError().text() + error));
    return db;
}

bool Database::configure(QSqlDatabase &db, QString *error) const
{
    QStringList pragmas{QStringLiteral("PRAGMA foreign_keys = ON")};
    if (!m_inMemory)
        pragmas << QStringLiteral("PRAGMA journal_mode = WAL")
                << QStringLiteral("PRAGMA synchronous = NORMAL");
    for (const QString &pragma : pragmas) {
        QSqlQuery query(db);
        if (!query.exec(pragma)) {
            *error = query.lastError().text();
            return false;
        }
    }
    return true;
}
