/*
 * Previews and prints an order's labels in a modal dialog. It opens either by ROL, which loads the
 * order in a coroutine, or with an order already at hand; a generation counter makes any answer
 * for an earlier opening be dropped. The body is a stack of loading, empty and label pages, and
 * the footer with the print button shows only with the labels page. Printing moves through Idle,
 * Printing, then Success or Error and back to Idle, with the delays run through m_schedule. The
 * size picked in the settings strip sets the format for both the preview and the print.
 */
#include "features/etiquetas/EtiquetasPedidoModal.h"

#include "api/ApiError.h"
#include "features/etiquetas/EtiquetasPreview.h"
#include "features/etiquetas/EtiquetasPrinter.h"
#include "services/PedidoService.h"
#include "ui/DialogBackdrop.h"
#include "ui/Spinner.h"
#include "ui/SvgIcons.h"
#include "ui/Theme.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcLabels, "spinwell.labels")

namespace {
const QColor kSuccess(QStringLiteral("#16a34a"));
const QColor kError(QStringLiteral("#dc2626"));
} // namespace

EtiquetasPedidoModal::EtiquetasPedidoModal(PedidoService &pedidos, Theme &theme, QWidget *parent)
    : QDialog(parent)
    , m_pedidos(pedidos)
    , m_destination(PrintDestinations::systemDialog(tr("Imprimir Etiquetas")))
    , m_schedule([](int delayMs, QObject *context, std::function<void()> callback) {
        QTimer::singleShot(delayMs, context, std::move(callback));
    })
    , m_format(&EtiquetaFormato::of(EtiquetaFormato::Tamanho::Media))
{
    setObjectName(QStringLiteral("etiquetasDialog"));
    setModal(true);
    DialogBackdrop::closeOnPress(this);
    setWindowTitle(tr("Etiquetas do Pedido"));
    resize(900, 620);

    auto *root = new QVBoxLayout(this);
    root->addWidget(buildHeader());
    root->addWidget(buildSettings());
    root->addWidget(buildBody(), 1);
    root->addWidget(buildFooter());
    // Stays on the loading page until an order, or its absence, is shown.
    showBody(Body::Loading);
    // Kept by its screen across theme changes, so its icons follow them.
    connect(&theme, &Theme::changed, this, [this, &theme] { paintIcons(theme); });
    paintIcons(theme);
}

void EtiquetasPedidoModal::paintIcons(const Theme &theme)
{
    const QColor foreground = theme.color(QStringLiteral("foreground"));
    m_titleIcon->setPixmap(SvgIcons::pixmap(QStringLiteral("tag"), theme.color(QStringLiteral("primary")), 26));
    m_settingsButton->setIcon(SvgIcons::icon(QStringLiteral("settings"), foreground));
    m_closeButton->setIcon(SvgIcons::icon(QStringLiteral("x"), foreground));
    QColor faded = theme.color(QStringLiteral("muted-foreground"));
    faded.setAlphaF(0.5);
    m_emptyIcon->setPixmap(SvgIcons::pixmap(QStringLiteral("tag"), faded, 48));
    m_print->setIcon(SvgIcons::icon(QStringLiteral("printer"), theme.color(QStringLiteral("primary-foreground"))));
}

EtiquetasPedidoModal::~EtiquetasPedidoModal() = default;

QWidget *EtiquetasPedidoModal::buildHeader()
{
    auto *header = new QWidget;
    auto *layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    m_titleIcon = new QLabel;
    layout->addWidget(m_titleIcon);
    auto *titles = new QVBoxLayout;
    auto *title = new QLabel(tr("Etiquetas do Pedido"));
    title->setObjectName(QStringLiteral("cardValue"));
    titles->addWidget(title);
    m_subtitle = new QLabel(tr("Carregando..."));
    m_subtitle->setObjectName(QStringLiteral("muted"));
    titles->addWidget(m_subtitle);
    layout->addLayout(titles, 1);

    m_settingsButton = new QToolButton;
    m_settingsButton->setObjectName(QStringLiteral("etiquetasSettings"));
    m_settingsButton->setCheckable(true);
    m_settingsButton->setAutoRaise(true);
    m_settingsButton->setToolTip(tr("Configurações"));
    // The size strip is shown only while the settings button is checked; reject unchecks it.
    connect(m_settingsButton, &QToolButton::toggled, this, [this](bool on) { m_settings->setVisible(on); });
    layout->addWidget(m_settingsButton, 0, Qt::AlignTop);
    m_closeButton = new QToolButton;
    m_closeButton->setAutoRaise(true);
    m_closeButton->setToolTip(tr("Fechar"));
    connect(m_closeButton, &QToolButton::clicked, this, &QDialog::reject);
    layout->addWidget(m_closeButton, 0, Qt::AlignTop);
    return header;
}

