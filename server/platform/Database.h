#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <mutex>

// The one SQLite database of the server.
//
// Qt SQL connections belong to the thread that opened them, while the HTTP
// server answers on a pool of threads: every thread gets a connection of its
// own, and a lease serialises the work of all of them, so that a transaction
// never meets a locked database and never interleaves with another one.
class Database
{
public:
    // A locked connection for the calling thread, held for one unit of work.
    class Lease
    {
    public:
        Lease(std::unique_lock<std::recursive_mutex> lock, QSqlDatabase db);
        QSqlDatabase &db() { return m_db; }

    private:
        std::unique_lock<std::recursive_mutex> m_lock;
        QSqlDatabase m_db;
    };

    // path: a file name, or ":memory:" for a private in-memory database.
    explicit Database(const QString &path);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens the database and brings its schema up to date.
    bool open(QString *error);

    Lease lease();

private:
    QSqlDatabase connectionForThisThread();
    bool configure(QSqlDatabase &db, QString *error) const;

    QString m_path;
    QString m_connectionPrefix;
    bool m_inMemory = false;
    std::recursive_mutex m_workMutex;
    std::mutex m_namesMutex;
    QStringList m_connectionNames;
};
