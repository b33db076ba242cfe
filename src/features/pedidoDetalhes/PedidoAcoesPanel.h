#pragma once

#include <QWidget>

class CustomSelect;
class PedidoDetailsForm;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class StatusTag;
class Theme;

// The change form of the order details: new status with its note and the
// cancellation warning, new payment situation with the amount paid, new
// delivery form with its address. Bound to the form; shows what it holds.
class PedidoAcoesPanel final : public QWidget
{
    Q_OBJECT

public:
    PedidoAcoesPanel(PedidoDetailsForm &form, Theme &theme, QWidget *parent = nullptr);

    // The customer's addresses, offered once the order is read.
    void populateAddresses();
    void refresh();

private:
    QWidget *buildStatusCard();
    QWidget *buildPaymentCard();
    QWidget *buildDeliveryCard();

    PedidoDetailsForm &m_form;
    Theme &m_theme;

    StatusTag *m_statusCurrent = nullptr;
    CustomSelect *m_novoStatus = nullptr;
    QLabel *m_noTransitions = nullptr;
    QLabel *m_statusNoteLabel = nullptr;
    QPlainTextEdit *m_statusNote = nullptr;
    QLabel *m_statusNoteError = nullptr;
    QLabel *m_statusError = nullptr;
    QWidget *m_confirmBox = nullptr;
    StatusTag *m_paymentCurrent = nullptr;
    CustomSelect *m_novaSituacao = nullptr;
    QWidget *m_amountArea = nullptr;
    QLineEdit *m_valorPago = nullptr;
    QLabel *m_totals = nullptr;
    QWidget *m_comprovanteArea = nullptr;
    QLineEdit *m_comprovante = nullptr;
    QLabel *m_valorError = nullptr;
    QLabel *m_paymentError = nullptr;
    StatusTag *m_deliveryCurrent = nullptr;
    QLabel *m_novaFormaLabel = nullptr;
    CustomSelect *m_novaForma = nullptr;
    QLabel *m_noDeliveryChange = nullptr;
    QLabel *m_noAddressHint = nullptr;
    QWidget *m_addressArea = nullptr;
    CustomSelect *m_enderecoSelect = nullptr;
    QLabel *m_enderecoError = nullptr;
    QPlainTextEdit *m_entregaNote = nullptr;
    QLabel *m_deliveryError = nullptr;
};
