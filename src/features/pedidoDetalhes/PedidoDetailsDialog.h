#pragma once

#include "components/OutcomeReporter.h"
#include "features/pedidoDetalhes/PedidoDetailsForm.h"

#include <QDialog>
#include <QPointer>
#include <QSet>

class AuthStore;
class CobrancaModal;
class EmpresaConfigService;
class PedidoDetailsFooter;
class PedidoDetalhesTab;
class PedidoGeralTab;
class PedidoProdutosTab;
class PedidoTimelineTab;
class QLabel;
class QStackedWidget;
class QTabBar;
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

    PedidoDetailsForm &form() { return m_form; }
    // Reads the order; the dialog shows its progress meanwhile.
    void load() { m_form.load(); }
    bool isReadOnly() const { return m_readOnly; }
    // Where outcomes go that arrive after the dialog closed.
    void setReporter(OutcomeReporter reporter);
    // The service receipt of the loaded order.
    void openReceipt();
    // The charging dialog for the loaded order, with the amount "Cobrar"
    // prepared, or none (F2: the charging dialog reads what is left to pay).
    void openCobranca(std::optional<Money> prepared = std::nullopt);
    // "Cobrar": prepares the amount, then opens the charging dialog.
    QCoro::Task<> charge();

Q_SIGNALS:
    void notify(const QString &kind, const QString &text);
    // F2 on an order that can be charged.
    void cobrancaRequested(int rol);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *buildHeader();
    // A press around the dialog: closes it as "Fechar" does, but asks first
    // when something chosen or typed would be lost, and not while saving.
    void closeFromBackdrop();
    void populateTab(int index);
    void refresh();
    bool canCharge() const;

    Services m_services;
    Theme &m_theme;
    bool m_readOnly;
    PedidoDetailsForm m_form;
    int m_populatedRevision = 0;
    QSet<int> m_builtTabs;

    QLabel *m_rol = nullptr;
    StatusTag *m_statusPill = nullptr;
    QLabel *m_updated = nullptr;
    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_content = nullptr;
    QStackedWidget *m_pages = nullptr;
    QLabel *m_loadError = nullptr;
    PedidoGeralTab *m_geral = nullptr;
    PedidoProdutosTab *m_produtos = nullptr;
    PedidoTimelineTab *m_timeline = nullptr;
    PedidoDetalhesTab *m_detalhes = nullptr;
    PedidoDetailsFooter *m_footer = nullptr;
    QPointer<QDialog> m_receiptDialog;
    QPointer<CobrancaModal> m_cobranca;
    std::optional<OutcomeReporter> m_reporter;
    bool m_asking = false;
};