QWidget *EtiquetasPedidoModal::buildSettings()
{
    m_settings = new QWidget;
    m_settings->setObjectName(QStringLiteral("etiquetasSizes"));
    auto *layout = new QHBoxLayout(m_settings);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->addWidget(new QLabel(tr("Tamanho da etiqueta:")));
    m_sizes = new QButtonGroup(this);
    for (const EtiquetaFormato &format : EtiquetaFormato::all()) {
        auto *button = new QPushButton(tr("%1 (%2)").arg(format.nome, format.descricao));
        button->setCheckable(true);
        // Compared by address, since all() and of() hand out references into the same static list.
        button->setChecked(&format == m_format);
        // The button's id is the enum value, which setFormato and the idClicked handler both rely
        // on.
        m_sizes->addButton(button, static_cast<int>(format.tamanho));
        layout->addWidget(button);
    }
    layout->addStretch();
    connect(m_sizes, &QButtonGroup::idClicked, this,
            [this](int id) { setFormato(static_cast<EtiquetaFormato::Tamanho>(id)); });
    m_settings->hide();
    return m_settings;
}

QWidget *EtiquetasPedidoModal::buildBody()
{
    // Pages are added as loading, empty, then labels, at indices 0, 1 and 2; showBody uses the
    // Body value as the index.
    m_body = new QStackedWidget;

    auto *loading = new QWidget;
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addStretch();
    loadingLayout->addWidget(new Spinner(28), 0, Qt::AlignHCenter);
    loadingLayout->addWidget(new QLabel(tr("Carregando pedido...")), 0, Qt::AlignHCenter);
    loadingLayout->addStretch();
    m_body->addWidget(loading);

    auto *empty = new QWidget;
    empty->setObjectName(QStringLiteral("etiquetasEmpty"));
    auto *emptyLayout = new QVBoxLayout(empty);
    emptyLayout->addStretch();
    m_emptyIcon = new QLabel;
    emptyLayout->addWidget(m_emptyIcon, 0, Qt::AlignHCenter);
    auto *emptyTitle = new QLabel(tr("Nenhum produto encontrado"));
    emptyTitle->setObjectName(QStringLiteral("cardValue"));
    emptyLayout->addWidget(emptyTitle, 0, Qt::AlignHCenter);
    auto *emptyText = new QLabel(tr("Este pedido não possui produtos para gerar etiquetas."));
    emptyText->setObjectName(QStringLiteral("muted"));
    emptyLayout->addWidget(emptyText, 0, Qt::AlignHCenter);
    emptyLayout->addStretch();
    m_body->addWidget(empty);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_preview = new EtiquetasPreview;
    scroll->setWidget(m_preview);
    m_body->addWidget(scroll);
    return m_body;
}

QWidget *EtiquetasPedidoModal::buildFooter()
{
    m_footer = new QWidget;
    auto *layout = new QHBoxLayout(m_footer);
    layout->setContentsMargins(0, 0, 0, 0);
    m_count = new QLabel;
    m_count->setObjectName(QStringLiteral("muted"));
    layout->addWidget(m_count);
    m_statusIcon = new QLabel;
    m_statusIcon->hide();
    layout->addWidget(m_statusIcon);
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("printStatus"));
    m_status->hide();
    layout->addWidget(m_status);
    layout->addStretch();
    m_printSpinner = new Spinner(16);
    m_printSpinner->hide();
    layout->addWidget(m_printSpinner);
    m_print = new QPushButton(tr("Imprimir Etiquetas"));
    m_print->setObjectName(QStringLiteral("printLabels"));
    m_print->setProperty("variant", QStringLiteral("primary"));
    // Default button, so Enter in the dialog prints.
    m_print->setDefault(true);
    connect(m_print, &QPushButton::clicked, this, &EtiquetasPedidoModal::print);
    layout->addWidget(m_print);
    return m_footer;
}

void EtiquetasPedidoModal::openForRol(int rol)
{
    // Marks the labels as loaded here, so reject clears them again.
    m_readByRol = true;
    m_rol = rol;
    m_labels.clear();
    m_subtitle->setText(tr("Carregando..."));
    showBody(Body::Loading);
    open();
    load(rol);
}

void EtiquetasPedidoModal::openForPedido(const Pedido &pedido)
{
    m_readByRol = false;
    ++m_loadGeneration; // an answer for an earlier opening no longer counts
    showPedido(pedido);
    open();
}

QCoro::Task<> EtiquetasPedidoModal::load(int rol)
{
    // Taken before the await; any later openForRol, openForPedido or reject bumps the counter and
    // makes this answer stale.
    const int generation = ++m_loadGeneration;
    // The dialog may be destroyed while the request is pending, so the pointer is checked before
    // any member is touched.
    QPointer<EtiquetasPedidoModal> self(this);
    std::optional<Pedido> pedido;
    try {
        pedido = co_await m_pedidos.getPedidoById(rol);
    } catch (const ApiError &error) {
        qCWarning(lcLabels) << "Erro ao carregar pedido:" << error.message();
    }
    // Self is checked first because reading m_loadGeneration needs a live dialog.
    if (!self || generation != m_loadGeneration)
        co_return;
    showPedido(pedido);
}

