#pragma once

#include <QStyledItemDelegate>

class Theme;

// The actions cell of a price table's product rows: "Editar preço" and
// "Remover produto da tabelação", drawn as two icons.
class ProdutoAcoesDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    enum Action
    {
        EditPrice,
        Remove
    };

    ProdutoAcoesDelegate(Theme &theme, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    // Where an action sits in a cell.
    static QRect actionRect(const QRect &cell, Action action);
    // The row being edited has its actions off.
    void setEditingRow(int row) { m_editingRow = row; }

Q_SIGNALS:
    void triggered(ProdutoAcoesDelegate::Action action, const QModelIndex &index);

private:
    Theme &m_theme;
    int m_editingRow = -1;
};
