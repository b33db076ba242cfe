#pragma once

#include <QStyledItemDelegate>

class Theme;

// One row of the conference's lists: the item number, the name (with its
// colour), and the SKU at the right for a piece to check, a struck-through
// name and a green tick for a checked one (green while just checked), or the
// current stage for a piece still in production.
class ChecklistDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    enum class Estilo { Pendente, Conferido, EmProducao };

    ChecklistDelegate(Theme &theme, Estilo estilo, QObject *parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    Theme &m_theme;
    Estilo m_estilo;
};
