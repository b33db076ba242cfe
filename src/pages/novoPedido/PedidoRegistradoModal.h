#pragma once

#include "services/Pedido.h"

#include <QDialog>

class Theme;

// "Pedido Registrado": the ROL the server gave the order, its summary and
// the next steps — charge the customer, print the labels, or a new order.
class PedidoRegistradoModal final : public QDialog
{
    Q_OBJECT

public:
    PedidoRegistradoModal(const Pedido &pedido, Theme &theme, QWidget *parent = nullptr);

    const Pedido &pedido() const { return m_pedido; }
    // The order was charged: there is nothing left to charge from here.
    void markPaid();

Q_SIGNALS:
    void cobrarRequested(const Pedido &pedido);
    void etiquetasRequested(const Pedido &pedido);

private:
    Pedido m_pedido;
    QWidget *m_cobrar = nullptr;
};
