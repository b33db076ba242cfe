/*
 * Reads and checks files in the Qt resource system, and builds the window icon from three embedded
 * sizes.
 */
#include "platform/AppResources.h"

#include "platform/SizedIconEngine.h"

#include <QFile>
#include <QIcon>

namespace AppResources {

bool exists(const QString &path)
{
    // Only paths starting with ":" count, so a file of that name on disk is never found.
    return path.startsWith(QLatin1Char(':')) && QFile::exists(path);
}

QIcon windowIcon()
{
    return QIcon(new SizedIconEngine({{QSize(32, 32), QStringLiteral(":/spinwell/icons/32x32.png")},
                                      {QSize(128, 128), QStringLiteral(":/spinwell/icons/128x128.png")},
                                      {QSize(256, 256), QStringLiteral(":/spinwell/icons/128x128@2x.png")}}));
}

std::optional<QByteArray> read(const QString &path)
{
    if (!exists(path))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace AppResources
