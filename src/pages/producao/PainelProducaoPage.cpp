/*
 * Builds the production panel: a header with the focus-mode button, the order picker, and a stack
 * of three states (queue cards, loading, loaded pieces). The queue is read once at construction.
 * Choosing an order from the picker or a card calls selecionar, whose read fills
 * PecasProducaoModel. Advancing a piece asks that model what to do and, when it says send, posts
 * the next stage and reports back through concluirAvanco. refresh derives what is shown from both
 * models and the loading flags. An application-wide event filter handles resizes, Alt+digit
 * filters and Escape.
 */
#include "pages/producao/PainelProducaoPage.h"

#include "api/ApiError.h"
#include "components/ListShortcuts.h"
#include "components/OutcomeReporter.h"
#include "components/Toaster.h"
#include "pages/producao/FilaCartoes.h"
#include "pages/producao/FilaPedidosModel.h"
#include "pages/producao/PecaCardDelegate.h"
#include "pages/producao/PecasProducaoModel.h"
#include "pages/producao/PedidoPicker.h"
#include "pages/producao/ProducaoWidgets.h"
#include "services/EtapaService.h"
#include "services/Etapas.h"
#include "services/PedidoService.h"
#include "ui/SvgIcons.h"
#include "ui/Theme.h"
#include "ui/TypingFocus.h"

#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

Q_LOGGING_CATEGORY(lcProducao, "spinwell.app.producao")

namespace {

// The order matches the widgets added to m_states in the constructor (empty, loading, loaded), so
// these values serve directly as stack indices.
enum State { Vazio, Carregando, Carregado };
// Each tick turns the spinner 30 degrees, so a full turn takes 12 ticks, or 960 ms.
constexpr int kSpinnerStepMs = 80;

using ProducaoWidgets::label;

} // namespace

