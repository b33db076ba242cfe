/*
 * Starts the program. A lone --version argument prints product, version, environment name and
 * server address without making any Qt application. Otherwise the Qt application is set up, the
 * context is built and the interface host is put in the main window before the event loop runs. A
 * context that throws ends the run with contextFailureStatus before any window is made.
 */
#include "host/Application.h"

#include "api/ApiEnvironment.h"
#include "host/AppContext.h"
#include "host/AppIdentity.h"
#include "host/InterfaceHost.h"
#include "host/MainWindow.h"
#include "host/QtTranslations.h"
#include "host/SpinWellApplication.h"

#include <QDir>

#include <cstdio>
#include <cstring>
#include <memory>

namespace Application {

int run(int argc, char **argv)
{
    // Answered before any window or display: which build an installed
    // program is, and which server it talks to.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        const ApiEnvironment environment = ApiEnvironment::active();
        std::printf("%s %s %s %s\n", qPrintable(AppIdentity::productName), qPrintable(AppIdentity::version()),
                    qPrintable(environment.name), qPrintable(environment.BASE_URL));
        return 0;
    }
    return run(argc, argv, ApiEnvironment::active());
}

int run(int argc, char **argv, const ApiEnvironment &environment)
{
    SpinWellApplication application(argc, argv);
    AppIdentity::apply(application);
    if (!QtTranslations::install(application))
        std::fprintf(stderr, "spinwell: Qt's pt-BR translations not found; its own dialogs stay in English\n");

    std::unique_ptr<AppContext> context;
    try {
        context = std::make_unique<AppContext>(AppIdentity::dataDirectory(), environment);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "spinwell: cannot start: %s\n", error.what());
        return contextFailureStatus;
    }

    MainWindow window;
    // The host's outbox folder, envios, sits in the same data directory the context was built on;
    // the empty braces leave the permission sync timing at its default value.
    InterfaceHost host(context->localStorage(), context->transport(), application,
                       {context->environment().BASE_URL, context->environment().TIMEOUT,
                        context->environment().CEP_URL, {},
                        QDir(AppIdentity::dataDirectory()).filePath(QStringLiteral("envios"))},
                       window);
    application.setFailureHandler(
        [&host](QObject *where, const QString &message) { return host.handleFailure(where, message); });
    window.show();
    const int status = application.exec();
    // The host is destroyed before the application, so the handler that captures it by reference
    // is dropped first.
    application.setFailureHandler({});
    return status;
}

} // namespace Application
