/*
 * Shows one order in a modal dialog: a header, a tab bar over a stack of scrolled pages, and the
 * footer. The PedidoDetailsForm member holds all the state, and each of its changed signals runs
 * refresh. refresh picks the loading, error or content page, redraws the header, populates tabs
 * once per order revision and refreshes the "Geral" tab, the timeline and the footer. Charging
 * runs from charge through form.chargeAmount to openCobranca, which opens a CobrancaModal whose
 * approved payments go back into the form. F2 goes through cobrancaRequested to openCobranca with
 * no prepared amount.
 */
#include "features/pedidoDetalhes/PedidoDetailsDialog.h"

#include "components/EditorFrame.h"
#include "components/StatusTag.h"
#include "features/cobranca/CobrancaModal.h"
#include "features/pedidoDetalhes/ComprovanteServicoDialog.h"
#include "features/pedidoDetalhes/DetailsKit.h"
#include "features/pedidoDetalhes/PedidoDetailsFooter.h"
#include "features/pedidoDetalhes/PedidoDetalhesTab.h"
#include "features/pedidoDetalhes/PedidoGeralTab.h"
#include "features/pedidoDetalhes/PedidoProdutosTab.h"
#include "features/pedidoDetalhes/PedidoTimelineTab.h"
#include "services/PedidoTexts.h"
#include "session/AuthStore.h"
#include "ui/DialogBackdrop.h"
#include "ui/Spinner.h"
#include "ui/SvgIcons.h"
#include "ui/Theme.h"
#include "ui/TypingFocus.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

using namespace DetailsKit;

// m_form is built from three of the services and the order number. Size example: a 1280x800 parent
// window gives a width of min(1152, 1240) = 1152 and a height of 760. Without a parent, 1280x800
// is assumed.
PedidoDetailsDialog::PedidoDetailsDialog(Services services, Theme &theme, int rol, bool readOnly,
                                         QWidget *parent)
    : QDialog(parent)
    , m_services(services)
    , m_theme(theme)
    , m_readOnly(readOnly)
    , m_form({services.pedidos, services.pagamentos, services.clientes}, rol)
{
    setObjectName(QStringLiteral("pedidoDetailsDialog"));
    connect(this, &PedidoDetailsDialog::cobrancaRequested, this, [this] { openCobranca(); });
    setModal(true);
    // A press around the dialog does not close it directly; closeFromBackdrop decides.
    DialogBackdrop::closeOnPress(this, [this] { closeFromBackdrop(); });
    setWindowTitle(tr("Pedido #%1").arg(rol));
    const QSize room = parent ? parent->window()->size() : QSize(1280, 800);
    resize(qMin(1152, room.width() - 40), int(room.height() * 0.95));

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(16, 12, 16, 12);
    root->addWidget(buildHeader());
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("tabs"));
    for (const QString &tab : {tr("Geral"), tr("Produtos"), tr("Timeline"), tr("Detalhes")})
        m_tabs->addTab(tab);
    root->addWidget(m_tabs);

    // Page order matters to refresh: 0 is loading, 1 is the load error and 2 is the tab pages.
    m_content = new QStackedWidget(this);
    auto *loading = new QWidget;
    auto *loadingLayout = new QHBoxLayout(loading);
    loadingLayout->addStretch();
    loadingLayout->addWidget(new Spinner(20));
    loadingLayout->addWidget(label(tr("Carregando detalhes..."), "muted"));
    loadingLayout->addStretch();
    m_content->addWidget(loading);
    m_loadError = label({}, "loadError");
    m_loadError->setAlignment(Qt::AlignCenter);
    m_loadError->setStyleSheet(QStringLiteral("color:#dc2626;"));
    m_content->addWidget(m_loadError);
    m_pages = new QStackedWidget;
    m_content->addWidget(m_pages);
    root->addWidget(m_content, 1);
    m_footer = new PedidoDetailsFooter(m_form, m_theme);
    connect(m_footer, &PedidoDetailsFooter::receiptRequested, this, &PedidoDetailsDialog::openReceipt);
    connect(m_footer, &PedidoDetailsFooter::chargeRequested, this, [this] { charge(); });
    connect(m_footer, &PedidoDetailsFooter::closeRequested, this, &QDialog::reject);
    root->addWidget(m_footer);

    // Each tab goes into m_pages in tab bar order, so a tab index is also its page index.
    const auto scrolled = [this](QWidget *inner) {
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(inner);
        m_pages->addWidget(scroll);
    };
    m_geral = new PedidoGeralTab(m_form, m_theme);
    scrolled(m_geral);
    m_produtos = new PedidoProdutosTab(m_theme);
    scrolled(m_produtos);
    m_timeline = new PedidoTimelineTab(m_form, m_theme);
    scrolled(m_timeline);
    m_detalhes = new PedidoDetalhesTab;
    scrolled(m_detalhes);
    // Switching tabs runs refresh, which builds the shown tab if this revision has not built it
    // yet.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        m_pages->setCurrentIndex(index);
        refresh();
    });

    connect(&m_form, &PedidoDetailsForm::changed, this, &PedidoDetailsDialog::refresh);
    connect(&m_form, &PedidoDetailsForm::notify, this, &PedidoDetailsDialog::notify);
    connect(&m_form, &PedidoDetailsForm::finished, this, &QDialog::accept);
    // Shows the state before load() is called, with no order yet.
    refresh();
}