PainelProducaoPage::PainelProducaoPage(const ScreenContext &context, Services services, QWidget *parent,
                                       PrazoPedido::Clock clock)
    : QWidget(parent)
    , m_context(context)
    , m_services(services)
    , m_fila(new FilaPedidosModel(std::move(clock), this))
    , m_pecas(new PecasProducaoModel(this))
{
    setObjectName(QStringLiteral("painelProducaoPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("painelProducaoBody"));
    m_body->setAutoFillBackground(true);
    outer->addWidget(m_body);
    auto *root = new QVBoxLayout(m_body);
    root->setContentsMargins(24, 20, 24, 16);
    root->setSpacing(14);
    root->addWidget(buildHeader());

    root->addWidget(label(tr("Selecione o pedido para visualização dos produtos"), "filterLabel"));
    // The picker and the queue cards share m_fila, so the filter and selection set through one are
    // seen by the other.
    m_picker = new PedidoPicker(*m_fila, context.theme,
                                {tr("Carregando opções..."), tr("Selecione um pedido para visualizar os itens da produção"),
                                 tr("Filtrar pedidos aguardando ou em produção..."),
                                 tr("Nenhum pedido em produção encontrado para exibir."), tr("Entrega: %1"), 300, false},
                                m_body);
    root->addWidget(m_picker);

    // buildEmpty creates m_cartoes, so the connection to the cards must come after these calls.
    m_states = new QStackedWidget(m_body);
    m_states->addWidget(buildEmpty());
    m_states->addWidget(buildLoading());
    m_states->addWidget(buildLoaded());
    root->addWidget(m_states, 1);

    connect(m_picker, &PedidoPicker::escolhido, this, &PainelProducaoPage::selecionar);
    connect(m_picker, &PedidoPicker::limpar, this, &PainelProducaoPage::limparSelecao);
    connect(m_cartoes, &FilaCartoes::escolhido, this, &PainelProducaoPage::selecionar);
    // Changes in the sending state, and row removals or resets, all run refresh so the stack,
    // spinner and shortcuts follow the piece model.
    connect(m_pecas, &PecasProducaoModel::contagensChanged, this, &PainelProducaoPage::refreshFilterBar);
    connect(m_pecas, &PecasProducaoModel::avancandoChanged, this, &PainelProducaoPage::refresh);
    connect(m_pecas, &QAbstractItemModel::rowsRemoved, this, &PainelProducaoPage::refresh);
    connect(m_pecas, &QAbstractItemModel::modelReset, this, &PainelProducaoPage::refresh);
    // A focus change from the model, whether from keys, clicks or an advance, scrolls the card
    // into view and announces it to a screen reader.
    connect(m_pecas, &PecasProducaoModel::focadoChanged, this, [this](int row) {
        m_shortcuts->setFocusedIndex(row);
        scrollToFocus();
        showFocusedCard(true);
    });

    ListShortcutKeys::Handlers keys;
    // The shortcuts only set the model's focus; the view and the shortcut index follow through
    // focadoChanged above.
    keys.setFocusedIndex = [this](int row) { m_pecas->setFocado(row); };
    keys.onEnter = [this](int row) { avancar(row); };
    m_shortcuts = new ListShortcuts(this, keys);
    // The shortcuts stay inactive until an order with visible pieces is loaded; refresh turns them
    // on.
    m_shortcuts->setActive(false);
    // Filtering the whole application lets Alt+digits and Escape work wherever focus sits in this
    // window. It also lets the page watch resizes of its body and of the overlay parent.
    qApp->installEventFilter(this);

    // refresh needs every widget built first. lerFila then shows the picker as loading while the
    // queue is read.
    refresh();
    lerFila();
}

PainelProducaoPage::~PainelProducaoPage()
{
    qApp->removeEventFilter(this);
    // Leaving focus mode here puts the body back into the page and takes the window out of full
    // screen. m_body is a QPointer, so a body already destroyed is skipped.
    if (m_focusMode && m_body)
        setFocusMode(false);
}

QWidget *PainelProducaoPage::buildHeader()
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto *texts = new QVBoxLayout;
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(label(tr("Painel de Produção"), "pageTitle"));
    m_focusBadge = label(tr("Modo Foco Ativo"));
    m_focusBadge->setObjectName(QStringLiteral("focusBadge"));
    m_focusBadge->setWordWrap(false);
    titleRow->addWidget(m_focusBadge);
    titleRow->addStretch();
    texts->addLayout(titleRow);
    m_subtitle = label({}, "muted");
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    m_focusButton = new QPushButton;
    m_focusButton->setObjectName(QStringLiteral("focusMode"));
    m_focusButton->setProperty("variant", QStringLiteral("primary"));
    m_focusButton->setMinimumHeight(38);
    row->addWidget(m_focusButton, 0, Qt::AlignTop);
    connect(m_focusButton, &QPushButton::clicked, this, [this] { setFocusMode(!m_focusMode); });
    return header;
}

QWidget *PainelProducaoPage::buildEmpty()
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("pageColumn"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(6);
    auto *icon = new QLabel;
    icon->setPixmap(SvgIcons::pixmap(QStringLiteral("package"), m_context.theme.color(QStringLiteral("muted-foreground")), 40));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto *title = label(tr("Painel de Produção"), "placeholderHeading");
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto *help = label(tr("Utilize o campo de busca acima ou clique em um dos pedidos prioritários abaixo para "
                          "inicializar a esteira."),
                       "muted");
    help->setAlignment(Qt::AlignCenter);
    column->addWidget(help);
    column->addSpacing(10);
    m_cartoes = new FilaCartoes(*m_fila, m_context.theme, tr("Fila de Prioridades"),
                                tr("Nenhum pedido na fila da fábrica no momento. Tudo limpo!"));
    column->addWidget(m_cartoes, 1);
    scroll->setWidget(content);
    return scroll;
}

QWidget *PainelProducaoPage::buildLoading()
{
    return ProducaoWidgets::loading(tr("Buscando os produtos do ROL..."));
}

QWidget *PainelProducaoPage::buildLoaded()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *heading = new QHBoxLayout;
    auto *icon = new QLabel;
    icon->setPixmap(SvgIcons::pixmap(QStringLiteral("package"), m_context.theme.color(QStringLiteral("primary")), 20));
    heading->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    m_produtosTitle = label({});
    m_produtosTitle->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 700;"));
    texts->addWidget(m_produtosTitle);
    m_produtosDetail = label({}, "muted");
    texts->addWidget(m_produtosDetail);
    heading->addLayout(texts, 1);
    m_reload = new QPushButton(SvgIcons::icon(QStringLiteral("refresh-cw"), m_context.theme.color(QStringLiteral("foreground")), 16),
                               tr("Recarregar"));
    m_reload->setObjectName(QStringLiteral("reloadPedido"));
    heading->addWidget(m_reload, 0, Qt::AlignVCenter);
    column->addLayout(heading);
    // The button reads the selected order again; lerPedido returns at once when nothing is
    // selected (0).
    connect(m_reload, &QPushButton::clicked, this, [this] { lerPedido(m_fila->selecionado()); });

    auto *filters = new QHBoxLayout;
    filters->setSpacing(6);
    const QStringList keys = PecasProducaoModel::filtros();
    for (int i = 0; i < keys.size(); ++i) {
        auto *button = new QPushButton;
        button->setObjectName(QStringLiteral("stageFilter"));
        // The key is stored on the button so refreshFilterBar can find its count and checked
        // state.
        button->setProperty("filtro", keys.at(i));
        button->setCheckable(true);
        button->setMinimumHeight(34);
        // Tooltip numbers match the Alt shortcuts: the first key of filtros() is Alt+1.
        button->setToolTip(tr("Alt + %1").arg(i + 1));
        const QString key = keys.at(i);
        connect(button, &QPushButton::clicked, this, [this, key] {
            m_pecas->setFiltro(key);
            refreshFilterBar();
        });
        filters->addWidget(button);
        m_filterButtons.append(button);
    }
    filters->addStretch();
    m_filterHint = new QLabel(tr("Mude de filtro com <b>Alt + 1..6</b>"));
    m_filterHint->setObjectName(QStringLiteral("filterHint"));
    m_filterHint->setTextFormat(Qt::RichText);
    filters->addWidget(m_filterHint);
    column->addLayout(filters);

    m_view = new QListView;
    m_view->setObjectName(QStringLiteral("pecasView"));
    m_view->setModel(m_pecas);
    m_delegate = new PecaCardDelegate(m_context.theme, m_view);
    auto *delegate = m_delegate;
    m_view->setItemDelegate(delegate);
    m_spinner = new QTimer(this);
    m_spinner->setInterval(kSpinnerStepMs);
    connect(m_spinner, &QTimer::timeout, this, [this] {
        // From the starting 90 the angle goes 120, 150, … 330, 0, 30 and so on.
        m_spinnerAngle = (m_spinnerAngle + 30) % 360;
        m_delegate->setSpinnerAngle(m_spinnerAngle);
        // Only the cards being sent are drawn again.
        for (int row = 0; row < m_pecas->rowCount(); ++row) {
            if (m_pecas->index(row).data(PecasProducaoModel::AvancandoRole).toBool())
                m_view->update(m_pecas->index(row));
        }
    });
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    // The view never takes the keyboard; arrows and Enter reach the page through ListShortcuts
    // instead.
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setUniformItemSizes(true);
    m_view->viewport()->setAutoFillBackground(false);
    m_view->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    connect(delegate, &PecaCardDelegate::avancar, this, &PainelProducaoPage::avancar);
    // A click only focuses the card; advancing comes from the delegate's avancar signal.
    connect(m_view, &QListView::clicked, this, [this](const QModelIndex &index) { m_pecas->setFocado(index.row()); });
    column->addWidget(m_view, 1);
    m_noneAtStage = label(tr("Nenhum item encontrado nesta etapa para este pedido."), "muted");
    m_noneAtStage->setAlignment(Qt::AlignCenter);
    column->addWidget(m_noneAtStage);
    column->addStretch(0);
    return box;
}

