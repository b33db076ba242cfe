#pragma once

#include <QWidget>

class PedidoAcoesPanel;
class PedidoDetailsForm;
class QLabel;
class StatusTag;
class Theme;

// The "Geral" tab: payment, delivery and total at a glance, the customer, the
// dates and the delivery address, and the change form below them.
class PedidoGeralTab final : public QWidget
{
    Q_OBJECT

public:
    PedidoGeralTab(PedidoDetailsForm &form, Theme &theme, QWidget *parent = nullptr);

    // What is shown once per order read.
    void populate();
    void refresh(bool readOnly);

private:
    PedidoDetailsForm &m_form;
    Theme &m_theme;
    StatusTag *m_paymentSummary = nullptr;
    StatusTag *m_deliverySummary = nullptr;
    QLabel *m_totalSummary = nullptr;
    QLabel *m_clienteInfo = nullptr;
    QLabel *m_datas = nullptr;
    QWidget *m_enderecoCard = nullptr;
    QLabel *m_endereco = nullptr;
    PedidoAcoesPanel *m_acoes = nullptr;
};
