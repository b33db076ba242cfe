#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QIcon;

// The files compiled into the executable (logo, stylesheet, icons).
namespace AppResources {
inline const QString logoPath = QStringLiteral(":/spinwell/app-icon.png");
inline const QString stylesheetPath = QStringLiteral(":/spinwell/styles/app.qss");

bool exists(const QString &path);
// The program's icon at the sizes the desktop asks for; each size is decoded
// only when it is first drawn, which keeps the 512-pixel logo off the start-up path.
QIcon windowIcon();
// The file's bytes; nothing when it is not embedded.
std::optional<QByteArray> read(const QString &path);
} // namespace AppResources