QCoro::Task<> PainelProducaoPage::lerFila()
{
    // The page can be destroyed while the request is suspended. The QPointer tells, after
    // co_await, whether members may still be touched.
    QPointer<PainelProducaoPage> self(this);
    m_loadingFila = true;
    refresh();
    PedidoService &pedidos = m_services.pedidos;
    try {
        QList<Pedido> fila = co_await pedidos.getPedidosBySituacao(QStringLiteral("E"));
        if (!self)
            co_return;
        m_fila->setPedidos(fila);
    } catch (const ApiError &error) {
        qCWarning(lcProducao).noquote() << "Erro ao carregar lista de pedidos:" << error.message();
        // The toast needs m_context, which belongs to the page, so it is shown only while the page
        // exists.
        if (self)
            m_context.toaster.error(tr("Erro ao carregar pedidos em produção"));
    }
    if (!self)
        co_return;
    // Loading ends after a failure too, so the picker leaves its loading state either way.
    m_loadingFila = false;
    refresh();
}

void PainelProducaoPage::selecionar(int rol)
{
    // Clearing the filter lets the picker list the whole queue the next time it opens.
    m_picker->filterField()->clear();
    m_fila->setSelecionado(rol);
    m_picker->close();
    lerPedido(rol);
}

void PainelProducaoPage::limparSelecao()
{
    // Raising the generation makes any order read still in flight drop its result when it resumes.
    ++m_generation;
    m_loadingPedido = false;
    m_picker->filterField()->clear();
    m_fila->setSelecionado(0);
    m_pecas->clear();
    refresh();
}

