#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// The reference server started as its own process on a free loopback port,
// over an in-memory database seeded with the demo company.
class ReferenceServer
{
public:
    inline static const QString company = QStringLiteral("DEMO");
    inline static const QString adminPassword = QStringLiteral("admin-teste");
    inline static const QString balcaoPassword = QStringLiteral("balcao-teste");
    inline static const QString oficinaPassword = QStringLiteral("oficina-teste");

    // In memory, or in a file that outlives a restart.
    enum class Database
    {
        InMemory,
        File
    };

    explicit ReferenceServer(const QStringList &extraArguments = {}, Database database = Database::InMemory);
    ~ReferenceServer();

    // The server killed, as by a crash or a pulled cable: nothing answers.
    void kill();
    // Started again on the same port (and the same file database).
    bool restart();
    // Stopped where it stands, as a server that hangs: connections are taken
    // and requests are read into the socket, and nothing answers until it
    // resumes, when it goes on with what it was sent meanwhile.
    void pause();
    void resume();

    bool isRunning() const { return !m_baseUrl.isEmpty(); }
    // http://127.0.0.1:PORT, empty when the server did not start.
    const QString &baseUrl() const { return m_baseUrl; }
    QString output() const { return m_output; }
    // The database file, to seed while the server is stopped; empty in memory.
    const QString &databaseFile() const { return m_databaseFile; }

private:
    bool start(const QString &port);

    QStringList m_arguments;
    QTemporaryDir m_files;
    QProcess m_process;
    QString m_baseUrl;
    QString m_output;
    QString m_databaseFile;
};
