/*
 * Builds and drives the order conference page: a permission gate in a stacked widget, an order
 * picker, and three views (no order, loading, loaded), of which refresh shows exactly one. Picking
 * an order from the picker or a queue card runs lerPedido, which fills the ConferenciaChecklist
 * that the three ChecklistModels read. Each scan goes through ler to the checklist, and a piece to
 * send is moved to step P by conferir, which reports the server's answer back with concluir. The
 * checklist's signals and refresh keep counts, lists, progress and buttons in step, and finalizar
 * sets the order to status S once every piece is checked. A generation counter and QPointer guards
 * make late answers for a replaced order, or for a destroyed page, do nothing.
 */
#include "pages/producao/ConferenciaPage.h"

#include "api/ApiError.h"
#include "components/StatusTag.h"
#include "components/StatusTagPalette.h"
#include "components/OutcomeReporter.h"
#include "components/Toaster.h"
#include "pages/producao/ChecklistDelegate.h"
#include "pages/producao/ChecklistModel.h"
#include "pages/producao/ConferenciaChecklist.h"
#include "pages/producao/FilaCartoes.h"
#include "pages/producao/FilaPedidosModel.h"
#include "pages/producao/PedidoPicker.h"
#include "pages/producao/ScanField.h"
#include "pages/producao/ProducaoWidgets.h"
#include "services/EtapaService.h"
#include "services/PedidoCodes.h"
#include "services/PedidoService.h"
#include "session/PagePermissions.h"
#include "ui/SvgIcons.h"
#include "ui/Theme.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QLoggingCategory>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

Q_LOGGING_CATEGORY(lcConferencia, "spinwell.app.conferencia")

namespace {

// The values index m_states in the order buildEmpty, buildLoading and buildLoaded were appended,
// so refresh can compare a loop index against them.
enum State { Vazio, Carregando, Carregado };
// A newly checked row stays highlighted this long before the single-shot timer clears it.
constexpr int kHighlightMs = 2000;
// Focus is given to the scan field through a timer this many milliseconds after showPedido, not
// inside it.
constexpr int kScanFocusDelayMs = 100;
// Height of one list row, used to size the pending and checked lists to their rows.
constexpr int kRowHeight = 42;
// Grid cell of the in-production tiles; refreshProgress uses the same numbers to work out how many
// tiles fit in a row.
constexpr int kTileWidth = 224;
constexpr int kTileHeight = 56;

using ProducaoWidgets::label;

// Pads an item number to at least two digits for messages: 7 gives "07", 12 stays "12", and 123
// stays "123" because rightJustified does not truncate here.
QString twoDigits(int item)
{
    return QString::number(item).rightJustified(2, QLatin1Char('0'));
}

} // namespace