PedidoDetailsDialog::~PedidoDetailsDialog() = default;

// A copy is kept for the charging dialogs opened later, then the argument is moved into the form.
void PedidoDetailsDialog::setReporter(OutcomeReporter reporter)
{
    m_reporter = reporter;
    m_form.setReporter(std::move(reporter));
}

QWidget *PedidoDetailsDialog::buildHeader()
{
    auto *header = new QWidget;
    auto *layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 4);
    auto *icon = new QLabel;
    icon->setPixmap(
        SvgIcons::pixmap(QStringLiteral("package"), m_theme.color(QStringLiteral("primary")), 28));
    layout->addWidget(icon);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(label(tr("Pedido"), "muted"));
    auto *line = new QHBoxLayout;
    m_rol = label({}, "cardValue");
    m_rol->setWordWrap(false);
    line->addWidget(m_rol);
    m_statusPill = new StatusTag({}, m_theme);
    line->addWidget(m_statusPill);
    line->addStretch();
    titles->addLayout(line);
    m_updated = label({}, "muted");
    titles->addWidget(m_updated);
    layout->addLayout(titles, 1);
    auto *close =
        new QPushButton(SvgIcons::icon(QStringLiteral("x"), m_theme.color(QStringLiteral("foreground"))), {});
    close->setObjectName(QStringLiteral("closeIcon"));
    close->setToolTip(tr("Fechar"));
    close->setFlat(true);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(close, 0, Qt::AlignTop);
    return header;
}

// Builds "Produtos" (1), "Timeline" (2) or "Detalhes" (3) at most once per revision. "Geral" is
// populated by refresh instead. It dereferences the order, so it is only reached once a loaded
// order has been populated.
void PedidoDetailsDialog::populateTab(int index)
{
    // Each tab is built when first shown, so the first paint waits only for "Geral".
    if (index <= 0 || m_builtTabs.contains(index))
        return;
    m_builtTabs.insert(index);
    const Pedido &pedido = *m_form.pedido();
    if (index == 1)
        m_produtos->populate(pedido);
    else if (index == 2)
        m_timeline->populate();
    else
        m_detalhes->populate(pedido, m_form.currentEntrega());
}

bool PedidoDetailsDialog::canCharge() const
{
    const QString pagamentos = QStringLiteral("Pagamentos");
    // Charging is allowed with either access to the "Pagamentos" module or the permission of that
    // name.
    return m_services.auth.canAccessModule(pagamentos) || m_services.auth.hasPermission(pagamentos);
}

void PedidoDetailsDialog::refresh()
{
    const std::optional<Pedido> &pedido = m_form.pedido();
    const bool loaded = pedido.has_value() && !m_form.isLoading();
    // Loading takes precedence over an error, and an error over the content.
    m_content->setCurrentIndex(m_form.isLoading() ? 0 : (!m_form.loadError().isEmpty() ? 1 : 2));
    m_loadError->setText(m_form.loadError());
    // Before the order is read, the number the dialog was opened with is shown.
    m_rol->setText(QStringLiteral("#%1").arg(pedido ? pedido->rol : m_form.rol()));
    m_statusPill->setVisible(pedido.has_value());
    // A read order (the first, or the one read again after a payment) is
    // drawn anew: "Geral" at once, the other tabs when next shown.
    if (loaded && m_populatedRevision != m_form.revision()) {
        m_populatedRevision = m_form.revision();
        m_builtTabs.clear();
        m_geral->populate();
    }
    // Stays idle until the first loaded order has been populated, which keeps populateTab from
    // dereferencing a missing order.
    if (m_populatedRevision > 0)
        populateTab(m_tabs->currentIndex());

    if (pedido) {
        m_statusPill->setSpec(statusSpec(pedido->flgSituacaoPedido, pedido->desFlgSituacaoPedido));
        m_updated->setText(
            tr("Atualizado em %1 por %2")
                .arg(PedidoTexts::dateTime(pedido->updatedAt),
                     pedido->updatedBy.isEmpty() ? tr("usuário não identificado") : pedido->updatedBy));
    }
    m_geral->refresh(m_readOnly);
    m_timeline->refresh();
    // The footer is told whether "Geral" (tab 0) is shown, because its save and confirm controls
    // appear only there.
    m_footer->refresh(m_readOnly, m_tabs->currentIndex() == 0, canCharge());
}

