#include "TestServer.h"

#include "ApiClient.h"
#include "SpinWellServer.h"
#include "demo/CompanyProvisioner.h"
#include "demo/DemoSeeder.h"
#include "platform/Database.h"
#include "platform/Sql.h"

#include <QTest>

HttpLimits TestServer::testLimits()
{
    HttpLimits limits;
    // Four workers; every other limit keeps its default.
    limits.workers = 4;
    return limits;
}

TestServer::TestServer(SessionLifetimes lifetimes, HttpLimits limits, const QString &sqliteFile,
                       SignInLimits signIns, TrustedProxies proxies)
    : m_database(sqliteFile)
{
    ServerConfig config;
    config.host = QStringLiteral("127.0.0.1");
    // Port 0 lets the system pick a free port; port() asks the server for the one it bound.
    config.port = 0;
    config.databasePath = m_database.location();
    config.filesDirectory = m_files.path();
    config.lifetimes = lifetimes;
    config.passwordStrength = PasswordHasher::Strength::Minimal;
    config.limits = limits;
    config.signIns = signIns;
    config.trustedProxies = std::move(proxies);
    m_server = std::make_unique<SpinWellServer>(config, m_clock);
    QString error;
    // open is tried only after bind succeeded; either failure ends the whole test process.
    if (!m_server->bind(&error) || !m_server->open(&error))
        qFatal("test server cannot start: %s", qPrintable(error));
    {
        // Seeding runs on a leased connection before the server thread starts, so no request can
        // meet half-seeded data.
        auto lease = m_server->database().lease();
        DemoSeeder(lease.db(), m_server->passwordHasher(),
                   {kAdminPassword, kBalcaoPassword, kOficinaPassword})
            .seed();
        CompanyProvisioner provisioner(lease.db(), m_server->passwordHasher());
        const qint64 other = provisioner.createCompany(kOther, QStringLiteral("Outra Lavanderia"));
        // The second company gets a single admin with full rights.
        provisioner.createUser(other, {QStringLiteral("admin"), QStringLiteral("Admin Outra"),
                                       QStringLiteral("admin@outra.example"), kOtherAdminPassword,
                                       CompanyProvisioner::fullRights()});
    }
    m_thread = std::thread([this] { m_server->run(); });
}

TestServer::~TestServer()
{
    // stop must make run return, or join would wait for ever.
    m_server->stop();
    m_thread.join();
}

int TestServer::port() const
{
    return m_server->port();
}

Database &TestServer::database()
{
    return m_server->database();
}

PasswordHashPool &TestServer::passwordHashPool()
{
    return m_server->passwordHashPool();
}

std::unique_ptr<ApiClient> TestServer::signedIn(const QString &company, const QString &username)
{
    QString password;
    // For OUTRA every user name gets the other admin's password; for other companies "balcao" and
    // "oficina" get their own and any other name the admin's.
    if (company == kOther)
        password = kOtherAdminPassword;
    else if (username == u"balcao")
        password = kBalcaoPassword;
    else if (username == u"oficina")
        password = kOficinaPassword;
    else
        password = kAdminPassword;
    auto client = std::make_unique<ApiClient>(port());
    const ApiResult result = client->login(company, username, password);
    // A refused sign-in ends the whole test process, printing the status and body.
    if (result.status != 200)
        qFatal("cannot sign in as %s/%s: %d %s", qPrintable(company), qPrintable(username), result.status,
               result.body.constData());
    return client;
}
