/*
 * Loads an embedded SVG, swaps its currentColor for the colour asked, renders it at twice the size
 * into a 2x pixmap and keeps the result for the life of the program, keyed by name, colour and
 * size. icon and toggleIcon wrap the same pixmaps.
 */
#include "ui/SvgIcons.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace SvgIcons {

QPixmap pixmap(const QString &name, const QColor &color, int size)
{
    static QHash<QString, QPixmap> cache;
    const QString key =
        name + QLatin1Char('|') + color.name(QColor::HexArgb) + QLatin1Char('|') + QString::number(size);
    if (const auto it = cache.constFind(key); it != cache.cend())
        return *it;

    QFile file(QStringLiteral(":/icons/%1.svg").arg(name));
    // A name with no file gives a null pixmap, which is not cached, so each call tries the file
    // again.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray svg = file.readAll();
    svg.replace("currentColor", color.name(QColor::HexRgb).toLatin1());

    QSvgRenderer renderer(svg);
    QPixmap result(size * 2, size * 2); // drawn at twice the size for crisp edges
    result.setDevicePixelRatio(2.0);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    renderer.render(&painter, QRectF(0, 0, size, size));
    painter.end();
    cache.insert(key, result);
    return result;
}

QIcon icon(const QString &name, const QColor &color, int size)
{
    const QPixmap drawn = pixmap(name, color, size);
    return drawn.isNull() ? QIcon() : QIcon(drawn);
}

QIcon toggleIcon(const QString &name, const QColor &off, const QColor &on, int size)
{
    QIcon result;
    result.addPixmap(pixmap(name, off, size), QIcon::Normal, QIcon::Off);
    result.addPixmap(pixmap(name, on, size), QIcon::Normal, QIcon::On);
    return result;
}

} // namespace SvgIcons