// The builders must run before the connects below: m_cartoes is created in buildEmpty and m_scan
// in buildLoaded, and refresh needs every widget they create.
ConferenciaPage::ConferenciaPage(const ScreenContext &context, Services services, QWidget *parent,
                                 PrazoPedido::Clock clock)
    : QWidget(parent)
    , m_context(context)
    , m_services(services)
    , m_permissions(new PagePermissions(context.auth, QStringLiteral("Wash"), QStringLiteral("Conferência"), this))
    , m_fila(new FilaPedidosModel(std::move(clock), this))
    , m_checklist(new ConferenciaChecklist(this))
    , m_pendentes(new ChecklistModel(*m_checklist, ChecklistModel::Grupo::Pendentes, this))
    , m_conferidos(new ChecklistModel(*m_checklist, ChecklistModel::Grupo::Conferidos, this))
    , m_producao(new ChecklistModel(*m_checklist, ChecklistModel::Grupo::EmProducao, this))
    , m_highlight(new QTimer(this))
{
    setObjectName(QStringLiteral("conferenciaPage"));
    // Restarting the timer on each new check restarts the full highlight period.
    m_highlight->setSingleShot(true);
    m_highlight->setInterval(kHighlightMs);
    // Index -1 clears the highlight in the checked list.
    connect(m_highlight, &QTimer::timeout, this, [this] { m_conferidos->setDestaque(-1); });

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Page 0 is the no-permission notice and page 1 the scrolling content; refresh switches
    // between them by canView.
    m_access = new QStackedWidget(this);
    outer->addWidget(m_access);
    auto *notice = label(tr("Você não tem permissão para visualizar esta página."), "muted");
    notice->setAlignment(Qt::AlignCenter);
    m_access->addWidget(notice);

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("pageColumn"));
    auto *centre = new QHBoxLayout(content);
    centre->setContentsMargins(24, 8, 24, 8);
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("card"));
    card->setMaximumWidth(1000);
    centre->addWidget(card, 1);
    auto *root = new QVBoxLayout(card);
    root->setContentsMargins(24, 16, 24, 14);
    root->setSpacing(10);
    root->addWidget(label(tr("Conferência de Pedidos"), "pageTitle"));
    root->addWidget(label(tr("Selecione um pedido e escaneie os produtos para conferência."), "muted"));
    m_picker = new PedidoPicker(*m_fila, context.theme,
                                {tr("Carregando pedidos..."), tr("Selecione um pedido para conferir"),
                                 tr("Buscar por ROL ou cliente..."), tr("Nenhum pedido encontrado"), tr("Prazo: %1"),
                                 256, true},
                                card);
    root->addWidget(m_picker);
    // One view at a time; the hidden ones take no room, so the footer of a
    // loaded order stays in view however long the queue is.
    m_states = {buildEmpty(), buildLoading(), buildLoaded()};
    // Each view gets stretch 1, but refresh keeps only one visible at a time.
    for (QWidget *state : m_states)
        root->addWidget(state, 1);
    scroll->setWidget(content);
    m_access->addWidget(scroll);

    connect(m_picker, &PedidoPicker::escolhido, this, &ConferenciaPage::selecionar);
    connect(m_picker, &PedidoPicker::limpar, this, &ConferenciaPage::cancelar);
    // Queue cards and the picker both lead to selecionar, so either way of choosing an order takes
    // the same path.
    connect(m_cartoes, &FilaCartoes::escolhido, this, &ConferenciaPage::selecionar);
    connect(m_scan, &ScanField::codigoLido, this, &ConferenciaPage::ler);
    // Any change in the checklist, whole or one piece, updates counts, lists and buttons.
    connect(m_checklist, &ConferenciaChecklist::redefinido, this, &ConferenciaPage::refreshProgress);
    connect(m_checklist, &ConferenciaChecklist::conferido, this, &ConferenciaPage::refreshProgress);
    // A change of access only re-runs refresh; the queue itself is read here at construction, and
    // only when the user can view the page.
    connect(m_permissions, &PagePermissions::accessChanged, this, &ConferenciaPage::refresh);

    refresh();
    if (m_permissions->access().canView)
        lerFila();
}

ConferenciaPage::~ConferenciaPage() = default;

QWidget *ConferenciaPage::buildEmpty()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 8, 0, 0);
    auto *icon = new QLabel;
    icon->setPixmap(SvgIcons::pixmap(QStringLiteral("package"), m_context.theme.color(QStringLiteral("muted-foreground")), 40));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto *title = label(tr("Conferência de Pedidos"), "placeholderHeading");
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto *help = label(tr("Utilize a busca ou selecione abaixo um dos pedidos para inspecionar os itens finalizados."),
                       "muted");
    help->setAlignment(Qt::AlignCenter);
    column->addWidget(help);
    column->addSpacing(10);
    // The queue cards live in the empty view, so they show only while no order is loaded or
    // loading.
    m_cartoes = new FilaCartoes(*m_fila, m_context.theme, tr("Aguardando Conferência"),
                                tr("Nenhum pedido aguardando conferência!"));
    column->addWidget(m_cartoes, 1);
    return box;
}

QWidget *ConferenciaPage::buildLoading()
{
    return ProducaoWidgets::loading(tr("Carregando pedido..."));
}

