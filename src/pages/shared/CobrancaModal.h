#pragma once

#include "pages/shared/CobrancaFlow.h"

#include <QDialog>
#include <QList>
#include <functional>

class CustomSelect;
class PhotoWithPlaceholder;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class Spinner;
class StatusTag;
class Theme;

// "Realizar Cobrança": charges one order by card, PIX with its QR code, cash
// or stored credit. The widgets only show and forward; CobrancaFlow decides.
// It sits above whatever dialog is open, and a payment accepted after it was
// put away is still reported.
class CobrancaModal final : public QDialog
{
    Q_OBJECT

public:
    struct Options
    {
        CobrancaFlow::Order order;
        // When given, the result of an approved payment offers "Imprimir Recibo".
        std::function<void()> onPrintRecibo;
        CobrancaFlow::Clock clock;
    };

    CobrancaModal(CobrancaFlow::Services services, Theme &theme, Options options, QWidget *parent = nullptr);

    CobrancaFlow &flow() { return *m_flow; }
    // Where the dialog goes: above an open dialog, else over the given widget.
    static QWidget *hostFor(QWidget *widget);

Q_SIGNALS:
    void pagamentoAprovado(const PagamentoStatus &status);

public Q_SLOTS:
    // Closing ends the wait; a request under way finishes out of sight.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *buildSelecao();
    QWidget *buildQrCode();
    QWidget *buildManual();
    QWidget *buildResultado();
    QPushButton *methodButton(FormaPagamento method, const QString &label, const QString &icon,
                              const QString &key, const QString &hue);
    QLabel *errorBox(QWidget *parent);
    void refresh();
    void refreshSelecao();
    void refreshManual();
    void refreshResultado();
    void copyPixCode();

    Theme &m_theme;
    CobrancaFlow *m_flow;
    std::function<void()> m_onPrintRecibo;
    bool m_putAway = false;

    QToolButton *m_back = nullptr;
    QToolButton *m_close = nullptr;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_selecao = nullptr;
    QWidget *m_qrcode = nullptr;
    QWidget *m_manual = nullptr;
    QWidget *m_resultado = nullptr;

    QLineEdit *m_amount = nullptr;
    QLabel *m_pendingLine = nullptr;
    QPushButton *m_saldo = nullptr;
    QWidget *m_saldoLoading = nullptr;
    QList<std::pair<FormaPagamento, QPushButton *>> m_methods;
    QLabel *m_selecaoError = nullptr;
    QPushButton *m_continue = nullptr;
    Spinner *m_continueBusy = nullptr;

    PhotoWithPlaceholder *m_qrImage = nullptr;
    QLabel *m_qrAmount = nullptr;
    QPushButton *m_copy = nullptr;

    QLabel *m_manualIcon = nullptr;
    QLabel *m_manualAmount = nullptr;
    QLabel *m_change = nullptr;
    QLabel *m_instruction = nullptr;
    QWidget *m_cardBox = nullptr;
    QPushButton *m_debito = nullptr;
    QPushButton *m_credito = nullptr;
    QWidget *m_installmentsRow = nullptr;
    CustomSelect *m_installments = nullptr;
    CustomSelect *m_brand = nullptr;
    QLineEdit *m_note = nullptr;
    QLabel *m_manualError = nullptr;
    QPushButton *m_confirm = nullptr;
    Spinner *m_confirmBusy = nullptr;

    QLabel *m_resultIcon = nullptr;
    QLabel *m_resultHeading = nullptr;
    StatusTag *m_resultBadge = nullptr;
    QLabel *m_resultTable = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_finish = nullptr;
};
