#pragma once

#include "auth/PasswordHasher.h"
#include "auth/SessionManager.h"
#include "auth/SignInLimits.h"
#include "http/HttpLimits.h"
#include "http/TrustedProxies.h"

#include <QString>
#include <memory>

class Clock;
class Database;
class PasswordHashPool;

struct ServerConfig
{
    QString host = QStringLiteral("127.0.0.1");
    int port = 5013; // 0 picks a free port
    QString databasePath;
    QString filesDirectory;
    // Base of the addresses given out for uploaded files; empty means the
    // address the client used to reach this server.
    QString publicUrl;
    SessionLifetimes lifetimes;
    bool secureCookies = false;
    PasswordHasher::Strength passwordStrength = PasswordHasher::Strength::Interactive;
    // Workers, time-outs and size limits of the HTTP transport.
    HttpLimits limits;
    // Load balancers whose X-Forwarded-For names the client.
    TrustedProxies trustedProxies;
    // Failed sign-ins per address, and the password hashing of sign-ins.
    SignInLimits signIns;
    // Seconds after which the simulated PIX provider approves a charge;
    // 0: never (charges stay pending until refunded or replaced).
    qint64 pixApprovalSeconds = 10;
};

// The whole server: storage, sessions, and the routes of every resource on
// one HTTP listener.
class SpinWellServer
{
public:
    SpinWellServer(ServerConfig config, const Clock &clock);
    ~SpinWellServer();

    // Binds the listening socket; port() is known afterwards. Comes first,
    // so that a server that cannot serve leaves the database alone.
    bool bind(QString *error);
    int port() const;
    // Opens and migrates the database and prepares the upload directory.
    bool open(QString *error);
    // Serves until stop() is called (from any thread).
    void run();
    // Ends run(), from any thread; called before run(), run() returns at once.
    void stop();
    bool isRunning() const;

    Database &database();
    const PasswordHasher &passwordHasher() const;
    PasswordHashPool &passwordHashPool();

private:
    struct Parts;
    ServerConfig m_config;
    const Clock &m_clock;
    std::unique_ptr<Parts> m_parts;
    int m_port = 0;
};