QWidget *ConferenciaPage::buildInfoStrip()
{
    auto *strip = new QFrame;
    strip->setObjectName(QStringLiteral("infoStrip"));
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(22);
    const QColor muted = m_context.theme.color(QStringLiteral("muted-foreground"));
    // Makes one titled column with an optional icon and stores its value label in the member
    // passed by reference; showPedido fills those labels later.
    const auto field = [&](const QString &title, QLabel *&value, const QString &icon) {
        auto *column = new QVBoxLayout;
        column->setSpacing(2);
        column->addWidget(label(title, "cardTitle"));
        auto *line = new QHBoxLayout;
        line->setSpacing(4);
        if (!icon.isEmpty()) {
            auto *symbol = new QLabel;
            symbol->setPixmap(SvgIcons::pixmap(icon, muted, 14));
            line->addWidget(symbol);
        }
        value = label({});
        value->setStyleSheet(QStringLiteral("font-weight: 600;"));
        line->addWidget(value, 1);
        column->addLayout(line);
        row->addLayout(column);
    };
    field(tr("Cliente"), m_cliente, {});
    field(tr("ROL"), m_rol, {});
    field(tr("Prazo"), m_prazo, QStringLiteral("clock"));
    field(tr("Entrega"), m_entrega, QStringLiteral("truck"));
    field(tr("Pagamento"), m_pagamento, QStringLiteral("credit-card"));
    row->addStretch();
    row->addWidget(new StatusTag({tr("PROCESSANDO"), StatusTagSpec::Variant::Info, QStringLiteral("package"), false},
                                 m_context.theme),
                   0, Qt::AlignVCenter);
    return strip;
}

QWidget *ConferenciaPage::buildLists()
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    // Builds one titled list column holding both a view and an empty-state label; refreshProgress
    // shows one or the other according to the row count.
    const auto list = [&](const QString &dot, QLabel *&title, QListView *&view, ChecklistModel *model,
                          ChecklistDelegate::Estilo estilo, QLabel *&empty, const QString &emptyText) {
        auto *column = new QVBoxLayout;
        column->setSpacing(6);
        title = label({});
        title->setStyleSheet(QStringLiteral("font-weight: 700;"));
        auto *heading = new QHBoxLayout;
        auto *mark = new QLabel(QStringLiteral("●"));
        mark->setStyleSheet(QStringLiteral("color: %1;").arg(dot));
        heading->addWidget(mark);
        heading->addWidget(title, 1);
        column->addLayout(heading);
        view = new QListView;
        view->setModel(model);
        // The delegate is parented to its view, so it is deleted with it.
        view->setItemDelegate(new ChecklistDelegate(m_context.theme, estilo, view));
        view->setFrameShape(QFrame::NoFrame);
        view->setSelectionMode(QAbstractItemView::NoSelection);
        view->setFocusPolicy(Qt::NoFocus);
        view->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
        column->addWidget(view);
        empty = label(emptyText, "muted");
        empty->setAlignment(Qt::AlignCenter);
        empty->setMinimumHeight(60);
        column->addWidget(empty);
        column->addStretch();
        row->addLayout(column, 1);
    };
    list(QStringLiteral("#f59e0b"), m_pendentesTitle, m_pendentesView, m_pendentes, ChecklistDelegate::Estilo::Pendente,
         m_pendentesEmpty, tr("Todos os itens foram conferidos!"));
    list(QStringLiteral("#10b981"), m_conferidosTitle, m_conferidosView, m_conferidos,
         ChecklistDelegate::Estilo::Conferido, m_conferidosEmpty, tr("Escaneie os itens para conferir"));
    return box;
}

QWidget *ConferenciaPage::buildFooter()
{
    auto *footer = new QWidget;
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 8, 0, 0);
    m_footerHint = label({}, "muted");
    row->addWidget(m_footerHint, 1);
    m_cancel = new QPushButton(tr("Cancelar"));
    m_cancel->setObjectName(QStringLiteral("cancelConferencia"));
    m_cancel->setMinimumHeight(38);
    row->addWidget(m_cancel);
    m_finish = new QPushButton;
    m_finish->setObjectName(QStringLiteral("finishConferencia"));
    m_finish->setProperty("variant", QStringLiteral("primary"));
    m_finish->setMinimumHeight(38);
    row->addWidget(m_finish);
    connect(m_cancel, &QPushButton::clicked, this, &ConferenciaPage::cancelar);
    // The lambda drops the task returned by finalizar.
    connect(m_finish, &QPushButton::clicked, this, [this] { finalizar(); });
    return footer;
}

