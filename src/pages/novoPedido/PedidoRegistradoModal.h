#pragma once

#include "services/Pedido.h"

#include <QDialog>

class QLabel;
class QPushButton;
class Theme;

// "Pedido Registrado": the ROL the server gave the order, its summary and
// the next steps — charge the customer, print the labels, or a new order.
// An order kept while the server is away shows its provisional number
// instead: it can be charged in cash and its receipt printed; its labels wait
// for the ROL, and are offered here as soon as it comes.
class PedidoRegistradoModal final : public QDialog
{
    Q_OBJECT

public:
    PedidoRegistradoModal(const Pedido &pedido, Theme &theme, QWidget *parent = nullptr);

    const Pedido &pedido() const { return m_pedido; }
    // The order was charged: there is nothing left to charge from here.
    void markPaid();
    // The kept order was made: its ROL replaces the provisional number.
    void registeredAs(int rol);

Q_SIGNALS:
    void cobrarRequested(const Pedido &pedido);
    void etiquetasRequested(const Pedido &pedido);
    void reciboRequested(const Pedido &pedido);

private:
    Pedido m_pedido;
    QPushButton *m_cobrar = nullptr;
    QPushButton *m_etiquetas = nullptr;
    QLabel *m_rol = nullptr;
    QLabel *m_offline = nullptr;
};