// Returns early without an order or in read-only mode. The QPointer guards against the dialog
// being destroyed while chargeAmount is awaited.
QCoro::Task<> PedidoDetailsDialog::charge()
{
    QPointer<PedidoDetailsDialog> self(this);
    if (!m_form.pedido() || m_readOnly)
        co_return;
    const std::optional<Money> prepared = co_await m_form.chargeAmount();
    if (self)
        self->openCobranca(prepared);
}

void PedidoDetailsDialog::openCobranca(std::optional<Money> prepared)
{
    const std::optional<Pedido> &pedido = m_form.pedido();
    if (!pedido || m_readOnly)
        return;
    const std::optional<Cliente> &cliente = m_form.cliente();
    // A missing customer name becomes "Cliente". A customer code of 0 or less is passed as none,
    // and credits are passed only once the customer is loaded.
    CobrancaModal::Options options{
        {pedido->rol, pedido->valorTotal, prepared,
         pedido->nomeCliente.isEmpty() ? tr("Cliente") : pedido->nomeCliente,
         pedido->codCliente > 0 ? std::optional(pedido->codCliente) : std::nullopt,
         cliente ? std::optional(cliente->creditos) : std::nullopt},
        // The receipt takes the place of the charging dialog.
        [this] {
            if (m_cobranca)
                m_cobranca->reject();
            openReceipt();
        },
        {},
        m_reporter};
    auto *modal = new CobrancaModal({m_services.pagamentos, m_services.clientes}, m_theme, options,
                                    CobrancaModal::hostFor(this));
    // Kept as a QPointer so the receipt callback can close this modal only if it still exists.
    m_cobranca = modal;
    // The order is read again: its payment situation and totals changed.
    connect(modal, &CobrancaModal::pagamentoAprovado, this,
            [this](const PagamentoStatus &status) { m_form.paymentApproved(status.valorPago); });
    modal->open();
}

// Opens at most one receipt. WA_DeleteOnClose deletes it on close, which clears m_receiptDialog so
// the next call can open another.
void PedidoDetailsDialog::openReceipt()
{
    if (!m_form.pedido() || m_receiptDialog)
        return;
    auto *receipt = new ComprovanteServicoDialog(*m_form.pedido(), m_services.empresaConfig, m_theme, this);
    receipt->setAttribute(Qt::WA_DeleteOnClose);
    m_receiptDialog = receipt;
    receipt->open();
}

// m_asking keeps a second press from stacking another question, and presses are ignored while
// saving. The answer arrives later, so the callback checks through a QPointer that the dialog
// still exists.
void PedidoDetailsDialog::closeFromBackdrop()
{
    if (m_asking || m_form.isSaving())
        return;
    if (m_readOnly || !m_form.hasEdits()) {
        reject();
        return;
    }
    m_asking = true;
    const QPointer<PedidoDetailsDialog> self(this);
    EditorFrame::discardDialog()(this, [self](bool discard) {
        if (!self)
            return;
        self->m_asking = false;
        if (discard)
            self->reject();
    });
}

void PedidoDetailsDialog::keyPressEvent(QKeyEvent *event)
{
    // F2 counts only outside read-only mode, with no receipt open and the focus not in a typing
    // widget. It is then consumed even when no charge is requested.
    if (event->key() == Qt::Key_F2 && !m_readOnly && !m_receiptDialog &&
        !TypingFocus::isTyping(focusWidget())) {
        const std::optional<Pedido> &pedido = m_form.pedido();
        if (pedido && canCharge() &&
            (pedido->flgSituacaoPagamento == u"P" || pedido->flgSituacaoPagamento == u"I"))
            Q_EMIT cobrancaRequested(pedido->rol);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
