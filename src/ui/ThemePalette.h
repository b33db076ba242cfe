#pragma once

#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>

// The theme's named colours; every screen draws with these. "primary" is the
// accent colour.
namespace ThemePalette {
QStringList names();
// The colour of a name in the light or dark theme; invalid for an unknown name.
QColor color(const QString &name, bool dark);
QHash<QString, QColor> colors(bool dark);
} // namespace ThemePalette