QWidget *ConferenciaPage::buildLoaded()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(buildInfoStrip());
    column->addWidget(label(tr("Escaneie o código de barras para conferir"), "filterLabel"));
    // The scan field is created here, inside the loaded view, so it is only reachable while an
    // order is shown.
    m_scan = new ScanField;
    m_scan->setPlaceholderText(tr("Aguardando leitura..."));
    m_scan->setMinimumHeight(54);
    m_scan->addAction(SvgIcons::icon(QStringLiteral("scan-barcode"), m_context.theme.color(QStringLiteral("muted-foreground")), 22),
                      QLineEdit::LeadingPosition);
    column->addWidget(m_scan);

    auto *progressRow = new QHBoxLayout;
    auto *progressTitle = label(tr("Progresso da Conferência"));
    progressTitle->setStyleSheet(QStringLiteral("font-weight: 600;"));
    progressRow->addWidget(progressTitle, 1);
    m_percent = label({});
    m_percent->setWordWrap(false);
    m_percent->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 16px;"));
    progressRow->addWidget(m_percent);
    m_counts = label({}, "muted");
    m_counts->setWordWrap(false);
    progressRow->addWidget(m_counts);
    column->addLayout(progressRow);
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("conferenciaProgress"));
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(10);
    column->addWidget(m_progress);

    column->addWidget(buildLists());

    m_producaoBox = new QWidget;
    auto *producao = new QVBoxLayout(m_producaoBox);
    producao->setContentsMargins(0, 0, 0, 0);
    auto *producaoHeading = new QHBoxLayout;
    auto *clock = new QLabel;
    clock->setPixmap(SvgIcons::pixmap(QStringLiteral("clock"), m_context.theme.color(QStringLiteral("muted-foreground")), 16));
    producaoHeading->addWidget(clock);
    m_producaoTitle = label({});
    m_producaoTitle->setWordWrap(false);
    m_producaoTitle->setStyleSheet(QStringLiteral("font-weight: 700;"));
    producaoHeading->addWidget(m_producaoTitle);
    producaoHeading->addWidget(label(tr("(Estes itens não podem ser conferidos até avançarem de etapa)"), "muted"), 1);
    producao->addLayout(producaoHeading);
    // Tiles flow left to right and wrap in fixed cells; their height is set in refreshProgress
    // from the row count.
    m_tiles = new QListView;
    auto *tiles = m_tiles;
    tiles->setModel(m_producao);
    tiles->setItemDelegate(new ChecklistDelegate(m_context.theme, ChecklistDelegate::Estilo::EmProducao, tiles));
    tiles->setViewMode(QListView::IconMode);
    tiles->setFlow(QListView::LeftToRight);
    tiles->setWrapping(true);
    tiles->setResizeMode(QListView::Adjust);
    tiles->setGridSize(QSize(kTileWidth, kTileHeight));
    tiles->setMovement(QListView::Static);
    tiles->setFrameShape(QFrame::NoFrame);
    tiles->setSelectionMode(QAbstractItemView::NoSelection);
    tiles->setFocusPolicy(Qt::NoFocus);
    tiles->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    producao->addWidget(tiles);
    column->addWidget(m_producaoBox);
    column->addWidget(buildFooter());
    return box;
}

QCoro::Task<> ConferenciaPage::lerFila()
{
    // The page may be destroyed while the request is suspended; self turns null then and every
    // step after the await checks it.
    QPointer<ConferenciaPage> self(this);
    // Makes the picker show its loading state through refresh until the queue arrives or fails.
    m_loadingFila = true;
    refresh();
    PedidoService &pedidos = m_services.pedidos;
    try {
        QList<Pedido> fila = co_await pedidos.getPedidosBySituacao(QStringLiteral("E"));
        if (!self)
            co_return;
        // Newest ROL first; the stable sort keeps server order between equal ROLs. For 580, 612,
        // 590 the queue becomes 612, 590, 580.
        std::stable_sort(fila.begin(), fila.end(), [](const Pedido &a, const Pedido &b) { return a.rol > b.rol; });
        m_fila->setPedidos(fila);
    } catch (const ApiError &error) {
        qCWarning(lcConferencia).noquote() << "Erro ao carregar pedidos:" << error.message();
        // The toast is skipped when the page is gone, while the warning is still logged.
        if (self)
            m_context.toaster.error(tr("Não foi possível carregar os pedidos em estoque"));
    }
    if (!self)
        co_return;
    // Cleared on success and on error alike, so the picker never stays in its loading state.
    m_loadingFila = false;
    refresh();
}

