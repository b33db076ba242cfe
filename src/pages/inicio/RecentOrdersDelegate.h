#pragma once

#include <QStyledItemDelegate>

class QTableView;
class Theme;

// Draws the dashboard's latest orders as the lists' grid draws its rows:
// alternating stripes, the hover tint, the grid's cell padding, and a second
// line under the customer and the value (the deadline, the payment
// situation in its colour) in a smaller face.
class RecentOrdersDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    RecentOrdersDelegate(Theme &theme, QTableView &table);

    // Tall enough for a value and its second line, with the grid's padding.
    int rowHeight() const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static constexpr int cellPadding = 8;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QFont detailFont() const;

    Theme &m_theme;
    QTableView &m_table;
    int m_hoveredRow = -1;
};
