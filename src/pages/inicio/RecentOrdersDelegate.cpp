/*
 * Paints each cell of the recent-orders table as a main line plus an optional smaller detail line
 * over a striped background, and reports sizes that match that drawing. It filters the table
 * viewport's events to track the row under the mouse, which it keeps in m_hoveredRow for paint()
 * to tint. rowHeight() and sizeHint() use the same fonts and padding as paint(), so fixed row
 * heights and fitted column widths agree with what is drawn.
 */
#include "pages/inicio/RecentOrdersDelegate.h"

#include "pages/inicio/RecentOrdersModel.h"
#include "ui/Theme.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QTableView>
#include <cmath>

RecentOrdersDelegate::RecentOrdersDelegate(Theme &theme, QTableView &table)
    : QStyledItemDelegate(&table)
    , m_theme(theme)
    , m_table(table)
{
    // Mouse tracking makes the viewport receive MouseMove without a pressed button, which hover
    // needs.
    m_table.setMouseTracking(true);
    m_table.viewport()->installEventFilter(this);
}

QFont RecentOrdersDelegate::detailFont() const
{
    QFont font = m_table.font();
    // The detail line stays at 12 px whatever the table's font size is.
    font.setPixelSize(12);
    return font;
}

int RecentOrdersDelegate::rowHeight() const
{
    // For example, a 17 px main line and a 15 px detail line give 17 + 15 + 2 × 8 = 48 px.
    return QFontMetrics(m_table.font()).height() + QFontMetrics(detailFont()).height() + 2 * cellPadding;
}

QSize RecentOrdersDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Only the part before the newline is the main line, and the detail is measured in its own
    // smaller font from DetailRole.
    const QString main = index.data().toString().section(QLatin1Char('\n'), 0, 0);
    const QString detail = index.data(RecentOrdersModel::DetailRole).toString();
    // Texts are laid out, and elided, at fractions of a pixel: a width rounded
    // down would cut the last letter of a text that fits on paper.
    const qreal width = std::max(QFontMetricsF(option.font).horizontalAdvance(main),
                                 QFontMetricsF(detailFont()).horizontalAdvance(detail));
    return {int(std::ceil(width)) + 2 * cellPadding, rowHeight()};
}

void RecentOrdersDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    const QRect cell = option.rect;
    QColor stripe = m_theme.color(QStringLiteral("muted"));
    stripe.setAlphaF(0.5f);
    // Odd rows get the half-transparent muted stripe, and even rows the card colour.
    painter->fillRect(cell, index.row() % 2 == 1 ? stripe : m_theme.color(QStringLiteral("card")));
    if (index.row() == m_hoveredRow) {
        QColor hover = m_theme.color(QStringLiteral("accent"));
        hover.setAlphaF(0.6f);
        painter->fillRect(cell, hover);
    }

    const QRect content = cell.adjusted(cellPadding, cellPadding, -cellPadding, -cellPadding);
    const QString main = index.data().toString().section(QLatin1Char('\n'), 0, 0);
    const QString detail = index.data(RecentOrdersModel::DetailRole).toString();
    const QString tone = index.data(RecentOrdersModel::ToneRole).toString();
    QFont mainFont = option.font;
    QColor mainColor = m_theme.color(QStringLiteral("card-foreground"));
    if (index.column() == RecentOrdersModel::Rol) {
        mainFont.setFamily(QStringLiteral("monospace"));
        mainColor = m_theme.color(QStringLiteral("primary"));
    } else if (index.column() == RecentOrdersModel::Status && !tone.isEmpty()) {
        mainColor = QColor(tone);
    }
    painter->save();
    const int mainHeight = QFontMetrics(mainFont).height();
    // A single line stands in the middle of the row, a pair fills it.
    const QRect mainArea = detail.isEmpty() ? content : QRect(content.topLeft(), QSize(content.width(), mainHeight));
    painter->setFont(mainFont);
    painter->setPen(mainColor);
    painter->drawText(mainArea, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(mainFont).elidedText(main, Qt::ElideRight, mainArea.width()));
    if (!detail.isEmpty()) {
        const QFont small = detailFont();
        painter->setFont(small);
        // Only the value column's detail takes the tone colour; every other detail is muted.
        painter->setPen(!tone.isEmpty() && index.column() == RecentOrdersModel::Valor
                            ? QColor(tone)
                            : m_theme.color(QStringLiteral("muted-foreground")));
        // The detail fills whatever height is left below the main line, vertically centred there.
        const QRect detailArea(content.left(), content.top() + mainHeight, content.width(),
                               content.height() - mainHeight);
        painter->drawText(detailArea, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(small).elidedText(detail, Qt::ElideRight, detailArea.width()));
    }
    painter->restore();
}

bool RecentOrdersDelegate::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Leave) {
        // Leave clears the hover to -1, and rowAt() also returns -1 below the last row, so no row
        // is tinted there.
        const int row = event->type() == QEvent::Leave
                            ? -1
                            : m_table.rowAt(static_cast<QMouseEvent *>(event)->position().toPoint().y());
        // Repaints only when the hovered row actually changes. The whole viewport is updated so
        // the previous row loses its tint too.
        if (row != m_hoveredRow) {
            m_hoveredRow = row;
            m_table.viewport()->update();
        }
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}
