#include "ServerOptions.h"
#include "SpinWellServer.h"
#include "demo/CompanyProvisioner.h"
#include "demo/DemoOrderSeeder.h"
#include "demo/DemoSeeder.h"
#include "platform/Clock.h"
#include "platform/Database.h"
#include "platform/DatabaseAddress.h"
#include "platform/Sql.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {
// Creates a company with its first administrator; the password comes from
// standard input so that it shows up in no process list or shell history.
bool initCompany(SpinWellServer &server, const ServerOptions &options)
{
    std::string password;
    std::getline(std::cin, password);
    if (password.size() < 6) {
        qCritical(
            "the administrator password (first line of standard input) must have at least 6 characters");
        return false;
    }
    auto lease = server.database().lease();
    CompanyProvisioner provisioner(lease.db(), server.passwordHasher());
    Sql::Transaction transaction(lease.db());
    if (provisioner.findCompany(options.initCompany)) {
        qCritical("company %s already exists", qPrintable(options.initCompany));
        return false;
    }
    const qint64 companyId = provisioner.createCompany(options.initCompany, options.initCompany);
    provisioner.createUser(companyId, {options.initAdmin, options.initAdmin, QString(),
                                       QString::fromStdString(password), CompanyProvisioner::fullRights()});
    transaction.commit();
    qInfo("created company %s with administrator %s", qPrintable(options.initCompany),
          qPrintable(options.initAdmin));
    return true;
}
} // namespace

int main(int argc, char *argv[])
{
    // Signals are taken by one waiting thread; every other thread, the HTTP
    // workers included, inherits this mask and never sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("spinwell-server"));
    const ServerOptions options = ServerOptions::parse(QCoreApplication::arguments());

    DatabaseAddress address;
    QString error;
    if (!DatabaseAddress::parse(options.config.databasePath, &address, &error)) {
        qCritical("cannot start: %s", qPrintable(error));
        return 2;
    }

    SystemClock clock;
    SpinWellServer server(options.config, clock);
    // The port first: a second server started by mistake on a used port
    // stops here, before it creates, migrates or seeds anything.
    if (!server.bind(&error)) {
        qCritical("cannot start: %s", qPrintable(error));
        return 1;
    }
    if (!address.isPostgres() && !address.isInMemory())
        QDir().mkpath(QFileInfo(address.sqlitePath()).absolutePath());
    if (!server.open(&error)) {
        qCritical("cannot start: %s", qPrintable(error));
        return 1;
    }
    try {
        if (!options.initCompany.isEmpty() && !initCompany(server, options))
            return 1;
        if (options.demo) {
            auto lease = server.database().lease();
            DemoSeeder seeder(lease.db(), server.passwordHasher(), options.demoPasswords);
            if (seeder.seed())
                qInfo("seeded the demo company %s", qPrintable(DemoSeeder::kCompanyCode));
            if (DemoOrderSeeder(lease.db(), clock).seed())
                qInfo("seeded the demo orders and payments");
        }
    } catch (const SqlFailure &failure) {
        qCritical("cannot prepare the database: %s", failure.what());
        return 1;
    }

    std::atomic<bool> serving{true};
    std::thread signalWaiter([&server, &serving, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        if (serving)
            server.stop();
    });

    std::printf("listening on http://%s:%d\n", qPrintable(options.config.host), server.port());
    std::fflush(stdout);
    server.run();

    // Release the waiting thread when serving ended without a signal; with
    // the flag cleared, it then just returns.
    serving = false;
    kill(getpid(), SIGTERM);
    signalWaiter.join();
    return 0;
}
