/*
 * Presents a list of order JSON objects as a table with the columns Rol, Cliente, Valor, Status
 * and Data, plus extra roles for a cell's detail line and its colour. setOrders() reconciles the
 * new list with the current rows so views keep their rows. It removes surplus rows, overwrites the
 * overlapping ones and announces them with dataChanged, then appends the extra ones. data()
 * computes every value from the JSON on each call.
 */
#include "pages/inicio/RecentOrdersModel.h"

#include "services/Pedido.h"
#include "services/PedidoCodes.h"

RecentOrdersModel::RecentOrdersModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void RecentOrdersModel::setOrders(const QList<QJsonObject> &orders)
{
    // For example, 5 current rows and 3 new orders remove rows 3 and 4, then overwrite rows 0 to
    // 2; 2 current rows and 4 new orders overwrite rows 0 and 1, then insert rows 2 and 3.
    const qsizetype kept = qMin(orders.size(), m_orders.size());
    if (orders.size() < m_orders.size()) {
        beginRemoveRows({}, int(orders.size()), int(m_orders.size() - 1));
        m_orders.resize(orders.size());
        endRemoveRows();
    }
    for (qsizetype i = 0; i < kept; ++i)
        m_orders[i] = orders[i];
    if (kept > 0)
        Q_EMIT dataChanged(index(0, 0), index(int(kept - 1), ColumnCount - 1));
    if (orders.size() > kept) {
        beginInsertRows({}, int(kept), int(orders.size() - 1));
        m_orders.append(orders.mid(kept));
        endInsertRows();
    }
}

int RecentOrdersModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_orders.size());
}

int RecentOrdersModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RecentOrdersModel::data(const QModelIndex &index, int role) const
{
    // Rejects invalid indices and any index with a parent, since the model is a flat table.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QJsonObject &order = m_orders.at(index.row());
    const auto text = [&order](const char *key) { return order.value(QLatin1String(key)).toString(); };
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case Rol:
            // A missing or non-numeric rol shows as #0, because toInt() falls back to zero.
            return QStringLiteral("#%1").arg(order.value(QLatin1String("rol")).toInt());
        case Cliente:
        case Valor: {
            // The detail goes on a second line.
            const QString main = index.column() == Cliente ? text("nomeCliente") : pedidoTotal(order).toString();
            // The display text carries the detail after a newline; the delegate draws only the
            // part before it as the main line.
            const QString detail = data(index, DetailRole).toString();
            return detail.isEmpty() ? main : main + QLatin1Char('\n') + detail;
        }
        case Status:
            return PedidoCodes::situacaoPedido(text("flgSituacaoPedido"), text("desFlgSituacaoPedido"));
        case Data: {
            const QDateTime issued = serverDateTime(text("dtaEmissao"));
            // A date that does not parse shows as an empty cell, not as an invalid-date text.
            return issued.isValid() ? issued.toString(QStringLiteral("dd/MM")) : QString();
        }
        }
        return {};
    case DetailRole:
        if (index.column() == Cliente) {
            const QDateTime prazo = serverDateTime(text("dtaPrazo"));
            return prazo.isValid() ? tr("Prazo: %1").arg(prazo.toString(QStringLiteral("dd/MM"))) : QString();
        }
        if (index.column() == Valor)
            return PedidoCodes::situacaoPagamento(text("flgSituacaoPagamento"), text("desFlgSituacaoPagamento"));
        return {};
    case ToneRole:
        // amber, green, orange, red or grey (empty).
        if (index.column() == Valor) {
            const QString code = text("flgSituacaoPagamento");
            // Codes are matched exactly; any other value, an absent field included, gets the grey.
            return code == u"P" ? QStringLiteral("#d97706")
                   : code == u"C" ? QStringLiteral("#16a34a")
                   : code == u"I" ? QStringLiteral("#ea580c")
                                  : QStringLiteral("#6b7280");
        }
        if (index.column() == Status) {
            const QString code = text("flgSituacaoPedido");
            return code == u"E" ? QStringLiteral("#d97706")
                   : code == u"S" ? QStringLiteral("#16a34a")
                   : code == u"C" ? QStringLiteral("#dc2626")
                                  : QStringLiteral("#6b7280");
        }
        return {};
    }
    return {};
}

QVariant RecentOrdersModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display headers are given; vertical and other roles return an empty value.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Rol:
        return tr("ROL");
    case Cliente:
        return tr("Cliente");
    case Valor:
        return tr("Valor");
    case Status:
        return tr("Status");
    case Data:
        return tr("Data");
    }
    return {};
}