void ConferenciaPage::selecionar(int rol)
{
    // No other order may be opened while one is being finished; the picker is also disabled then,
    // but queue cards still reach here.
    if (m_finishing)
        return;
    m_picker->filterField()->clear();
    m_fila->setSelecionado(rol);
    m_picker->close();
    lerPedido(rol);
}

QCoro::Task<> ConferenciaPage::lerPedido(int rol)
{
    QPointer<ConferenciaPage> self(this);
    // Each load, and each cancelar, raises the generation, so only the latest request may show its
    // order. Picking 580 (generation 1) then 612 (generation 2) makes 580's late answer fail the
    // check below and be dropped.
    const int generation = ++m_generation;
    m_loadingPedido = true;
    // Clearing before the request keeps the previous order's pieces out of view during loading.
    m_checklist->clear();
    refresh();
    PedidoService &pedidos = m_services.pedidos;
    try {
        const Pedido pedido = co_await pedidos.getPedidoById(rol);
        if (!self || generation != m_generation)
            co_return;
        // Cleared before showPedido so that its refresh picks the loaded view rather than the
        // loading one.
        m_loadingPedido = false;
        showPedido(pedido);
    } catch (const ApiError &error) {
        qCWarning(lcConferencia).noquote() << "Erro ao carregar pedido:" << error.message();
        if (!self || generation != m_generation)
            co_return;
        m_context.toaster.error(tr("Não foi possível carregar os detalhes do pedido"));
        // A failed load goes back to the empty view, which also clears the loading flag.
        cancelar();
    }
}

void ConferenciaPage::showPedido(const Pedido &pedido)
{
    // Loading the checklist first resets the lists through its signal before the info strip and
    // refresh use them.
    m_checklist->setPedido(pedido);
    m_picker->setTitulo(FilaPedidosModel::titulo(pedido));
    m_cliente->setText(FilaPedidosModel::cliente(pedido));
    m_rol->setText(QStringLiteral("#%1").arg(pedido.rol));
    const QString prazo = PrazoPedido::data(pedido.dtaPrazo);
    const auto variant = PrazoPedido::cor(PrazoPedido::diasRestantes(pedido.dtaPrazo, m_fila->now()),
                                          PrazoPedido::Alem::Neutro);
    m_prazo->setText(prazo.isEmpty() ? QStringLiteral("—") : prazo);
    // A neutral deadline keeps the normal text colour; any other variant takes the palette's mark
    // colour for the current light or dark theme.
    m_prazo->setStyleSheet(variant == StatusTagSpec::Variant::Neutral
                               ? QStringLiteral("font-weight: 600;")
                               : QStringLiteral("font-weight: 600; color: %1;")
                                     .arg(StatusTagPalette::colors(variant, m_context.theme.isDark()).mark.name()));
    // The description of the delivery form wins over its code, and a dash is shown when both are
    // empty.
    const QString entrega = !pedido.desFlgFormaEntrega.isEmpty() ? pedido.desFlgFormaEntrega
                            : !pedido.flgFormaEntrega.isEmpty()  ? pedido.flgFormaEntrega
                                                                 : QStringLiteral("—");
    m_entrega->setText(entrega);
    // A dash when there is neither a payment code nor a description; otherwise PedidoCodes builds
    // the text from both.
    const QString pagamento = pedido.flgSituacaoPagamento.isEmpty() && pedido.desFlgSituacaoPagamento.isEmpty()
                                  ? QStringLiteral("—")
                                  : PedidoCodes::situacaoPagamento(pedido.flgSituacaoPagamento,
                                                                   pedido.desFlgSituacaoPagamento);
    m_pagamento->setText(pagamento);
    refresh();
    // The delayed focus does nothing if the scan field is gone or disabled, as it is when the
    // order is already fully checked.
    QPointer<ScanField> scan(m_scan);
    QTimer::singleShot(kScanFocusDelayMs, this, [scan] {
        if (scan && scan->isEnabled())
            scan->setFocus();
    });
}

void ConferenciaPage::cancelar()
{
    // Raising the generation makes any load still in flight drop its answer or its error when it
    // arrives.
    ++m_generation;
    m_loadingPedido = false;
    m_picker->filterField()->clear();
    m_fila->setSelecionado(0);
    m_picker->setTitulo({});
    m_scan->clear();
    m_checklist->clear();
    refresh();
}

