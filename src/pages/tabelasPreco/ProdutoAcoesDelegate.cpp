/*
 * Paints two action icons over the standard cell while the pointer is over the row, and turns
 * mouse releases on them into triggered signals. actionRect is the one geometry that both painting
 * and hit-testing use, so the drawn icon and its clickable area always coincide. The row set by
 * setEditingRow is drawn faded, and its clicks fall through to the base delegate.
 */
#include "pages/tabelasPreco/ProdutoAcoesDelegate.h"

#include "ui/SvgIcons.h"
#include "ui/Theme.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int kIcon = 16;
constexpr int kButton = 28;
} // namespace

ProdutoAcoesDelegate::ProdutoAcoesDelegate(Theme &theme, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_theme(theme)
{
}

QRect ProdutoAcoesDelegate::actionRect(const QRect &cell, Action action)
{
    // For example, with the cell's left edge at 100, EditPrice sits at x = 108 and Remove at 108 +
    // 32 = 140. Each is a 28 px square centred vertically in the cell.
    const int left = cell.left() + 8 + static_cast<int>(action) * (kButton + 4);
    return {left, cell.center().y() - kButton / 2, kButton, kButton};
}

void ProdutoAcoesDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    // Shown while the pointer is over the row.
    if (!(option.state & QStyle::State_MouseOver))
        return;
    const bool off = index.row() == m_editingRow;
    painter->save();
    painter->setOpacity(off ? 0.4 : 1.0);
    const QList<std::pair<Action, QString>> actions{{EditPrice, QStringLiteral("pencil")},
                                                    {Remove, QStringLiteral("trash-2")}};
    for (const auto &[action, icon] : actions) {
        const QRect where = actionRect(option.rect, action);
        const QColor color = m_theme.color(action == Remove ? QStringLiteral("destructive")
                                                            : QStringLiteral("muted-foreground"));
        // The 16 px icon is offset by 8 px each way from the button's centre, which centres it in
        // the 28 px square.
        painter->drawPixmap(where.center() - QPoint(kIcon / 2, kIcon / 2), SvgIcons::pixmap(icon, color, kIcon));
    }
    painter->restore();
}

QSize ProdutoAcoesDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The minimum is 76 × 36. The second button ends 8 + 32 + 28 = 68 px from the cell's left
    // edge, so both buttons fit.
    return QStyledItemDelegate::sizeHint(option, index).expandedTo(QSize(2 * kButton + 20, kButton + 8));
}

bool ProdutoAcoesDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                       const QModelIndex &index)
{
    // Only releases are claimed, and never for the row being edited. Presses and every other event
    // go to the base delegate.
    if (event->type() != QEvent::MouseButtonRelease || index.row() == m_editingRow)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
    for (const Action action : {EditPrice, Remove}) {
        if (actionRect(option.rect, action).contains(at)) {
            Q_EMIT triggered(action, index);
            // Returning true marks the event as handled, so the view does not process the click as
            // well.
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
