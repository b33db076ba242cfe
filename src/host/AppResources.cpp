/*
 * Reads files compiled into the executable; a path that does not start with a colon is refused, so
 * files on disk are never read.
 */
#include "host/AppResources.h"

#include <QFile>

namespace AppResources {

bool exists(const QString &path)
{
    return path.startsWith(QLatin1Char(':')) && QFile::exists(path);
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
