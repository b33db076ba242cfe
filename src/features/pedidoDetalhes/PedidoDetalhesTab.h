#pragma once

#include <QWidget>
#include <optional>

class QVBoxLayout;
struct Pedido;
struct PedidoEntrega;

// The "Detalhes" tab: the record's codes, times and last author.
class PedidoDetalhesTab final : public QWidget
{
    Q_OBJECT

public:
    explicit PedidoDetalhesTab(QWidget *parent = nullptr);

    void populate(const Pedido &pedido, const std::optional<PedidoEntrega> &entrega);

private:
    QVBoxLayout *m_layout = nullptr;
};
