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
    if (const auto stylesheet = AppResources::read(AppResources::stylesheetPath))
        application.setStyleSheet(QString::fromUtf8(*stylesheet));

    MainWindow window;
    window.setContent(new StartView(context->environment().BASE_URL));
    window.show();
    return application.exec();
}

} // namespace Application
