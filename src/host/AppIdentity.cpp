#include "host/AppIdentity.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace AppIdentity {

void apply(QCoreApplication &application)
{
    application.setApplicationName(productName);
    application.setApplicationVersion(version);
    application.setOrganizationDomain(QStringLiteral("spinwell.app"));
}

QString dataDirectory()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(identifier);
}

} // namespace AppIdentity
