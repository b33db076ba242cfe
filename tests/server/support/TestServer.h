#pragma once

#include "ManualClock.h"
#include "TestDatabase.h"
#include "auth/SessionManager.h"
#include "auth/SignInLimits.h"
#include "http/HttpLimits.h"
#include "http/TrustedProxies.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <thread>

class ApiClient;
class Database;
class PasswordHashPool;
class SpinWellServer;

// The server running in-process on a free loopback port over a database of
// its own (in-memory SQLite, or PostgreSQL: see TestDatabase), seeded with
// the demo company and a second company "OUTRA".
class TestServer
{
public:
    inline static const QString kDemo = QStringLiteral("DEMO");
    inline static const QString kOther = QStringLiteral("OUTRA");
    inline static const QString kAdminPassword = QStringLiteral("admin-senha");
    inline static const QString kBalcaoPassword = QStringLiteral("balcao-senha");
    inline static const QString kOficinaPassword = QStringLiteral("oficina-senha");
    inline static const QString kOtherAdminPassword = QStringLiteral("outra-senha");

    // Four workers unless limits say otherwise.
    static HttpLimits testLimits();

    // sqliteFile: see TestDatabase.
    explicit TestServer(SessionLifetimes lifetimes = {}, HttpLimits limits = testLimits(),
                        const QString &sqliteFile = {}, SignInLimits signIns = {},
                        TrustedProxies proxies = {});
    ~TestServer();

    int port() const;
    ManualClock &clock() { return m_clock; }
    Database &database();
    PasswordHashPool &passwordHashPool();
    // What a second instance over the same data takes as its --db.
    const QString &databaseLocation() const { return m_database.location(); }
    QString filesDirectory() const { return m_files.path(); }

    // A client already signed in as one of the seeded users.
    std::unique_ptr<ApiClient> signedIn(const QString &company, const QString &username);

private:
    ManualClock m_clock;
    TestDatabase m_database;
    QTemporaryDir m_files;
    std::unique_ptr<SpinWellServer> m_server;
    std::thread m_thread;
};
