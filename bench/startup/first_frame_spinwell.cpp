// The real start-up path of the program, up to its first painted frame.
#include "FirstFrameProbe.h"
#include "host/AppContext.h"
#include "host/AppIdentity.h"
#include "host/InterfaceHost.h"
#include "host/MainWindow.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    AppIdentity::apply(application);
    AppContext context(AppIdentity::dataDirectory(), ApiEnvironment::active());
    MainWindow window;
    InterfaceHost host(context.localStorage(), context.transport(), application,
                       {context.environment().BASE_URL, context.environment().TIMEOUT, context.environment().CEP_URL, {}}, window);
    FirstFrameProbe probe(&window);
    window.show();
    return application.exec();
}
