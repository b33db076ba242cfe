#pragma once

#include <QAbstractTableModel>
#include <QJsonObject>
#include <QList>

// The dashboard's latest orders: ROL, customer (with the deadline under it),
// value (with the payment situation under it), status and issue date. The
// tone role gives the colour of the value and status texts.
class RecentOrdersModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Rol, Cliente, Valor, Status, Data, ColumnCount };
    enum Role { DetailRole = Qt::UserRole + 1, ToneRole };

    explicit RecentOrdersModel(QObject *parent = nullptr);

    // Replaces the rows in place: rows that stay are changed, not rebuilt.
    void setOrders(const QList<QJsonObject> &orders);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<QJsonObject> m_orders;
};