void EtiquetasPedidoModal::showPedido(const std::optional<Pedido> &pedido)
{
    // No order gives an empty list, which picks the empty page and hides the footer.
    m_labels = pedido ? EtiquetaPedido::fromPedido(*pedido) : QList<EtiquetaPedido>();
    if (pedido) {
        m_rol = pedido->rol;
        m_subtitle->setText(tr("ROL #%1 - %2").arg(pedido->rol).arg(etiquetasCount(m_labels.size())));
    } else {
        // Without the order the header keeps waiting and there is nothing to print.
        m_subtitle->setText(tr("Carregando..."));
    }
    m_preview->setLabels(m_labels, *m_format);
    showBody(m_labels.isEmpty() ? Body::Empty : Body::Labels);
    updateCounts();
    Q_EMIT loaded();
}

void EtiquetasPedidoModal::showBody(Body body)
{
    m_body->setCurrentIndex(static_cast<int>(body));
    m_footer->setVisible(body == Body::Labels);
}

void EtiquetasPedidoModal::setFormato(EtiquetaFormato::Tamanho tamanho)
{
    m_format = &EtiquetaFormato::of(tamanho);
    // Checks the matching size button so the group stays in step when this is called other than by
    // a click.
    m_sizes->button(static_cast<int>(tamanho))->setChecked(true);
    m_preview->setLabels(m_labels, *m_format);
    updateCounts();
}

void EtiquetasPedidoModal::updateCounts()
{
    m_count->setText(tr("%1 • Tamanho: %2").arg(etiquetasCount(m_labels.size()), m_format->descricao));
}

void EtiquetasPedidoModal::setPrintState(PrintState state)
{
    m_printState = state;
    const bool printing = state == PrintState::Printing;
    m_print->setEnabled(!printing);
    m_print->setText(printing ? tr("Preparando...") : tr("Imprimir Etiquetas"));
    m_printSpinner->setVisible(printing);
    // The status icon and text appear only after a print has succeeded or failed.
    const bool reported = state == PrintState::Success || state == PrintState::Error;
    m_status->setVisible(reported);
    m_statusIcon->setVisible(reported);
    if (reported) {
        const bool success = state == PrintState::Success;
        const QColor color = success ? kSuccess : kError;
        m_statusIcon->setPixmap(
            SvgIcons::pixmap(success ? QStringLiteral("check") : QStringLiteral("circle-alert"), color, 16));
        m_status->setText(success ? tr("Enviado para impressão!") : tr("Erro ao imprimir. Tente novamente."));
        m_status->setStyleSheet(QStringLiteral("color:%1;").arg(color.name()));
    }
    Q_EMIT printStateChanged(state);
}

void EtiquetasPedidoModal::print()
{
    // Repeat clicks while printing and an empty label list are ignored.
    if (m_printState == PrintState::Printing || m_labels.isEmpty())
        return;
    setPrintState(PrintState::Printing);
    // A moment for the window to settle before the system dialog takes over.
    m_schedule(500, this, [this, labels = m_labels, format = m_format] {
        // reject sets Idle, so a print still pending when the dialog closes never runs.
        if (m_printState != PrintState::Printing)
            return; // closed in the meantime
        const EtiquetasPrinter::Result result = EtiquetasPrinter::print(labels, *format, m_destination, this);
        switch (result.outcome) {
        case EtiquetasPrinter::Outcome::Cancelled:
            setPrintState(PrintState::Idle);
            return;
        case EtiquetasPrinter::Outcome::Failed:
            qCWarning(lcLabels) << "Erro ao imprimir:" << result.error;
            setPrintState(PrintState::Error);
            return;
        case EtiquetasPrinter::Outcome::Printed:
            setPrintState(PrintState::Success);
            // The success message returns to Idle after 3 s unless another state replaced it in
            // the meantime.
            m_schedule(3000, this, [this] {
                if (m_printState == PrintState::Success)
                    setPrintState(PrintState::Idle);
            });
            return;
        }
    });
}

void EtiquetasPedidoModal::reject()
{
    // Back to Idle first, so a delayed print or success timer finds the state changed and does
    // nothing.
    setPrintState(PrintState::Idle);
    m_settingsButton->setChecked(false);
    // Only a ROL opening drops its labels and stale load; an order given by openForPedido is kept.
    if (m_readByRol) {
        ++m_loadGeneration;
        m_labels.clear();
        m_preview->setLabels({}, *m_format);
    }
    QDialog::reject();
}
