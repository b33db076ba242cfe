#pragma once

#include "SpinWellServer.h"
#include "demo/DemoSeeder.h"

#include <QStringList>

// The command line of spinwell-server.
struct ServerOptions
{
    ServerConfig config;
    bool demo = false;
    DemoPasswords demoPasswords;
    QString initCompany;
    QString initAdmin;

    // Parses the arguments; on a fault prints it with the usage and exits.
    static ServerOptions parse(const QStringList &arguments);
};
