#pragma once

#include "platform/DatabaseAddress.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <mutex>

namespace Sql {
class StatementCache;
}

// The one database of the server: a SQLite file (or a private in-memory
// database), or a PostgreSQL database that several server instances share.
//
// Qt SQL connections belong to the thread that opened them, while the HTTP
// server answers on a pool of threads: every thread gets a connection of its
// own, and a lease serialises the work that writes, so that a transaction
// never meets a locked database and never interleaves with another one.
// Work that only reads takes a read lease: on a database file (WAL mode)
// those run side by side and next to the one writer, each in a read
// transaction of its own, so that it sees one committed state throughout.
// A private in-memory database shares one cache between its connections,
// whose table locks do not wait; there a read lease serialises like a lease.
//
// On PostgreSQL the database keeps concurrent writers apart, whether they run
// on this instance or another one, so the lease takes no lock: each request
// thread works on its own connection (the instance's pool, one per thread,
// opened on its first request) at the same time as the others. A writing
// transaction is SERIALIZABLE unless it says what less it needs
// (Sql::Isolation), and one that the database gives up for a conflict fails
// with a retryable SqlFailure, for the caller to run the work again (the
// Router does, for every request). A read lease is a REPEATABLE READ
// transaction, one snapshot for the whole request; a statement lease none,
// for work that reads in one statement (which sees one state by itself) and
// so spares the round trips of beginning and ending a transaction.
class Database
{
public:
    // A connection for the calling thread, held for one unit of work; a
    // lease taken inside another one on the same thread shares its lock
    // (or read transaction).
    class Lease
    {
    public:
        ~Lease();
        Lease(const Lease &) = delete;
        Lease &operator=(const Lease &) = delete;
        QSqlDatabase &db() { return m_db; }

    private:
        friend class Database;
        enum class Mode { Write, Snapshot, Statement };
        Lease(Database &owner, std::unique_lock<std::recursive_mutex> lock, QSqlDatabase db, Mode mode);
        void endReading();

        Database &m_owner;
        std::unique_lock<std::recursive_mutex> m_lock;
        QSqlDatabase m_db;
        bool m_reading;
    };

    // location: a file name, ":memory:" for a private in-memory database, or
    // a postgresql:// address (see DatabaseAddress).
    explicit Database(const QString &location);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens the database and brings its schema up to date.
    bool open(QString *error);

    // For work that may write.
    Lease lease();
    // For work that only reads; see above.
    Lease readLease();
    // For work that reads in a single statement.
    Lease statementLease();

    // Whether text searches have trigram indexes to start from, as the
    // database had them when it was opened.
    bool textIndexed() const { return m_textIndexed; }

private:
    QSqlDatabase connectionForThisThread();
    bool configure(QSqlDatabase &db, QString *error) const;

    DatabaseAddress m_address;
    QString m_addressError;
    QString m_path;
    QString m_connectionPrefix;
    bool m_inMemory = false;
    bool m_textIndexed = false;
    std::recursive_mutex m_workMutex;
    std::mutex m_namesMutex;
    QStringList m_connectionNames;
    // Owned here, so that the statements end before their connections.
    std::map<QString, std::unique_ptr<Sql::StatementCache>> m_statements;
};
