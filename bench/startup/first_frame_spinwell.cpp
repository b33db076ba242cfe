// The program's own start-up path, up to its first painted frame. With
// SPINWELL_PROBE_URL set it talks to that server, so the probe can sign in.
#include "FirstFrameProbe.h"
#include "api/ApiEnvironment.h"
#include "host/Application.h"

#include <QCoreApplication>

namespace {
void installProbe()
{
    FirstFrameProbe::install();
}
} // namespace
Q_COREAPP_STARTUP_FUNCTION(installProbe)

int main(int argc, char **argv)
{
    ApiEnvironment environment = ApiEnvironment::active();
    if (const QByteArray url = qgetenv("SPINWELL_PROBE_URL"); !url.isEmpty())
        environment.BASE_URL = QString::fromUtf8(url);
    return Application::run(argc, argv, environment);
}
