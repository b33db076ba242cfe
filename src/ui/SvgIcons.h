#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

// The embedded Lucide icons, drawn in a colour of the theme. Icons are line
// drawings in "currentColor"; the colour is put in before rendering.
namespace SvgIcons {
// An empty icon when the name is not embedded.
QIcon icon(const QString &name, const QColor &color, int size = 18);
QPixmap pixmap(const QString &name, const QColor &color, int size = 18);
// For a checkable button: one colour while unchecked, another while checked.
QIcon toggleIcon(const QString &name, const QColor &off, const QColor &on, int size = 18);
} // namespace SvgIcons
