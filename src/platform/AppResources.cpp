#include "platform/AppResources.h"

#include <QFile>
#include <QIcon>

namespace AppResources {

bool exists(const QString &path)
{
    return path.startsWith(QLatin1Char(':')) && QFile::exists(path);
}

QIcon windowIcon()
{
    QIcon icon;
    icon.addFile(QStringLiteral(":/spinwell/icons/32x32.png"), QSize(32, 32));
    icon.addFile(QStringLiteral(":/spinwell/icons/128x128.png"), QSize(128, 128));
    icon.addFile(QStringLiteral(":/spinwell/icons/128x128@2x.png"), QSize(256, 256));
    return icon;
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
