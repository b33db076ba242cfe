#include "platform/Database.h"

#include "platform/Migrations.h"
#include "platform/Sql.h"

#include <QAtomicInteger>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>

namespace {
QAtomicInteger<quint64> s_instanceCounter;

// The unit of work running on this thread: the leases inside the outermost
// one share its lock or read transaction, its connection and its statement
// cache.
struct ThreadWork
{
    const Database *owner = nullptr;
    int depth = 0;
    bool reading = false;
    Sql::StatementCache *statements = nullptr;
    QSqlDatabase db;
};
thread_local ThreadWork t_work;
} // namespace

Database::Lease::Lease(Database &owner, std::unique_lock<std::recursive_mutex> lock, QSqlDatabase db,
                       Mode mode)
    : m_owner(owner)
    , m_lock(std::move(lock))
    , m_db(std::move(db))
    , m_reading(false)
{
    if (t_work.owner == &m_owner && t_work.depth > 0) {
        ++t_work.depth;
        return;
    }
    Sql::StatementCache *statements = nullptr;
    {
        std::lock_guard guard(m_owner.m_namesMutex);
        auto found = m_owner.m_statements.find(m_db.connectionName());
        if (found != m_owner.m_statements.end())
            statements = found->second.get();
    }
    Sql::StatementCache::setCurrent(statements);
    if (mode == Mode::Snapshot) {
        try {
            Sql::beginRead(m_db);
        } catch (...) {
            Sql::StatementCache::setCurrent(nullptr);
            throw;
        }
        m_reading = true;
    }
    // A statement lease reads too: the leases inside it take no lock.
    t_work = ThreadWork{&m_owner, 1, mode != Mode::Write, statements, m_db};
}

Database::Lease::~Lease()
{
    if (--t_work.depth > 0)
        return;
    if (t_work.statements)
        t_work.statements->release();
    if (m_reading)
        endReading();
    t_work = ThreadWork{};
    Sql::StatementCache::setCurrent(nullptr);
}

void Database::Lease::endReading()
{
    try {
        Sql::endRead(m_db);
    } catch (const SqlFailure &failure) {
        // The request was answered already; what it read stays true.
        qWarning("database: cannot end a read transaction: %s", failure.what());
    }
}

Database::Database(const QString &location)
    : m_connectionPrefix(QStringLiteral("spinwell-%1-").arg(s_instanceCounter.fetchAndAddRelaxed(1)))
{
    if (!DatabaseAddress::parse(location, &m_address, &m_addressError))
        return;
    m_path = m_address.sqlitePath();
    m_inMemory = m_address.isInMemory();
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
    // Kept statements hold on to their connections; they go first.
    m_statements.clear();
    // The connections of the request threads cannot be reached from here
    // (Qt ties them to their threads); removing them closes them.
    for (const QString &name : names)
        QSqlDatabase::removeDatabase(name);
}

bool Database::open(QString *error)
{
    if (!m_addressError.isEmpty()) {
        *error = m_addressError;
        return false;
    }
    auto work = lease();
    if (!work.db().isOpen()) {
        *error =
            QStringLiteral("cannot open %1: %2").arg(m_address.displayText(), work.db().lastError().text());
        return false;
    }
    const bool migrated = Migrations::apply(work.db(), error);
    m_textIndexed = migrated && Migrations::hasTextIndexes(work.db());
    // A statement kept from before a step that rebuilt its table would
    // describe the old one.
    if (Sql::StatementCache *statements = Sql::StatementCache::current())
        statements->clear();
    return migrated;
}

Database::Lease Database::lease()
{
    // Inside a read lease this thread takes no lock: the work is reading.
    if (t_work.owner == this && t_work.depth > 0 && t_work.reading)
        return Lease(*this, {}, connectionForThisThread(), Lease::Mode::Snapshot);
    if (m_address.isPostgres())
        return Lease(*this, {}, connectionForThisThread(), Lease::Mode::Write);
    std::unique_lock lock(m_workMutex);
    return Lease(*this, std::move(lock), connectionForThisThread(), Lease::Mode::Write);
}

Database::Lease Database::readLease()
{
    if (m_inMemory || (t_work.owner == this && t_work.depth > 0))
        return lease();
    return Lease(*this, {}, connectionForThisThread(), Lease::Mode::Snapshot);
}

Database::Lease Database::statementLease()
{
    if (m_inMemory || (t_work.owner == this && t_work.depth > 0))
        return lease();
    return Lease(*this, {}, connectionForThisThread(), Lease::Mode::Statement);
}

QSqlDatabase Database::connectionForThisThread()
{
    // A request takes several leases inside one another (session, rights,
    // handler); the inner ones use the connection the outermost one found.
    if (t_work.owner == this && t_work.depth > 0)
        return t_work.db;
    const QString name =
        m_connectionPrefix + QString::number(reinterpret_cast<quintptr>(QThread::currentThreadId()));
    if (QSqlDatabase::contains(name))
        return QSqlDatabase::database(name);

    QSqlDatabase db;
    if (m_address.isPostgres()) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(m_address.host());
        db.setPort(m_address.port());
        db.setUserName(m_address.user());
        db.setPassword(m_address.password());
        db.setDatabaseName(m_address.databaseName());
        db.setConnectOptions(m_address.options().join(u';'));
        // Sums of whole cents come back as NUMERIC; they are whole numbers.
        db.setNumericalPrecisionPolicy(QSql::LowPrecisionInt64);
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(m_path);
        QStringList options{QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000")};
        if (m_inMemory)
            options << QStringLiteral("QSQLITE_OPEN_URI");
        db.setConnectOptions(options.join(u';'));
    }
    {
        std::lock_guard guard(m_namesMutex);
        m_connectionNames << name;
        m_statements.emplace(name, std::make_unique<Sql::StatementCache>(name));
    }
    QString error;
    if (!db.open() || !configure(db, &error))
        qWarning("database: cannot open a connection to %s: %s", qPrintable(m_address.displayText()),
                 qPrintable(db.lastError().text() + error));
    return db;
}

bool Database::configure(QSqlDatabase &db, QString *error) const
{
    QStringList pragmas;
    if (m_address.isPostgres()) {
        // A statement outside a transaction (the session check, a list)
        // reads what is committed, with none of the predicate locks a
        // serializable one would leave for the writers to trip over; writing
        // transactions choose their isolation as they begin (Sql::Transaction).
        // Time stamps are UTC text written by the server, so the session's
        // time zone never enters them.
        pragmas << QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION ISOLATION LEVEL READ COMMITTED")
                << QStringLiteral("SET TIME ZONE 'UTC'")
                // Notices ("already exists, skipping") are no news here.
                << QStringLiteral("SET client_min_messages = WARNING");
    } else {
        // The Qt driver reads and binds text as UTF-16; a new database keeps
        // it so, instead of converting every value on its way in and out.
        // An existing database keeps the encoding it was made with.
        pragmas << QStringLiteral("PRAGMA encoding = 'UTF-16le'") << QStringLiteral("PRAGMA foreign_keys = ON");
        if (!m_inMemory)
            pragmas << QStringLiteral("PRAGMA journal_mode = WAL")
                    << QStringLiteral("PRAGMA synchronous = NORMAL");
    }
    for (const QString &pragma : pragmas) {
        QSqlQuery query(db);
        if (!query.exec(pragma)) {
            *error = query.lastError().text();
            return false;
        }
    }
    return true;
}
