#pragma once

#include <QByteArray>
#include <QString>

// Writes a whole file through a temporary one that replaces it on success.
// Files are readable and writable by their owner only: they may hold the
// session's cookies or the signed-in user's profile.
namespace AtomicFile {
bool write(const QString &path, const QByteArray &contents);
}
