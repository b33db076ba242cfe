/*
 * Lists the checklist entries that belong to this model's group, as checklist indices, and serves
 * them through roles. redefinido rebuilds the whole list. conferido inserts or removes only that
 * entry. setDestaque repaints only the rows whose highlight changed.
 */
#include "pages/producao/ChecklistModel.h"

#include "pages/producao/ConferenciaChecklist.h"

#include <algorithm>

ChecklistModel::ChecklistModel(ConferenciaChecklist &checklist, Grupo grupo, QObject *parent)
    : QAbstractListModel(parent)
    , m_checklist(checklist)
    , m_grupo(grupo)
{
    connect(&checklist, &ConferenciaChecklist::redefinido, this, &ChecklistModel::recarregar);
    connect(&checklist, &ConferenciaChecklist::conferido, this, &ChecklistModel::aoConferir);
    recarregar();
}

int ChecklistModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: any valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(m_indices.size());
}

QVariant ChecklistModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // Rows map to checklist entries through m_indices, so a row number and an entry index
    // generally differ.
    const int indice = m_indices.at(index.row());
    const ConferenciaItem &e = m_checklist.itens().at(indice);
    switch (role) {
    case Qt::DisplayRole:
        return e.nome;
    case ItemRole:
        // Item 7 gives "07"; numbers with three or more digits stay as they are.
        return QString::number(e.item).rightJustified(2, QLatin1Char('0'));
    case CorRole:
        return e.cor;
    case SkuRole:
        return e.sku;
    case EtapaRole:
        return e.etapa;
    case DestaqueRole:
        return indice == m_destaque;
    default:
        return {};
    }
}

bool ChecklistModel::pertence(int indice) const
{
    const ConferenciaItem &e = m_checklist.itens().at(indice);
    switch (m_grupo) {
    case Grupo::Pendentes:
        return e.pendente();
    case Grupo::Conferidos:
        return e.elegivel && e.conferido;
    case Grupo::EmProducao:
        return !e.elegivel;
    }
    return false;
}

void ChecklistModel::recarregar()
{
    beginResetModel();
    m_indices.clear();
    // A reset also drops the highlight.
    m_destaque = -1;
    for (int i = 0; i < m_checklist.itens().size(); ++i) {
        if (pertence(i))
            m_indices.append(i);
    }
    endResetModel();
}

void ChecklistModel::aoConferir(int indice)
{
    // m_indices stays ascending, because recarregar appends in order and inserts here use
    // lower_bound. One binary search therefore gives both a listed entry's row and a missing
    // entry's place. With {1,4,6} and indice 4, row is 1 and Pendentes removes it; with {2,7},
    // Conferidos inserts 4 at row 1.
    const auto at = std::lower_bound(m_indices.begin(), m_indices.end(), indice);
    const int row = static_cast<int>(at - m_indices.begin());
    const bool listed = at != m_indices.end() && *at == indice;
    if (listed && !pertence(indice)) {
        beginRemoveRows({}, row, row);
        m_indices.removeAt(row);
        endRemoveRows();
    } else if (!listed && pertence(indice)) {
        beginInsertRows({}, row, row);
        m_indices.insert(row, indice);
        endInsertRows();
    }
}

void ChecklistModel::setDestaque(int indice)
{
    // indexOf gives -1 for an entry not listed, including -1 itself, and those rows are skipped. A
    // highlight set before its entry is inserted still shows once aoConferir adds the row, since
    // data() compares against m_destaque.
    const auto rowOf = [this](int i) { return static_cast<int>(m_indices.indexOf(i)); };
    const int previous = rowOf(m_destaque);
    m_destaque = indice;
    const int next = rowOf(indice);
    for (int row : {previous, next}) {
        if (row >= 0)
            Q_EMIT dataChanged(this->index(row), this->index(row), {DestaqueRole});
    }
}