QCoro::Task<> PainelProducaoPage::lerPedido(int rol)
{
    if (rol == 0)
        co_return;
    QPointer<PainelProducaoPage> self(this);
    // Each read takes a new generation, and only the latest applies its result. Example: choosing
    // ROL 10 and then ROL 11 gives generations 1 and 2. If the reply for 10 arrives last, 1 != 2
    // and it is dropped.
    const int generation = ++m_generation;
    m_loadingPedido = true;
    refresh();
    PedidoService &pedidos = m_services.pedidos;
    try {
        const Pedido pedido = co_await pedidos.getPedidoById(rol);
        if (!self || generation != m_generation)
            co_return;
        // A stale read returns before this point, so m_loadingPedido stays true until the latest
        // read resolves.
        m_loadingPedido = false;
        m_pecas->setPedido(pedido);
        refresh();
    } catch (const ApiError &error) {
        qCWarning(lcProducao).noquote() << "Erro ao buscar o pedido detalhado:" << error.message();
        if (!self || generation != m_generation)
            co_return;
        m_context.toaster.error(tr("Falha ao carregar os itens deste pedido."));
        // A failed read drops the selection, which returns the stack to the queue cards.
        limparSelecao();
    }
}

void PainelProducaoPage::avancar(int row)
{
    // No advance happens while an order is loading. Rows out of range, such as -1 when there are
    // no rows, are ignored.
    if (m_loadingPedido || row < 0 || row >= m_pecas->rowCount())
        return;
    // The piece model decides the outcome. End of flow shows its message, Enviar posts the next
    // stage, and any other result does nothing here.
    const PecasProducaoModel::Avanco avanco = m_pecas->iniciarAvanco(row);
    using R = PecasProducaoModel::Avanco::Resultado;
    if (avanco.resultado == R::FimDoFluxo)
        m_context.toaster.error(avanco.mensagem);
    if (avanco.resultado == R::Enviar)
        enviarAvanco(avanco.rol, avanco.item, avanco.proximaEtapa);
}

QCoro::Task<> PainelProducaoPage::enviarAvanco(int rol, int item, QString proximaEtapa)
{
    QPointer<PainelProducaoPage> self(this);
    // Told even when the page, or the whole interface, went meanwhile.
    const OutcomeReporter reporter(m_context.toaster);
    EtapaService &etapas = m_services.etapas;
    // This stays false on an API error, so concluirAvanco learns whether the piece moved.
    bool sucesso = false;
    try {
        // Made before the suspension: GCC 12 destroys a braced temporary of a
        // co_await expression twice.
        QCoro::Task<> move = etapas.atualizarEtapa(rol, item, AtualizarEtapaRequest{proximaEtapa, {}});
        co_await std::move(move);
        sucesso = true;
        reporter.success(tr("Avançado para %1!").arg(Etapas::getEtapaLabel(proximaEtapa)));
    } catch (const ApiError &error) {
        qCWarning(lcProducao).noquote() << "Erro ao atualizar etapa:" << error.message();
        // The server's message is preferred; a generic one is shown when it is empty.
        reporter.error(error.message().isEmpty()
                           ? tr("Erro ao comunicar com o servidor para atualizar a etapa.")
                           : error.message());
    }
    // The piece model hears the outcome, success or not, as long as the page still exists.
    if (self)
        m_pecas->concluirAvanco(rol, item, sucesso);
}

