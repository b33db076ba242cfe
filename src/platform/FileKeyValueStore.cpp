#include "platform/FileKeyValueStore.h"

#include "platform/AtomicFile.h"

#include <QFile>
#include <QUrl>

FileKeyValueStore::FileKeyValueStore(const QString &directory)
    : m_directory(directory)
{
}

std::optional<QString> FileKeyValueStore::value(const QString &key) const
{
    QFile file(pathFor(key));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

bool FileKeyValueStore::setValue(const QString &key, const QString &text)
{
    return AtomicFile::write(pathFor(key), text.toUtf8());
}

bool FileKeyValueStore::remove(const QString &key)
{
    const QString path = pathFor(key);
    return !QFile::exists(path) || QFile::remove(path);
}

QString FileKeyValueStore::pathFor(const QString &key) const
{
    // Keys are chosen by the program, but encoding them (dots and slashes
    // included) keeps any key from naming a path outside the directory.
    return m_directory.filePath(QString::fromLatin1(QUrl::toPercentEncoding(key, {}, ".")) + QStringLiteral(".json"));
}
