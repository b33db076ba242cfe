/*
 * Paints and sizes each cell of a DataGrid from the grid's focused and hovered rows, its actions
 * and action colours, and the model's ActionsRole, RecordRole and TagRole. paint fills the
 * background tints first, then draws the action icons, a status pill or a text. The text is cut
 * only when it is wider than its content area. sizeHint reports the uncut width, so a column at
 * its hinted width never elides. helpEvent reuses actionRect and contentRect, so tooltips land on
 * the same icon boxes and text areas that paint uses.
 */
#include "components/DataGridDelegate.h"

#include "components/DataGrid.h"
#include "components/DataGridModel.h"
#include "components/StatusTag.h"
#include "ui/SvgIcons.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

DataGridDelegate::DataGridDelegate(DataGrid &grid)
    : QStyledItemDelegate(&grid)
    , m_grid(grid)
{
}

// Boxes are packed from the right padding leftwards. For a cell at x 0 with width 200 and 3
// actions: right = 199 - 8 + 1 = 192, and action 0 starts at 192 - 84 - 8 = 100, action 1 at 132,
// action 2 at 164, ending at 192. In a 36-pixel row the top is (36 - 28) / 2 = 4.
QRect DataGridDelegate::actionRect(const QRect &cell, int actionCount, int action)
{
    // Right-aligned, in their order.
    const int right = cell.right() - cellPadding + 1;
    // The + 1 is needed because QRect::right() is left + width - 1.
    const int left =
        right - actionCount * actionSize - (actionCount - 1) * actionGap + action * (actionSize + actionGap);
    return {left, cell.top() + (cell.height() - actionSize) / 2, actionSize, actionSize};
}

void DataGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    const int row = index.row();
    const bool focused = row == m_grid.focusedIndex();
    const bool hovered = row == m_grid.hoveredRow();
    const QRect cell = option.rect;

    // Each fill goes over the previous one, so a hovered and focused odd row gets stripe, hover
    // and focus in that order.
    painter->fillRect(cell, row % 2 == 1 ? m_colors.stripe : m_colors.card);
    if (hovered)
        painter->fillRect(cell, m_colors.hover);
    if (focused) {
        painter->fillRect(cell, m_colors.focus);
        // The 4-pixel bar is drawn only in column 0, which is why contentRect and sizeHint add 4
        // pixels there.
        if (index.column() == 0)
            painter->fillRect(QRect(cell.left(), cell.top(), 4, cell.height()), m_colors.bar);
    }

    if (index.data(DataGridModel::ActionsRole).toBool()) {
        // The action cell keeps only its background until the row is hovered or focused.
        if (!m_grid.actionsShown(row))
            return;
        const QJsonObject record = index.data(DataGridModel::RecordRole).toJsonObject();
        const QList<DataGridAction> &actions = m_grid.actions();
        for (int i = 0; i < actions.size(); ++i) {
            const DataGridAction &action = actions.at(i);
            // An action without a disabled function counts as enabled.
            const bool disabled = action.disabled && action.disabled(record);
            const QRect area = actionRect(cell, static_cast<int>(actions.size()), i);
            painter->save();
            painter->setOpacity(disabled ? 0.4 : 1.0);
            // For a 28-pixel box at x 100, center() is 113, so the 16-pixel icon spans 106 to 121
            // and leaves 6 pixels on each side.
            painter->drawPixmap(area.center() - QPoint(7, 7),
                                SvgIcons::pixmap(action.icon, m_grid.actionColor(action), 16));
            painter->restore();
        }
        return;
    }

    const QRect content = contentRect(cell, index);
    const QVariant tag = index.data(DataGridModel::TagRole);
    // A pill is left-aligned in the content area and centred vertically by its own height.
    if (tag.isValid()) {
        const auto spec = tag.value<StatusTagSpec>();
        const QSize size = StatusTag::pillSize(spec, option.font);
        StatusTag::paint(*painter,
                         QPoint(content.left(), content.top() + (content.height() - size.height()) / 2), spec,
                         option.font, m_colors.dark);
        return;
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return;
    painter->save();
    painter->setFont(option.font);
    painter->setPen(m_colors.text);
    // Cut only past the width sizeHint() asks for.
    const bool fits = option.fontMetrics.horizontalAdvance(text) <= content.width();
    painter->drawText(content, Qt::AlignLeft | Qt::AlignVCenter,
                      fits ? text : option.fontMetrics.elidedText(text, Qt::ElideRight, content.width()));
    painter->restore();
}

QRect DataGridDelegate::contentRect(const QRect &cell, const QModelIndex &index)
{
    // Both sides get 8 pixels, and column 0 gets 4 more for the focus bar.
    return cell.adjusted(cellPadding + (index.column() == 0 ? 4 : 0), 0, -cellPadding, 0);
}

QSize DataGridDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int padding = 2 * cellPadding + (index.column() == 0 ? 4 : 0);
    if (index.data(DataGridModel::ActionsRole).toBool()) {
        const int count = static_cast<int>(m_grid.actions().size());
        // count gaps are reserved where actionRect uses count - 1, so 3 actions ask 3 * 32 + 16 =
        // 112 pixels for a 108-pixel layout.
        return {count * (actionSize + actionGap) + 2 * cellPadding, rowHeight};
    }
    const QVariant tag = index.data(DataGridModel::TagRole);
    if (tag.isValid())
        return {padding + StatusTag::pillSize(tag.value<StatusTagSpec>(), option.font).width(), rowHeight};
    const QString text = index.data(Qt::DisplayRole).toString();
    // An empty text asks only for its padding.
    return {padding + (text.isEmpty() ? 0 : option.fontMetrics.horizontalAdvance(text)), rowHeight};
}

bool DataGridDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                 const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // Action tooltips appear only while the icons are drawn. Returning true stops the base class
    // from showing the cell's own tooltip.
    if (event && index.data(DataGridModel::ActionsRole).toBool() && m_grid.actionsShown(index.row())) {
        const QList<DataGridAction> &actions = m_grid.actions();
        for (int i = 0; i < actions.size(); ++i) {
            if (actionRect(option.rect, static_cast<int>(actions.size()), i).contains(event->pos())) {
                QToolTip::showText(event->globalPos(), actions.at(i).tooltip, view);
                return true;
            }
        }
    }
    // Pills are excluded. A text gets its whole value as tooltip only when paint would have cut
    // it.
    if (event && event->type() == QEvent::ToolTip && !index.data(DataGridModel::TagRole).isValid()) {
        const QString text = index.data(Qt::DisplayRole).toString();
        if (!text.isEmpty() && option.fontMetrics.horizontalAdvance(text) > contentRect(option.rect, index).width()) {
            QToolTip::showText(event->globalPos(), text, view);
            return true;
        }
    }
    // Anything not handled above goes to the base class, which reads the model's ToolTipRole.
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
