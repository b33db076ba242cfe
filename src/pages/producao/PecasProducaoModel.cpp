/*
 * Keeps the order's pieces sorted by item in m_pecas and exposes as rows only those that pass the
 * stage filter, through m_visiveis. Each row number is therefore an index into m_visiveis, and
 * peca() maps it to a piece. setPedido, clear and setFiltro rebuild the rows with a full model
 * reset and move the focus back to row 0. An advance begins in iniciarAvanco, which marks the
 * (rol, item) pair in m_avancos. It ends in concluirAvanco, which drops the mark, writes the new
 * stage on success, and then either repaints the row or removes it when the filter no longer takes
 * it. The focus is a row number kept within range by setFocado and clampFocus.
 */
#include "pages/producao/PecasProducaoModel.h"

#include "services/Etapas.h"

#include <QCoreApplication>

#include <algorithm>

QStringList PecasProducaoModel::filtros()
{
    // TODAS comes first, followed by the stage codes in Etapas' order. setFiltro rejects any
    // string not in this list.
    return QStringList{todas()} + Etapas::codes();
}

PecasProducaoModel::PecasProducaoModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int PecasProducaoModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_visiveis.size());
}

QVariant PecasProducaoModel::data(const QModelIndex &index, int role) const
{
    // Rejects invalid or out-of-range indexes before peca(), which indexes with at().
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const PedidoProduto &p = peca(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NomeRole:
        if (!p.desProduto.isEmpty())
            return p.desProduto;
        if (!p.nome.isEmpty())
            return p.nome;
        return QCoreApplication::translate("PecasProducaoModel", "Produto Indefinido");
    case EtapaRole:
        return Etapas::etapaDe(p);
    case TipoServicoRole:
        return p.flgTipoServico;
    case ItemRole:
        return p.item;
    case MarcaRole:
        return p.marca;
    case CorRole:
        return p.cor;
    case ProximaEtapaRole:
        return Etapas::getProximaEtapa(Etapas::tipoServicoDe(p), Etapas::etapaDe(p));
    case AvancandoRole:
        // Advances are keyed by the current order and the item number, so a pending answer for
        // another order never shows here.
        return m_avancos.contains({m_rol, p.item});
    case FocadoRole:
        return index.row() == m_focado;
    case Qt::AccessibleTextRole:
        // A screen reader names the card by its item, product and stage…
        return QCoreApplication::translate("PecasProducaoModel", "Item %1, %2: %3")
            .arg(p.item, 2, 10, QLatin1Char('0'))
            .arg(data(index, NomeRole).toString(), Etapas::getEtapaLabel(Etapas::etapaDe(p)));
    case Qt::AccessibleDescriptionRole: {
        // …and tells what Enter does to it.
        if (m_avancos.contains({m_rol, p.item}))
            return QCoreApplication::translate("PecasProducaoModel", "Enviando...");
        const QString proxima = Etapas::getProximaEtapa(Etapas::tipoServicoDe(p), Etapas::etapaDe(p));
        return proxima.isEmpty() ? QCoreApplication::translate("PecasProducaoModel", "Concluído!")
                                 : QCoreApplication::translate("PecasProducaoModel", "Enter avança para %1")
                                       .arg(Etapas::getEtapaLabel(proxima));
    }
    default:
        return {};
    }
}

void PecasProducaoModel::setPedido(const Pedido &pedido)
{
    m_rol = pedido.rol;
    m_pecas = pedido.lstProdutos;
    // The reader numbers a piece without an item by its place in the order.
    std::stable_sort(m_pecas.begin(), m_pecas.end(),
                     [](const PedidoProduto &a, const PedidoProduto &b) { return a.item < b.item; });
    m_focado = 0;
    // Neither the filter nor the pending advances are touched, so a re-read order keeps its
    // spinners.
    refilter();
    Q_EMIT focadoChanged(m_focado);
    Q_EMIT contagensChanged();
}

void PecasProducaoModel::clear()
{
    m_rol = 0;
    m_pecas.clear();
    m_filtro = todas();
    m_focado = 0;
    refilter();
    Q_EMIT focadoChanged(m_focado);
    Q_EMIT contagensChanged();
}

bool PecasProducaoModel::passa(const PedidoProduto &p) const
{
    return m_filtro == todas() || Etapas::etapaDe(p) == m_filtro;
}

void PecasProducaoModel::refilter()
{
    // A full reset makes the views drop and re-read every row, which suits a rebuilt index list.
    beginResetModel();
    m_visiveis.clear();
    for (int i = 0; i < m_pecas.size(); ++i) {
        if (passa(m_pecas.at(i)))
            m_visiveis.append(i);
    }
    endResetModel();
}

void PecasProducaoModel::setFiltro(const QString &filtro)
{
    // An unknown key is ignored. The same key set again still resets the focus and the rows.
    if (!filtros().contains(filtro))
        return;
    m_filtro = filtro;
    m_focado = 0;
    refilter();
    Q_EMIT focadoChanged(m_focado);
    Q_EMIT contagensChanged();
}

