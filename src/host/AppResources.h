#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The files compiled into the executable (logo, stylesheet, icons).
namespace AppResources {
inline const QString logoPath = QStringLiteral(":/spinwell/app-icon.png");
inline const QString stylesheetPath = QStringLiteral(":/spinwell/styles/app.qss");

bool exists(const QString &path);
// The file's bytes; nothing when it is not embedded.
std::optional<QByteArray> read(const QString &path);
} // namespace AppResources