void ConferenciaPage::ler(const QString &codigo)
{
    // The checklist decides what the code means; the page only sends the piece or shows the
    // message.
    const ConferenciaChecklist::Leitura leitura = m_checklist->ler(codigo);
    using R = ConferenciaChecklist::Leitura::Resultado;
    switch (leitura.resultado) {
    case R::Nada:
        // An empty code or no order leaves the field as it is and shows nothing.
        return;
    case R::Conferir:
        conferir(m_checklist->rol(), leitura.indice, leitura.item);
        break;
    // A second scan of a piece already being sent is ignored without a message.
    case R::EmAndamento:
        break;
    default:
        // Every other result (already checked, in production, another order's label, not found)
        // shows the checklist's message.
        m_context.toaster.error(leitura.mensagem);
        break;
    }
    // Ready for the next scan.
    m_scan->clear();
    if (m_scan->isEnabled())
        m_scan->setFocus();
}

QCoro::Task<> ConferenciaPage::conferir(int rol, int indice, int item)
{
    // The rol is taken by value at scan time, so the answer is still tied to its order if another
    // order is opened meanwhile.
    QPointer<ConferenciaPage> self(this);
    // Told even when the page, or the whole interface, went meanwhile.
    const OutcomeReporter reporter(m_context.toaster);
    EtapaService &etapas = m_services.etapas;
    // Stays false when the server fails, which tells concluir to release the piece.
    bool sucesso = false;
    try {
        // Made before the suspension: GCC 12 destroys a braced temporary of a
        // co_await expression twice.
        QCoro::Task<> move =
            etapas.atualizarEtapa(rol, item, AtualizarEtapaRequest{QStringLiteral("P"), tr("Conferência efetuada")});
        co_await std::move(move);
        sucesso = true;
        // For item 7 the message reads "✓ Item 07 conferido e pronto!".
        reporter.success(tr("✓ Item %1 conferido e pronto!").arg(twoDigits(item)));
    } catch (const ApiError &error) {
        // An empty server message is replaced by a generic server error text.
        reporter.error(tr("Erro ao atualizar etapa do item: %1")
                           .arg(error.message().isEmpty() ? tr("Erro no servidor") : error.message()));
    }
    if (!self)
        co_return;
    // concluir gets the rol so the checklist can ignore the answer once another order is shown.
    m_checklist->concluir(rol, indice, sucesso);
    // The highlight is set only when the same order is still shown, since indice refers to that
    // order's list.
    if (sucesso && rol == m_checklist->rol()) {
        m_conferidos->setDestaque(indice);
        m_highlight->start();
    }
}

QCoro::Task<> ConferenciaPage::finalizar()
{
    // Nothing happens without a loaded order, before every piece is checked, while already
    // finishing, or without permission to add; refresh keeps the button disabled in the same
    // cases.
    if (m_checklist->rol() == 0 || !m_checklist->completo() || m_finishing || !m_permissions->access().canAdd)
        co_return;
    QPointer<ConferenciaPage> self(this);
    // Told even when the page, or the whole interface, went meanwhile.
    const OutcomeReporter reporter(m_context.toaster);
    // The rol is kept before suspending so the result is applied to the order that was finished,
    // whatever is shown afterwards.
    const int rol = m_checklist->rol();
    // Through refresh this disables finish, cancel and the picker and changes the button text
    // until the answer arrives.
    m_finishing = true;
    refresh();
    PedidoService &pedidos = m_services.pedidos;
    try {
        QCoro::Task<QString> handOut = pedidos.updatePedidoStatus(rol, AlterarStatusRequest{QStringLiteral("S"), {}});
        co_await std::move(handOut);
        reporter.success(tr("Pedido finalizado! Status alterado para Saída."));
        if (!self)
            co_return;
        m_finishing = false;
        // Removing the order from the queue also rebuilds the queue cards.
        m_fila->remove(rol);
        // Returns to the empty view only if the finished order is still the one shown.
        if (m_checklist->rol() == rol)
            cancelar();
        else
            refresh();
    } catch (const ApiError &error) {
        qCWarning(lcConferencia).noquote() << "Erro ao finalizar pedido:" << error.message();
        reporter.error(tr("Não foi possível finalizar o pedido"));
        if (!self)
            co_return;
        // On failure the flag is cleared so the user can try again.
        m_finishing = false;
        refresh();
    }
}

