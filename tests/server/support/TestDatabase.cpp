/*
 * Chooses the database of one test server. The PostgreSQL address comes from
 * SPINWELL_TEST_POSTGRES or, failing that, from the file named in SPINWELL_TEST_POSTGRES_FILE;
 * with neither, the location is the given SQLite file or ":memory:". On PostgreSQL each instance
 * creates a uniquely named database through administer, and its location is the server address
 * with the path replaced by that name. The destructor drops that database again.
 */
#include "TestDatabase.h"

#include "platform/DatabaseAddress.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>

namespace {
// Runs one statement on the server's own database, on a connection made
// for it and closed right after.
void administer(const QString &statement)
{
    DatabaseAddress address;
    QString error;
    // An address that does not parse ends the whole test process.
    if (!DatabaseAddress::parse(TestDatabase::serverAddress(), &address, &error))
        qFatal("SPINWELL_TEST_POSTGRES: %s", qPrintable(error));
    // A unique connection name keeps this temporary connection apart from every other one Qt has
    // registered.
    const QString connection = QStringLiteral("test-admin-") + QUuid::createUuid().toString(QUuid::Id128);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        db.setHostName(address.host());
        db.setPort(address.port());
        db.setUserName(address.user());
        db.setPassword(address.password());
        db.setDatabaseName(address.databaseName());
        if (!db.open())
            qFatal("cannot reach the test PostgreSQL at %s: %s", qPrintable(address.displayText()),
                   qPrintable(db.lastError().text()));
        QSqlQuery query(db);
        if (!query.exec(statement))
            qFatal("%s failed: %s", qPrintable(statement), qPrintable(query.lastError().text()));
    }
    QSqlDatabase::removeDatabase(connection);
}
} // namespace

QString TestDatabase::serverAddress()
{
    // The direct address wins over the file.
    const QString direct = qEnvironmentVariable("SPINWELL_TEST_POSTGRES");
    if (!direct.isEmpty())
        return direct;
    const QString fileName = qEnvironmentVariable("SPINWELL_TEST_POSTGRES_FILE");
    if (fileName.isEmpty())
        return QString();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("SPINWELL_TEST_POSTGRES_FILE: cannot read %s", qPrintable(fileName));
    // trimmed drops the newline a file usually ends with.
    return QString::fromUtf8(file.readAll()).trimmed();
}

bool TestDatabase::isPostgres()
{
    // The environment is read anew on every call.
    return !serverAddress().isEmpty();
}

TestDatabase::TestDatabase(const QString &sqliteFile)
{
    if (!isPostgres()) {
        m_location = sqliteFile.isEmpty() ? QStringLiteral(":memory:") : sqliteFile;
        return;
    }
    // Id128 gives 32 hex digits without braces or dashes, so the name can stand unquoted in CREATE
    // and DROP DATABASE.
    m_name = QStringLiteral("spinwell_test_") + QUuid::createUuid().toString(QUuid::Id128);
    administer(QStringLiteral("CREATE DATABASE %1").arg(m_name));
    QUrl url(serverAddress());
    // Only the path changes; host, port, user and password stay those of the server address.
    url.setPath(u'/' + m_name);
    m_location = url.toString();
}

TestDatabase::~TestDatabase()
{
    // m_name is set only on PostgreSQL; WITH (FORCE) drops the database even while sessions are
    // still connected to it.
    if (!m_name.isEmpty())
        administer(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
}
