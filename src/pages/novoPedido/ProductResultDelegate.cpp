/*
 * Paints each product-search row by hand in three columns. A 56px code sits at the left, a price
 * column at least 96px wide sits at the right, and the elided name fills the space between. Row
 * data comes from ProductSearch's roles. Colours are read from the theme on every paint, so a
 * theme change shows on the next repaint.
 */
#include "pages/novoPedido/ProductResultDelegate.h"

#include "pages/novoPedido/ProductSearch.h"
#include "ui/Theme.h"

#include <QPainter>

namespace {
// The font a little smaller, whether it was given in points or in pixels.
QFont scaled(QFont font, qreal factor)
{
    // pointSizeF is not positive for a font given in pixels, and then the pixel size is scaled
    // instead. For example, 13px at 0.8 becomes 10px, and the result is never below 1px.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    else
        font.setPixelSize(std::max(1, qRound(font.pixelSize() * factor)));
    return font;
}
} // namespace

ProductResultDelegate::ProductResultDelegate(Theme &theme, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_theme(theme)
{
}

// Width 0 leaves the width to the view, and every row is rowHeight (40) tall.
QSize ProductResultDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // As wide as the list: the name gives way, never the price.
    return {0, rowHeight};
}

void ProductResultDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    // The painter's state is saved and restored at the end, so the font and pen changes stay in
    // this row.
    painter->save();
    const bool highlighted = index.data(ProductSearch::HighlightedRole).toBool();
    const QColor foreground = m_theme.color(QStringLiteral("foreground"));
    const QColor muted = m_theme.color(QStringLiteral("muted-foreground"));
    if (highlighted)
        painter->fillRect(option.rect, m_theme.color(QStringLiteral("muted")));
    const QRect area = option.rect.adjusted(10, 0, -10, 0);
    QFont font = option.font;
    painter->setFont(font);
    painter->setPen(muted);
    const QString code = QStringLiteral("#%1").arg(index.data(ProductSearch::CodProdutoRole).toInt());
    const int codeWidth = 56;
    painter->drawText(QRect(area.left(), area.top(), codeWidth, area.height()), Qt::AlignVCenter, code);
    const QString price = index.data(ProductSearch::PrecoTextRole).toString();
    const QString standard = index.data(ProductSearch::PrecoPadraoTextRole).toString();
    QFont bold = option.font;
    bold.setBold(true);
    // The width is the bold price's width plus 4px, but never under 96px.
    const int priceWidth = std::max(96, QFontMetrics(bold).horizontalAdvance(price) + 4);
    const QRect priceRect(area.right() - priceWidth, area.top(), priceWidth, area.height());
    font.setBold(true);
    painter->setFont(font);
    painter->setPen(foreground);
    // Without a struck price, the price is centred. Otherwise, at 40px height, the price sits in
    // the upper band from 3 to 20 and the standard price in the lower band from 20 to 37.
    if (standard.isEmpty()) {
        painter->drawText(priceRect, Qt::AlignVCenter | Qt::AlignRight, price);
    } else {
        painter->drawText(priceRect.adjusted(0, 3, 0, -area.height() / 2), Qt::AlignBottom | Qt::AlignRight, price);
        QFont struck = scaled(option.font, 0.85);
        struck.setStrikeOut(true);
        painter->setFont(struck);
        painter->setPen(muted);
        painter->drawText(priceRect.adjusted(0, area.height() / 2, 0, -3), Qt::AlignTop | Qt::AlignRight, standard);
    }
    int hintWidth = 0;
    // The "Enter" hint takes 48px left of the price, 6 of them as a gap.
    if (highlighted) {
        hintWidth = 48;
        painter->setFont(scaled(option.font, 0.8));
        painter->setPen(muted);
        painter->drawText(QRect(priceRect.left() - hintWidth, area.top(), hintWidth - 6, area.height()),
                          Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("Enter"));
    }
    painter->setFont(option.font);
    painter->setPen(foreground);
    // Example: a 420px row has area x 10 to 409, and a 96px price starts at 313. With no hint the
    // name gets 313 − 10 − 56 − 8 = 239px.
    const QRect text(area.left() + codeWidth, area.top(), priceRect.left() - hintWidth - area.left() - codeWidth - 8,
                     area.height());
    painter->drawText(text, Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, text.width()));
    painter->restore();
}
