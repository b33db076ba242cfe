/*
 * Declares the full-order dialog. It holds a PedidoDetailsForm by value and exposes it through
 * form(), and load() forwards straight to that form. The Services bundle carries references to the
 * services and the auth store. The private build* methods each return one section of the dialog's
 * widget tree, and the populate* and refresh* methods fill those widgets. m_populated and
 * m_builtTabs are the state those fill steps share. Results leave only through the notify,
 * statusUpdated and cobrancaRequested signals.
 */
#pragma once

#include "pages/shared/PedidoDetailsForm.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QSet>

// Forward declarations are enough because this header names these types only through pointers and
// references.
class AuthStore;
class CobrancaModal;
class CustomSelect;
class EmpresaConfigService;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;
class QWidget;
class StatusTag;
class Theme;

// One order in full, over the screen that opened it: its summary, items,
// timeline with the history of each change type and record details; with
// full rights also the changes of status, payment situation and delivery form,
// the service receipt and charging. Messages reach the opener through notify.
class PedidoDetailsDialog final : public QDialog
{
    Q_OBJECT

public:
    // The struct holds only references, so copying it into m_services shares the same service
    // objects. Each of them must outlive the dialog, or its members dangle.
    struct Services
    {
        PedidoService &pedidos;
        PagamentoService &pagamentos;
        ClienteService &clientes;
        EmpresaConfigService &empresaConfig;
        const AuthStore &auth;
    };

    PedidoDetailsDialog(Services services, Theme &theme, int rol, bool readOnly, QWidget *parent = nullptr);
    ~PedidoDetailsDialog() override;

    // The form lives inside the dialog, so this reference is valid only as long as the dialog
    // exists.
    PedidoDetailsForm &form() { return m_form; }
    // Reads the order; the dialog shows its progress meanwhile.
    void load() { m_form.load(); }
    bool isReadOnly() const { return m_readOnly; }
    // The service receipt of the loaded order.
    void openReceipt();
    // The charging dialog for the loaded order.
    void openCobranca();

Q_SIGNALS:
    void notify(const QString &kind, const QString &text);
    void statusUpdated();
    // F2 on an order that can be charged.
    void cobrancaRequested(int rol);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildFooter();
    QWidget *buildGeral();
    QWidget *buildActions();
    void populate();
    void populateTab(int index);
    void populateProdutos();
    void populateTimeline();
    void populateDetalhes();
    void refresh();
    void refreshHistory(const QString &tipo);
    bool canCharge() const;

    Services m_services;
    Theme &m_theme;
    bool m_readOnly;
    // Members are initialised in declaration order, so m_services, m_theme and m_readOnly are
    // already set when m_form is constructed. Moving m_form above them would break that.
    PedidoDetailsForm m_form;
    bool m_populated = false;
    QSet<int> m_builtTabs;

    QLabel *m_rol = nullptr;
    StatusTag *m_statusPill = nullptr;
    QLabel *m_updated = nullptr;
    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_content = nullptr;
    QStackedWidget *m_pages = nullptr;
    QLabel *m_loadError = nullptr;

    StatusTag *m_paymentSummary = nullptr;
    StatusTag *m_deliverySummary = nullptr;
    QLabel *m_totalSummary = nullptr;
    QLabel *m_clienteInfo = nullptr;
    QLabel *m_datas = nullptr;
    QWidget *m_enderecoCard = nullptr;
    QLabel *m_endereco = nullptr;

    QWidget *m_actions = nullptr;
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
    CustomSelect *m_novaForma = nullptr;
    QLabel *m_noAddressHint = nullptr;
    QWidget *m_addressArea = nullptr;
    CustomSelect *m_enderecoSelect = nullptr;
    QLabel *m_enderecoError = nullptr;
    QPlainTextEdit *m_entregaNote = nullptr;
    QLabel *m_deliveryError = nullptr;

    QVBoxLayout *m_produtosLayout = nullptr;
    QVBoxLayout *m_timelineLayout = nullptr;
    QHash<QString, QPushButton *> m_historyButtons;
    QHash<QString, QVBoxLayout *> m_historyAreas;
    QVBoxLayout *m_detalhesLayout = nullptr;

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
    // QPointer turns null when the pointed-to dialog is deleted. Testing it therefore tells
    // whether the receipt or charging window still exists, without touching a deleted object.
    QPointer<QDialog> m_receiptDialog;
    QPointer<CobrancaModal> m_cobranca;
};
