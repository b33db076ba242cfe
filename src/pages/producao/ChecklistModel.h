#pragma once

#include <QAbstractListModel>

class ConferenciaChecklist;

// One of the conference's lists (pieces to check, pieces checked, pieces
// still in production) over the checklist. A check moves one row from the
// first list to the second; nothing else is drawn again.
class ChecklistModel final : public QAbstractListModel
{
    Q_OBJECT

public:
    enum class Grupo { Pendentes, Conferidos, EmProducao };
    enum Role {
        ItemRole = Qt::UserRole + 1, // the item number in two digits
        CorRole,
        SkuRole,
        EtapaRole,
        DestaqueRole, // the entry just checked
    };

    ChecklistModel(ConferenciaChecklist &checklist, Grupo grupo, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Highlights the entry (-1: none).
    void setDestaque(int indice);

private:
    bool pertence(int indice) const;
    void recarregar();
    void aoConferir(int indice);

    ConferenciaChecklist &m_checklist;
    Grupo m_grupo;
    QList<int> m_indices; // entries of the checklist, in its order
    int m_destaque = -1;
};
