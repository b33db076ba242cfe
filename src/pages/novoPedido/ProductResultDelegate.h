#pragma once

#include <QStyledItemDelegate>

class Theme;

// A row of the product search: "#" and the code, the description and the
// price at the right, with the product's own price struck through under it
// when the table prices it otherwise; the highlighted row says "Enter".
class ProductResultDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int rowHeight = 40;

    explicit ProductResultDelegate(Theme &theme, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    Theme &m_theme;
};
