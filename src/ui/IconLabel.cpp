/*
 * Draws an SVG icon beside the label's own text. An icon before the text is made room for by
 * indenting the text by the icon and a gap. An icon after the text widens the size hints by the
 * same amount and is painted past the text's advance. The icon's size follows the font unless set,
 * so font and style changes recompute the indent and geometry. A theme change only repaints, in
 * the new colour.
 */
#include "ui/IconLabel.h"

#include "ui/SvgIcons.h"
#include "ui/Theme.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

IconLabel::IconLabel(Theme &theme, const QString &icon, const QString &colorName, Side side, QWidget *parent)
    : QLabel(parent)
    , m_theme(theme)
    , m_icon(icon)
    , m_colorName(colorName)
    , m_side(side)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(&theme, &Theme::changed, this, qOverload<>(&QWidget::update));
    updateIndent();
}

void IconLabel::setIcon(const QString &icon)
{
    m_icon = icon;
    update();
}

void IconLabel::setIconSize(int size)
{
    m_iconSize = size;
    updateIndent();
    updateGeometry();
    update();
}

int IconLabel::iconSize() const
{
    // Zero or less means unset: a font 16 pixels high gives a 16-pixel icon.
    return m_iconSize > 0 ? m_iconSize : fontMetrics().height();
}

int IconLabel::gap() const
{
    // A third of the icon, never under 4: an 18-pixel icon gets 6, a 9-pixel one gets 4.
    return qMax(4, iconSize() / 3);
}

void IconLabel::updateIndent()
{
    // The text moves aside by the icon before it; an icon after it is added to the size.
    setIndent(m_side == Side::Before ? iconSize() + gap() : 0);
}

QSize IconLabel::sizeHint() const
{
    const QSize hint = QLabel::sizeHint();
    return m_side == Side::After ? hint + QSize(iconSize() + gap(), 0) : hint;
}

QSize IconLabel::minimumSizeHint() const
{
    const QSize hint = QLabel::minimumSizeHint();
    return m_side == Side::After ? hint + QSize(iconSize() + gap(), 0) : hint;
}

void IconLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        updateIndent();
        updateGeometry();
    }
}

void IconLabel::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (m_icon.isEmpty())
        return;
    const int size = iconSize();
    // The icon sits in the same box the label draws its text in, centred vertically there.
    const QRect contents = contentsRect().marginsRemoved(QMargins(margin(), margin(), margin(), margin()));
    int x = contents.left();
    if (m_side == Side::After)
        x += fontMetrics().horizontalAdvance(text()) + gap();
    const QPixmap pixmap = SvgIcons::pixmap(m_icon, m_theme.color(m_colorName), size);
    QPainter painter(this);
    painter.drawPixmap(x, contents.top() + (contents.height() - size) / 2, pixmap);
}
