#include "host/AppIdentity.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QStandardPaths>

namespace AppIdentity {

QString version()
{
    return QStringLiteral(SPINWELL_VERSION);
}

void apply(QCoreApplication &application)
{
    application.setApplicationName(productName);
    application.setApplicationVersion(version());
    application.setOrganizationDomain(QStringLiteral("spinwell.app"));
    // Ties the windows to the installed desktop entry (icon and name in
    // docks and task switchers, Wayland's app id).
    QGuiApplication::setDesktopFileName(identifier);
}

QString dataDirectory()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(identifier);
}

} // namespace AppIdentity
