#pragma once

#include <QColor>
#include <QStyledItemDelegate>

class DataGrid;

// Paints the grid's cells: alternating rows, the hover tint, the focused row
// with its accent tint and 4-pixel bar, pills, texts and the row actions
// (shown while the row is hovered or focused). A text too long for its cell
// ends in "…" and shows whole in its tooltip.
class DataGridDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    struct Colors
    {
        QColor card, stripe, hover, focus, bar, text, muted, icon;
        bool dark = false;
    };

    explicit DataGridDelegate(DataGrid &grid);

    void setColors(const Colors &colors) { m_colors = colors; }
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    // The row's height, and the width that shows the cell whole.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    static constexpr int rowHeight = 36;
    static constexpr int actionSize = 28;
    static constexpr int actionGap = 4;
    static constexpr int cellPadding = 8;
    // Where action n is drawn inside a cell.
    static QRect actionRect(const QRect &cell, int actionCount, int action);

private:
    static QRect contentRect(const QRect &cell, const QModelIndex &index);

    DataGrid &m_grid;
    Colors m_colors;
};
