#pragma once

#include <QWidget>

class PedidoDetailsForm;
class QLabel;
class QPushButton;
class Theme;

// The foot of the order details: the pending changes, the receipt and
// charging buttons, the save or the cancellation's confirmation, and close.
class PedidoDetailsFooter final : public QWidget
{
    Q_OBJECT

public:
    PedidoDetailsFooter(PedidoDetailsForm &form, Theme &theme, QWidget *parent = nullptr);

    void refresh(bool readOnly, bool onGeral, bool canCharge);

Q_SIGNALS:
    void receiptRequested();
    void chargeRequested();
    void closeRequested();

private:
    PedidoDetailsForm &m_form;
    QWidget *m_pending = nullptr;
    QLabel *m_chipStatus = nullptr;
    QLabel *m_chipEntrega = nullptr;
    QLabel *m_chipPagamento = nullptr;
    QLabel *m_pendingCount = nullptr;
    QPushButton *m_receipt = nullptr;
    QPushButton *m_charge = nullptr;
    QWidget *m_confirmFooter = nullptr;
    QPushButton *m_confirm = nullptr;
    QPushButton *m_save = nullptr;
    QLabel *m_saveCount = nullptr;
};