int PecasProducaoModel::contagem(const QString &filtro) const
{
    if (filtro == todas())
        return totalPecas();
    // Counts over every piece rather than over the visible rows, so each stage button's count does
    // not depend on the current filter.
    return static_cast<int>(std::count_if(m_pecas.begin(), m_pecas.end(), [&filtro](const PedidoProduto &p) {
        return Etapas::etapaDe(p) == filtro;
    }));
}

void PecasProducaoModel::setFocado(int row)
{
    const int last = rowCount() - 1;
    // Clamps into the rows: with 5 rows, 7 becomes 4 and -2 becomes 0. With no rows, last is -1
    // and the focus stays at 0.
    const int next = std::clamp(row, 0, std::max(last, 0));
    if (next == m_focado)
        return;
    const int previous = m_focado;
    m_focado = next;
    // The previous row is repainted only if it still exists, and the new one only when there are
    // rows.
    if (previous <= last)
        Q_EMIT dataChanged(index(previous), index(previous), {FocadoRole});
    if (last >= 0)
        Q_EMIT dataChanged(index(next), index(next), {FocadoRole});
    Q_EMIT focadoChanged(m_focado);
}

void PecasProducaoModel::clampFocus()
{
    const int last = rowCount() - 1;
    // Only a focus past the last row moves. With no rows it becomes 0 and no row is repainted.
    if (m_focado > last) {
        m_focado = std::max(last, 0);
        if (last >= 0)
            Q_EMIT dataChanged(index(m_focado), index(m_focado), {FocadoRole});
        Q_EMIT focadoChanged(m_focado);
    }
}

int PecasProducaoModel::rowOf(int item) const
{
    // Searches visible rows only. It returns -1 when the piece is filtered out or not in the
    // order.
    for (int row = 0; row < m_visiveis.size(); ++row) {
        if (peca(row).item == item)
            return row;
    }
    return -1;
}

PecasProducaoModel::Avanco PecasProducaoModel::iniciarAvanco(int row)
{
    Avanco avanco;
    // An out-of-range row reports EmAndamento with rol and item left at 0, instead of Enviar.
    if (row < 0 || row >= rowCount()) {
        avanco.resultado = Avanco::Resultado::EmAndamento;
        return avanco;
    }
    const PedidoProduto &p = peca(row);
    const QString servico = Etapas::tipoServicoDe(p);
    const QString etapa = Etapas::etapaDe(p);
    avanco.rol = m_rol;
    avanco.item = p.item;
    avanco.proximaEtapa = Etapas::getProximaEtapa(servico, etapa);
    if (avanco.proximaEtapa.isEmpty()) {
        avanco.resultado = Avanco::Resultado::FimDoFluxo;
        avanco.mensagem = QCoreApplication::translate("PecasProducaoModel",
                                                      "O item já alcançou o fim do fluxo ou a transição é "
                                                      "inválida (Serviço: %1, Etapa: %2).")
                              .arg(servico, etapa);
        return avanco;
    }
    // A second request for a piece already advancing reports EmAndamento and records nothing new.
    if (m_avancos.contains({m_rol, p.item})) {
        avanco.resultado = Avanco::Resultado::EmAndamento;
        return avanco;
    }
    // Records the stage asked for, so concluirAvanco can apply it, and repaints the card to show
    // its spinner.
    m_avancos.insert({m_rol, p.item}, avanco.proximaEtapa);
    Q_EMIT dataChanged(index(row), index(row), {AvancandoRole});
    Q_EMIT avancandoChanged();
    // With every piece shown the operator goes straight on to the next one;
    // with a stage filter the next piece takes the advanced one's place.
    if (m_filtro == todas())
        setFocado(row + 1);
    return avanco;
}

void PecasProducaoModel::concluirAvanco(int rol, int item, bool sucesso)
{
    // The mark is dropped even when the answer belongs to an order no longer shown, so that piece
    // may be advanced again later.
    const QString proxima = m_avancos.take({rol, item});
    Q_EMIT avancandoChanged();
    if (rol != m_rol)
        return;
    const int row = rowOf(item);
    if (sucesso) {
        // Every piece carrying this item number takes the new stage, and the counts per stage
        // change.
        for (PedidoProduto &p : m_pecas) {
            if (p.item == item)
                p.flgEtapa = proxima;
        }
        Q_EMIT contagensChanged();
    }
    if (row < 0)
        return;
    // A piece that still passes the filter is repainted in place for all roles: stage, next stage
    // and spinner.
    if (passa(peca(row))) {
        Q_EMIT dataChanged(index(row), index(row));
        return;
    }
    // Only that row leaves, and the other cards keep their place.
    beginRemoveRows({}, row, row);
    m_visiveis.removeAt(row);
    endRemoveRows();
    clampFocus();
    // Another piece now stands under the focus.
    if (m_focado < rowCount())
        Q_EMIT dataChanged(index(m_focado), index(m_focado), {FocadoRole});
}