void PainelProducaoPage::refresh()
{
    // Loaded means an order sits in the piece model and no newer read is pending. While a read
    // runs, the loading page wins even if an older order is still held.
    const bool loaded = m_pecas->rol() != 0 && !m_loadingPedido;
    m_picker->setCarregando(m_loadingFila);
    // The title is the queue's full title when the order is in the queue, the bare ROL when it is
    // not, and empty when nothing is loaded.
    m_picker->setTitulo(loaded && m_fila->find(m_pecas->rol()) ? FilaPedidosModel::titulo(*m_fila->find(m_pecas->rol()))
                        : loaded ? tr("ROL #%1").arg(m_pecas->rol())
                                 : QString());
    m_states->setCurrentIndex(m_loadingPedido ? Carregando : loaded ? Carregado : Vazio);
    m_focusBadge->setVisible(m_focusMode);
    m_subtitle->setText(m_focusMode ? tr("Navegue pelas setas do teclado (↓ ↑) e pressione Enter ou Espaço para avançar.")
                                    : tr("Gestão operacional por Pedido"));
    m_focusButton->setText(m_focusMode ? tr("Sair do Modo Foco (Esc)") : tr("Modo Foco (Produção)"));
    m_focusButton->setIcon(SvgIcons::icon(m_focusMode ? QStringLiteral("minimize") : QStringLiteral("maximize"),
                                          m_context.theme.color(QStringLiteral("primary-foreground")), 16));
    m_produtosTitle->setText(tr("Produtos (%1)").arg(m_pecas->totalPecas()));
    m_produtosDetail->setText(tr("Detalhe dos itens do ROL #%1").arg(m_pecas->rol()));
    m_reload->setEnabled(!m_pecas->avancando());
    // The timer runs only while some piece is being sent. Comparing first avoids restarting a
    // running timer.
    if (m_pecas->avancando() != m_spinner->isActive())
        m_pecas->avancando() ? m_spinner->start() : m_spinner->stop();
    const bool some = m_pecas->rowCount() > 0;
    m_view->setVisible(some);
    m_noneAtStage->setVisible(!some);
    // Keys act only when an order is loaded and the current filter shows at least one piece.
    m_shortcuts->setActive(loaded && some);
    m_shortcuts->setItemCount(m_pecas->rowCount());
    m_shortcuts->setFocusedIndex(m_pecas->focado());
    // A plain refresh moves the current index without announcing it to the reader.
    showFocusedCard(false);
    refreshFilterBar();
}

void PainelProducaoPage::refreshFilterBar()
{
    // In focus mode the body covers the overlay parent, so its full-screen width counts against
    // the 900 px threshold.
    const bool wide = m_body->width() >= 900;
    m_filterHint->setVisible(wide);
    for (QPushButton *button : m_filterButtons) {
        const QString key = button->property("filtro").toString();
        const QString name = key == PecasProducaoModel::todas() ? tr("Todos os Itens") : Etapas::getEtapaLabel(key);
        button->setText(QStringLiteral("%1  %2").arg(name).arg(m_pecas->contagem(key)));
        button->setMinimumWidth(button->sizeHint().width());
        button->setChecked(key == m_pecas->filtro());
        // The variant property is read by the style sheet only when the widget is polished, hence
        // the unpolish and polish after it changes.
        button->setProperty("variant", key == m_pecas->filtro() ? QStringLiteral("primary") : QString());
        button->style()->unpolish(button);
        button->style()->polish(button);
        // Narrow windows have no room for the hint: each button shows its key.
        if (wide)
            button->setToolTip({});
        else
            button->setToolTip(tr("Alt + %1").arg(m_filterButtons.indexOf(button) + 1));
    }
}

void PainelProducaoPage::scrollToFocus()
{
    if (m_pecas->rowCount() > 0)
        m_view->scrollTo(m_pecas->index(m_pecas->focado()), QAbstractItemView::EnsureVisible);
}

// The highlighted card is the view's current item, which a screen reader
// reads as focused (with its stage and what Enter does). The view never takes
// the keyboard, so Qt tells nothing when the arrows or an advance move the
// highlight: the reader is told here.
void PainelProducaoPage::showFocusedCard(bool announce)
{
    if (m_pecas->rowCount() == 0)
        return;
    const QModelIndex card = m_pecas->index(m_pecas->focado());
    // The current index is set only when it differs. NoUpdate leaves the selection, which this
    // view disables, untouched.
    if (m_view->currentIndex() != card)
        m_view->selectionModel()->setCurrentIndex(card, QItemSelectionModel::NoUpdate);
    if (!announce || !m_shortcuts->isActive() || !m_view->isVisible() || !QAccessible::isActive())
        return;
    // The card is reached as cell (row, 0) of the view's table interface, and the focus event
    // names it by its child index.
    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(m_view);
    QAccessibleInterface *cell =
        view && view->tableInterface() ? view->tableInterface()->cellAt(card.row(), 0) : nullptr;
    if (!cell)
        return;
    QAccessibleEvent event(m_view, QAccessible::Focus);
    event.setChild(view->indexOfChild(cell));
    QAccessible::updateAccessibility(&event);
}

