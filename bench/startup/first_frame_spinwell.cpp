// The real start-up path of the program, up to its first painted frame.
#include "FirstFrameProbe.h"
#include "host/AppContext.h"
#include "host/AppIdentity.h"
#include "host/Application.h"
#include "host/MainWindow.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    AppIdentity::apply(application);
    AppContext context(AppIdentity::dataDirectory(), ApiEnvironment::active());
    Application::applyStylesheet(application);
    const auto window = Application::createMainWindow(context);
    FirstFrameProbe probe(window.get());
    window->show();
    return application.exec();
}
