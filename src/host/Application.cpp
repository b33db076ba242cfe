#include "host/Application.h"

#include "host/AppContext.h"
#include "host/AppIdentity.h"
#include "host/AppResources.h"
#include "host/MainWindow.h"
#include "host/StartView.h"

#include <QApplication>

#include <cstdio>
#include <memory>

namespace Application {

void applyStylesheet(QApplication &application)
{
    if (const auto stylesheet = AppResources::read(AppResources::stylesheetPath))
        application.setStyleSheet(QString::fromUtf8(*stylesheet));
}

int run(int argc, char **argv)
{
    QApplication application(argc, argv);
    AppIdentity::apply(application);

    std::unique_ptr<AppContext> context;
    try {
        context = std::make_unique<AppContext>(AppIdentity::dataDirectory(), ApiEnvironment::active());
    } catch (const std::exception &error) {
        std::fprintf(stderr, "spinwell: cannot start: %s\n", error.what());
        return contextFailureStatus;
    }
    applyStylesheet(application);

    const std::unique_ptr<MainWindow> window = createMainWindow(*context);
    window->show();
    return application.exec();
}

std::unique_ptr<MainWindow> createMainWindow(AppContext &context)
{
    auto window = std::make_unique<MainWindow>();
    window->setContent(new StartView(context.environment().BASE_URL));
    return window;
}

} // namespace Application