bool PainelProducaoPage::eventFilter(QObject *watched, QEvent *event)
{
    // Resizes of the overlay parent keep the covering body the same size.
    if (m_overlayParent && watched == m_overlayParent.data() && event->type() == QEvent::Resize)
        placeOverlay();
    // The filter hint shows only where there is room for it.
    if (watched == m_body.data() && event->type() == QEvent::Resize)
        refreshFilterBar();
    // Leaving full screen by any other means also leaves focus mode, so the body does not stay
    // over the frame.
    if (m_focusMode && watched == window() && event->type() == QEvent::WindowStateChange &&
        !(window()->windowState() & Qt::WindowFullScreen))
        setFocusMode(false);
    // Past this point only key presses while the page is visible matter; every other event passes
    // on.
    if (event->type() != QEvent::KeyPress || !isVisible())
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    QWidget *focus = QApplication::focusWidget();
    // A key counts only once, as delivered to this window's focus widget (or to the window when
    // nothing has focus), and never while typing in a field. Without this check, one press would
    // be seen at each object it passes through.
    if (!widget || widget->window() != window() || widget != (focus ? focus : window()) ||
        TypingFocus::isTyping(focus))
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    // Alt+3 gives Key_3 - Key_1 = 2, the third key of filtros().
    if (key->modifiers() == Qt::AltModifier && key->key() >= Qt::Key_1 && key->key() <= Qt::Key_6) {
        m_pecas->setFiltro(PecasProducaoModel::filtros().at(key->key() - Qt::Key_1));
        refreshFilterBar();
        return true;
    }
    if (key->key() == Qt::Key_Escape && m_focusMode) {
        setFocusMode(false);
        return true;
    }
    // Other keys go on to their target unhandled.
    return false;
}

// Focus mode: the window goes full screen and the page's body covers the
// frame (the window's toasts still show above it).
void PainelProducaoPage::setFocusMode(bool on)
{
    if (on == m_focusMode)
        return;
    QWidget *top = window();
    if (on) {
        // Climbs to the ancestor that is a direct child of the window; the body will cover that
        // widget.
        QWidget *cover = this;
        while (cover->parentWidget() && cover->parentWidget() != top)
            cover = cover->parentWidget();
        // When the page is itself the window's child, there is nothing to cover and the body stays
        // in the page.
        m_overlayParent = cover == this ? nullptr : cover;
        m_focusMode = true;
        if (m_overlayParent) {
            // The body is placed, shown and raised after reparenting, because a widget given a new
            // parent starts hidden.
            m_body->setParent(m_overlayParent);
            m_overlayParent->installEventFilter(this);
            placeOverlay();
            m_body->show();
            m_body->raise();
        }
        // Saved before going full screen so that leaving restores a maximized or normal window.
        m_wasMaximized = top->isMaximized();
        // The window filter catches state changes, such as leaving full screen outside this page.
        top->installEventFilter(this);
        top->showFullScreen();
    } else {
        m_focusMode = false;
        top->removeEventFilter(this);
        if (m_overlayParent) {
            m_overlayParent->removeEventFilter(this);
            // The body goes back into the page's outer layout, the one it was first added to.
            layout()->addWidget(m_body);
            m_body->show();
        }
        m_overlayParent = nullptr;
        // Only a window still in full screen is restored; one that already left it is left as it
        // is.
        if (top->isFullScreen())
            m_wasMaximized ? top->showMaximized() : top->showNormal();
    }
    // refresh updates the badge, subtitle and button text for the new mode.
    refresh();
    scrollToFocus();
}

void PainelProducaoPage::placeOverlay()
{
    if (m_overlayParent)
        m_body->setGeometry(m_overlayParent->rect());
}
