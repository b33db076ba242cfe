/*
 * Keeps the whole queue of orders plus a list of indices into it for the rows that pass the
 * filter, and the view sees only those indices. setPedidos and setFiltro both end in refilter,
 * which resets the model and rebuilds the indices. remove goes through setPedidos, so any change
 * to the queue or to the filter rebuilds the visible rows. Days left are computed against the
 * clock each time they are read.
 */
#include "pages/producao/FilaPedidosModel.h"

#include <QCoreApplication>

FilaPedidosModel::FilaPedidosModel(PrazoPedido::Clock clock, QObject *parent)
    : QAbstractListModel(parent)
    , m_clock(clock ? std::move(clock) : PrazoPedido::Clock([] { return QDateTime::currentDateTime(); }))
{
}

int FilaPedidosModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_visiveis.size());
}

QVariant FilaPedidosModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // Rows go through m_visiveis, so row 0 is the first order that passed the filter, not the
    // first of the queue.
    const Pedido &pedido = m_pedidos.at(m_visiveis.at(index.row()));
    switch (role) {
    case Qt::DisplayRole:
        return titulo(pedido);
    case RolRole:
        return pedido.rol;
    case ClienteRole:
        return cliente(pedido);
    case PrazoRole:
        return PrazoPedido::data(pedido.dtaPrazo);
    case DiasRole: {
        const std::optional<int> dias = PrazoPedido::diasRestantes(pedido.dtaPrazo, m_clock());
        return dias ? QVariant(*dias) : QVariant();
    }
    case ObservacaoRole:
        return pedido.observacao;
    case SelecionadoRole:
        return pedido.rol == m_selecionado;
    default:
        return {};
    }
}

void FilaPedidosModel::setPedidos(QList<Pedido> pedidos)
{
    beginResetModel();
    m_pedidos = std::move(pedidos);
    m_visiveis.clear();
    endResetModel();
    // refilter runs its own reset, so the view sees two resets in a row: the first empties the
    // rows, the second fills them.
    refilter();
    Q_EMIT pedidosChanged();
}

void FilaPedidosModel::remove(int rol)
{
    QList<Pedido> rest = m_pedidos;
    rest.removeIf([rol](const Pedido &pedido) { return pedido.rol == rol; });
    // A removed order that was selected leaves no selection behind, since 0 means none.
    if (m_selecionado == rol)
        m_selecionado = 0;
    setPedidos(rest);
}

const Pedido *FilaPedidosModel::find(int rol) const
{
    for (const Pedido &pedido : m_pedidos) {
        if (pedido.rol == rol)
            return &pedido;
    }
    return nullptr;
}

void FilaPedidosModel::setFiltro(const QString &filtro)
{
    if (filtro == m_filtro)
        return;
    m_filtro = filtro;
    refilter();
}

void FilaPedidosModel::setSelecionado(int rol)
{
    m_selecionado = rol;
    // Each row is signalled, because the old selected row is not kept. With no visible rows
    // nothing is emitted, since rowCount() - 1 would be -1.
    if (!m_visiveis.isEmpty())
        Q_EMIT dataChanged(index(0), index(rowCount() - 1), {SelecionadoRole});
}

void FilaPedidosModel::refilter()
{
    const QString texto = m_filtro.trimmed();
    beginResetModel();
    m_visiveis.clear();
    for (int i = 0; i < m_pedidos.size(); ++i) {
        const Pedido &pedido = m_pedidos.at(i);
        // The ROL matches as a substring of its digits. For example, the filter "12" keeps ROL 12,
        // 1203 and 512, and any customer whose name contains "12".
        if (texto.isEmpty() || QString::number(pedido.rol).contains(texto) ||
            pedido.nomeCliente.contains(texto, Qt::CaseInsensitive))
            m_visiveis.append(i);
    }
    endResetModel();
}

QString FilaPedidosModel::cliente(const Pedido &pedido)
{
    // The reader already falls back on the name inside cliente.
    return pedido.nomeCliente.isEmpty() ? QStringLiteral("—") : pedido.nomeCliente;
}

QString FilaPedidosModel::titulo(const Pedido &pedido)
{
    return QCoreApplication::translate("FilaPedidosModel", "ROL #%1 - %2").arg(pedido.rol).arg(cliente(pedido));
}
