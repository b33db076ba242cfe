/*
 * Draws a fully rounded status pill from a StatusTagSpec, both as a fixed-size widget and through
 * the static paint that other painters call. pillSize and paint use the same padding, mark and
 * height constants, so a widget's sizeHint matches what paint draws. The widget repaints when the
 * theme changes and asks for a new layout when its spec changes.
 */
#include "components/StatusTag.h"

#include "components/StatusTagPalette.h"
#include "ui/SvgIcons.h"
#include "ui/Theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int padding = 8;
constexpr int markSize = 12;
constexpr int dotSize = 6;
constexpr int spacing = 4;
constexpr int pillHeight = 22;
} // namespace

StatusTag::StatusTag(const StatusTagSpec &spec, Theme &theme, QWidget *parent)
    : QWidget(parent)
    , m_spec(spec)
    , m_theme(theme)
{
    setObjectName(QStringLiteral("statusTag"));
    setAccessibleName(spec.label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // qOverload selects the argument-less update() among QWidget's update overloads.
    connect(&theme, &Theme::changed, this, qOverload<>(&QWidget::update));
}

void StatusTag::setSpec(const StatusTagSpec &spec)
{
    m_spec = spec;
    setAccessibleName(spec.label);
    // A new label changes the width that sizeHint reports, so the layout has to be told.
    updateGeometry();
    update();
}

QFont StatusTag::pillFont(const QFont &base)
{
    QFont font = base;
    font.setPixelSize(12);
    font.setWeight(QFont::Medium);
    return font;
}

QSize StatusTag::pillSize(const StatusTagSpec &spec, const QFont &font)
{
    const QFontMetrics metrics(pillFont(font));
    const bool mark = !spec.icon.isEmpty() || spec.showDot;
    // An icon takes precedence over the dot and needs 12 pixels, while the dot needs 6, each plus
    // 4 spacing. For example, a 40-pixel label with a dot gives 16 + 10 + 40 = 66 by 22.
    const int markWidth = mark ? (spec.icon.isEmpty() ? dotSize : markSize) + spacing : 0;
    return {padding * 2 + markWidth + metrics.horizontalAdvance(spec.label), pillHeight};
}

QSize StatusTag::sizeHint() const
{
    return pillSize(m_spec, font());
}

void StatusTag::paint(QPainter &painter, const QPoint &origin, const StatusTagSpec &spec, const QFont &font,
                      bool dark)
{
    const StatusTagPalette::Colors colors = StatusTagPalette::colors(spec.variant, dark);
    const QSize size = pillSize(spec, font);
    // The half-pixel inset puts the 1-pixel antialiased ring on pixel centres inside the pill's
    // size.
    const QRectF pill(QPointF(origin) + QPointF(0.5, 0.5), QSizeF(size) - QSizeF(1, 1));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colors.ring, 1));
    painter.setBrush(colors.background);
    // A radius of half the height makes both ends semicircles.
    painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);

    int x = origin.x() + padding;
    const int middle = origin.y() + size.height() / 2;
    if (!spec.icon.isEmpty()) {
        painter.drawPixmap(x, middle - markSize / 2, SvgIcons::pixmap(spec.icon, colors.mark, markSize));
        x += markSize + spacing;
    } else if (spec.showDot) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.mark);
        // Dividing by 2.0 keeps the dot centred to the half pixel, which integer division would
        // lose.
        painter.drawEllipse(QRectF(x, middle - dotSize / 2.0, dotSize, dotSize));
        x += dotSize + spacing;
    }
    painter.setFont(pillFont(font));
    painter.setPen(colors.text);
    // The text box runs from after the mark to the pill's right edge and is vertically centred at
    // the pill's height.
    painter.drawText(QRect(x, origin.y(), size.width() - (x - origin.x()), size.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, spec.label);
    painter.restore();
}

void StatusTag::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The pill is centred vertically when the widget is taller than 22 pixels.
    paint(painter, QPoint(0, (height() - pillHeight) / 2), m_spec, font(), m_theme.isDark());
}