void ConferenciaPage::refresh()
{
    const bool canView = m_permissions->access().canView;
    m_access->setCurrentIndex(canView ? 1 : 0);
    // An order counts as loaded only with a nonzero rol and no load in flight; a load in flight
    // always shows the loading view.
    const bool loaded = m_checklist->rol() != 0 && !m_loadingPedido;
    m_picker->setCarregando(m_loadingFila);
    const int state = m_loadingPedido ? Carregando : loaded ? Carregado : Vazio;
    for (int i = 0; i < m_states.size(); ++i)
        m_states.at(i)->setVisible(i == state);
    refreshProgress();
}

void ConferenciaPage::refreshProgress()
{
    const ConferenciaChecklist &c = *m_checklist;
    const bool complete = c.completo();
    m_percent->setText(QStringLiteral("%1%").arg(c.percentual()));
    m_counts->setText(tr("(%1 de %2)").arg(c.conferidos()).arg(c.total()));
    m_progress->setRange(0, 100);
    m_progress->setValue(c.percentual());
    // Style sheet rules that depend on the "complete" property take effect only after unpolish and
    // polish, so they are redone only when the value changes.
    if (m_progress->property("complete").toBool() != complete) {
        m_progress->setProperty("complete", complete);
        m_progress->style()->unpolish(m_progress);
        m_progress->style()->polish(m_progress);
    }
    m_pendentesTitle->setText(tr("Pendentes (%1)").arg(m_pendentes->rowCount()));
    m_conferidosTitle->setText(tr("Conferidos (%1)").arg(m_conferidos->rowCount()));
    // Each list as high as its rows, up to 300 pixels, then it scrolls.
    m_pendentesView->setFixedHeight(std::min(300, m_pendentes->rowCount() * kRowHeight + 4));
    m_conferidosView->setFixedHeight(std::min(300, m_conferidos->rowCount() * kRowHeight + 4));
    // At least one tile per row. A width of 700 gives (700 − 8) / 224 = 3 per row; seven tiles
    // then need 3 rows, so the height is 3 × 56 + 8 = 176, and more rows are capped at 3.
    const int perRow = std::max(1, (m_tiles->width() - 8) / kTileWidth);
    m_tiles->setFixedHeight(std::min(3, (m_producao->rowCount() + perRow - 1) / perRow) * kTileHeight + 8);
    m_pendentesView->setVisible(m_pendentes->rowCount() > 0);
    m_pendentesEmpty->setVisible(m_pendentes->rowCount() == 0);
    // Nothing pending is not everything checked while pieces are still in production.
    m_pendentesEmpty->setText(complete ? tr("Todos os itens foram conferidos!")
                                       : tr("Nenhum item pronto para conferir"));
    m_conferidosView->setVisible(m_conferidos->rowCount() > 0);
    m_conferidosEmpty->setVisible(m_conferidos->rowCount() == 0);
    m_producaoBox->setVisible(m_producao->rowCount() > 0);
    m_producaoTitle->setText(tr("Ainda na Produção (%1)").arg(m_producao->rowCount()));
    // After the last scan the focus goes to finishing, not to leaving.
    const bool scanning = m_scan->hasFocus();
    m_finish->setEnabled(m_permissions->access().canAdd && complete && !m_finishing);
    // Once every piece is checked there is nothing left to scan.
    m_scan->setEnabled(!complete);
    if (complete && scanning && m_finish->isEnabled())
        m_finish->setFocus();
    // Another order cannot be picked while this one is being finished.
    m_picker->setEnabled(!m_finishing);
    m_footerHint->setText(complete ? QStringLiteral("✓ ") + tr("Conferência concluída!")
                                   : tr("O botão será habilitado após 100% de conferência."));
    m_footerHint->setStyleSheet(complete ? QStringLiteral("color: #10b981; font-weight: 600;") : QString());
    // Cancelling is blocked while the order is being finished.
    m_cancel->setEnabled(!m_finishing);
    m_finish->setText(m_finishing ? tr("Finalizando...") : QStringLiteral("✓ ") + tr("Finalizar Conferência"));
}
