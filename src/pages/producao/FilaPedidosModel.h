#pragma once

#include "pages/producao/PrazoPedido.h"
#include "services/Pedido.h"

#include <QAbstractListModel>

#include <algorithm>

// The orders waiting in the shop, as the production screens list them: the
// whole queue, the rows that pass the picker's filter (the ROL as digits, or
// the customer's name without regard to case) and the one selected.
class FilaPedidosModel final : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        RolRole = Qt::UserRole + 1,
        ClienteRole,     // the customer's name, "—" without one
        PrazoRole,       // the deadline as a date, empty without one
        DiasRole,        // the days left, invalid without a deadline
        ObservacaoRole,
        SelecionadoRole, // bool
    };

    explicit FilaPedidosModel(PrazoPedido::Clock clock = {}, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    void setPedidos(QList<Pedido> pedidos);
    const QList<Pedido> &pedidos() const { return m_pedidos; }
    // An order handed out leaves the queue without a new read.
    void remove(int rol);
    const Pedido *find(int rol) const;

    // The queue cards show the first orders; the rest are reached by the picker.
    static constexpr int cartoes = 15;
    QList<Pedido> primeiros() const { return m_pedidos.mid(0, cartoes); }
    int restantes() const { return std::max(0, static_cast<int>(m_pedidos.size()) - cartoes); }

    void setFiltro(const QString &filtro);
    const QString &filtro() const { return m_filtro; }
    void setSelecionado(int rol); // 0: none
    int selecionado() const { return m_selecionado; }

    QDateTime now() const { return m_clock(); }
    static QString cliente(const Pedido &pedido);
    // "ROL #{rol} - {customer}".
    static QString titulo(const Pedido &pedido);

Q_SIGNALS:
    void pedidosChanged();

private:
    void refilter();

    PrazoPedido::Clock m_clock;
    QList<Pedido> m_pedidos;
    QList<int> m_visiveis; // indices into m_pedidos
    QString m_filtro;
    int m_selecionado = 0;
};
