/*
 * Builds the dashboard page from a DashboardModel and a RecentOrdersModel, and redraws all of it
 * in refresh() whenever the model or the auth store signals a change. Showing the page calls
 * open() on the model, which starts its periodic reads, and hiding it calls close().
 * RecentOrdersDelegate draws the recent-orders table. fitColumns() sizes its columns after each
 * refresh and whenever the table is shown or changes font or style. The shortcut buttons are
 * rebuilt from the user's permissions whenever authentication changes, and clicking a shortcut or
 * an order row navigates through the screen context.
 */
#include "pages/inicio/DashboardPage.h"

#include "components/FormatCurrency.h"
#include "pages/inicio/DashboardModel.h"
#include "pages/inicio/InicioShortcuts.h"
#include "pages/inicio/RecentOrdersDelegate.h"
#include "pages/inicio/RecentOrdersModel.h"
#include "session/AuthStore.h"
#include "ui/PageIcons.h"
#include "ui/IconLabel.h"
#include "ui/SvgIcons.h"
#include "ui/Theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Creates a parentless label with an optional object name for style-sheet selectors. It gets its
// parent once it is added to a layout that belongs to a widget.
QLabel *label(const QString &text, const char *name = nullptr)
{
    auto *l = new QLabel(text);
    if (name)
        l->setObjectName(QLatin1String(name));
    return l;
}
} // namespace

DashboardPage::DashboardPage(const ScreenContext &context, Services services, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_model(new DashboardModel(services.dashboard, this))
    , m_orders(new RecentOrdersModel(this))
{
    setObjectName(QStringLiteral("dashboardPage"));
    auto *outer = new QHBoxLayout(this);
    auto *column = new QWidget;
    // Caps the content at 1400 pixels wide; the outer horizontal layout holds this single column.
    column->setMaximumWidth(1400);
    outer->addWidget(column);
    auto *root = new QVBoxLayout(column);
    root->setSpacing(14);

    auto *top = new QHBoxLayout;
    auto *hello = new QVBoxLayout;
    m_greeting = new IconLabel(m_context.theme, QStringLiteral("hand"), QStringLiteral("primary"), IconLabel::Side::After);
    m_greeting->setIconSize(24);
    m_greeting->setObjectName(QStringLiteral("greeting"));
    m_greeting->setStyleSheet(QStringLiteral("font-size:22px; font-weight:700;"));
    hello->addWidget(m_greeting);
    hello->addWidget(label(tr("Aqui está o resumo da sua lavanderia hoje."), "muted"));
    top->addLayout(hello, 1);
    m_since = new IconLabel(m_context.theme, QStringLiteral("clock"), QStringLiteral("muted-foreground"));
    m_since->setObjectName(QStringLiteral("chip"));
    m_since->setIconSize(12);
    m_since->setStyleSheet(QStringLiteral("background: rgba(100, 116, 139, 0.15);"));
    top->addWidget(m_since, 0, Qt::AlignVCenter);
    m_refresh = new QPushButton(SvgIcons::icon(QStringLiteral("refresh-cw"), m_context.theme.color(QStringLiteral("foreground"))),
                                tr("Atualizar Status"));
    m_refresh->setObjectName(QStringLiteral("refreshDashboard"));
    // The returned task is discarded. read() already ignores overlapping calls, and refresh()
    // disables this button while the model is reading.
    connect(m_refresh, &QPushButton::clicked, this, [this] { m_model->refresh(); });
    top->addWidget(m_refresh);
    root->addLayout(top);

    // Shown only while the model holds an error text; the figures and the table below keep the
    // last summary meanwhile.
    m_errorBox = new QFrame;
    m_errorBox->setObjectName(QStringLiteral("errorBox"));
    auto *error = new QHBoxLayout(m_errorBox);
    auto *alert = new QLabel;
    alert->setPixmap(SvgIcons::pixmap(QStringLiteral("circle-alert"), QColor(QStringLiteral("#dc2626")), 20));
    error->addWidget(alert, 0, Qt::AlignTop);
    auto *errorTexts = new QVBoxLayout;
    m_errorText = label({});
    m_errorText->setObjectName(QStringLiteral("dashboardError"));
    m_errorText->setStyleSheet(QStringLiteral("font-weight:600;"));
    errorTexts->addWidget(m_errorText);
    errorTexts->addWidget(label(tr("Verifique sua conexão e tente novamente.")));
    auto *retry = new QPushButton(tr("Tentar novamente"));
    retry->setObjectName(QStringLiteral("linkButton"));
    retry->setCursor(Qt::PointingHandCursor);
    connect(retry, &QPushButton::clicked, this, [this] { m_model->refresh(); });
    errorTexts->addWidget(retry, 0, Qt::AlignLeft);
    error->addLayout(errorTexts, 1);
    root->addWidget(m_errorBox);

    auto *figures = new QHBoxLayout;
    // The three cards are created in this fixed order, and refresh() addresses them as
    // m_figures[0], [1] and [2], so a change of order here must be mirrored there.
    for (const QString &title : {tr("Pedidos em Andamento"), tr("Faturamento Mensal"), tr("Clientes Ativos")}) {
        auto *card = new QFrame;
        card->setObjectName(QStringLiteral("card"));
        auto *layout = new QVBoxLayout(card);
        layout->addWidget(label(title, "cardTitle"));
        QLabel *figure = label({}, "figure");
        layout->addWidget(figure);
        m_figures.append(figure);
        figures->addWidget(card);
    }
    root->addLayout(figures);

    auto *lower = new QHBoxLayout;
    auto *recent = new QFrame;
    recent->setObjectName(QStringLiteral("card"));
    auto *recentLayout = new QVBoxLayout(recent);
    auto *recentTop = new QHBoxLayout;
    auto *recentTitles = new QVBoxLayout;
    recentTitles->addWidget(label(tr("Pedidos Recentes"), "cardValue"));
    recentTitles->addWidget(label(tr("Últimos pedidos registrados no sistema"), "muted"));
    recentTop->addLayout(recentTitles, 1);
    m_badge = label({}, "chip");
    m_badge->setStyleSheet(QStringLiteral("background: rgba(100, 116, 139, 0.15);"));
    recentTop->addWidget(m_badge, 0, Qt::AlignTop);
    recentLayout->addLayout(recentTop);
    // Page 0 is the table, page 1 the loading text and page 2 the empty state. refresh() picks
    // among them by these indices, so the order of the addWidget calls matters.
    m_ordersStack = new QStackedWidget;
    // Drawn as the lists' grid: its header, stripes, hover tint and padding,
    // each row tall enough for its second line.
    m_table = new QTableView;
    m_table->setObjectName(QStringLiteral("recentOrders"));
    m_table->setModel(m_orders);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setShowGrid(false);
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *delegate = new RecentOrdersDelegate(m_context.theme, *m_table);
    m_table->setItemDelegate(delegate);
    m_table->verticalHeader()->hide();
    // Fixed mode keeps the view from resizing rows to their contents; every row takes the
    // delegate's computed height instead.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(delegate->rowHeight());
    QHeaderView *header = m_table->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setHighlightSections(false);
    header->setSectionsClickable(false);
    header->setSectionResizeMode(QHeaderView::Fixed);
    // Only the customer column stretches into the leftover width; fitColumns() sets every other
    // column by hand.
    header->setSectionResizeMode(RecentOrdersModel::Cliente, QHeaderView::Stretch);
    // The theme's style sheet sets the face once the table is polished.
    m_table->installEventFilter(this);
    m_table->setCursor(Qt::PointingHandCursor);
    // Any click on a row opens the orders page; the clicked index is not used.
    connect(m_table, &QTableView::clicked, this, [this] { m_context.navigate(QStringLiteral("Pedidos")); });
    m_ordersStack->addWidget(m_table);
    auto *loading = label(tr("Carregando..."), "muted");
    loading->setAlignment(Qt::AlignCenter);
    m_ordersStack->addWidget(loading);
    auto *empty = new QWidget;
    auto *emptyLayout = new QVBoxLayout(empty);
    auto *emptyIcon = new QLabel;
    emptyIcon->setPixmap(SvgIcons::pixmap(QStringLiteral("package"), m_context.theme.color(QStringLiteral("muted-foreground")), 32));
    emptyIcon->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(emptyIcon);
    auto *emptyText = label(tr("Nenhum pedido encontrado"), "muted");
    emptyText->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(emptyText);
    m_ordersStack->addWidget(empty);
    recentLayout->addWidget(m_ordersStack, 1);
    lower->addWidget(recent, 2);

    // Hidden by rebuildShortcuts() when the user may use none of the shortcuts.
    m_shortcutsBox = new QFrame;
    m_shortcutsBox->setObjectName(QStringLiteral("card"));
    auto *shortcutsLayout = new QVBoxLayout(m_shortcutsBox);
    shortcutsLayout->addWidget(label(tr("Ações Rápidas"), "cardValue"));
    shortcutsLayout->addWidget(label(tr("Acesso direto"), "muted"));
    m_shortcuts = new QGridLayout;
    shortcutsLayout->addLayout(m_shortcuts);
    shortcutsLayout->addStretch();
    lower->addWidget(m_shortcutsBox, 1, Qt::AlignTop);
    root->addLayout(lower, 1);

    m_monthLine = label({}, "muted");
    m_monthLine->setObjectName(QStringLiteral("monthLine"));
    m_monthLine->setAlignment(Qt::AlignCenter);
    root->addWidget(m_monthLine);

    connect(m_model, &DashboardModel::changed, this, &DashboardPage::refresh);
    // A login or a permission change can alter both the shortcut set and the name in the greeting.
    connect(&m_context.auth, &AuthStore::changed, this, [this] {
        rebuildShortcuts();
        refresh();
    });
    // Fills the widgets once before any read. The model has no summary yet, so refresh() shows a
    // default-constructed DashboardResumo.
    rebuildShortcuts();
    refresh();
}

DashboardPage::~DashboardPage() = default;

bool DashboardPage::eventFilter(QObject *watched, QEvent *event)
{
    // Show, font and style changes all alter the metrics fitColumns() measures with, and the style
    // sheet applies the table's font only once the table is polished.
    if (watched == m_table
        && (event->type() == QEvent::Show || event->type() == QEvent::FontChange
            || event->type() == QEvent::StyleChange))
        fitColumns();
    return QWidget::eventFilter(watched, event);
}

void DashboardPage::fitColumns()
{
    // Rows change in place, which the header does not measure again: every
    // column but the customer's shows its values whole.
    // The view would measure only the rows it shows, none while hidden.
    QHeaderView *header = m_table->horizontalHeader();
    // The option carries only the table's font, which is what the delegate's sizeHint() reads to
    // measure the main line.
    QStyleOptionViewItem option;
    option.font = m_table->font();
    option.fontMetrics = m_table->fontMetrics();
    for (int column = 0; column < RecentOrdersModel::ColumnCount; ++column) {
        if (column == RecentOrdersModel::Cliente)
            continue;
        // Starts from the header's own hint so a column is never narrower than its title, then
        // widens to the widest cell as the delegate measures it. For example, a 40 px header with
        // cells of 56 and 72 px gives 72.
        int width = header->sectionSizeHint(column);
        for (int row = 0; row < m_orders->rowCount(); ++row)
            width = std::max(width, m_table->itemDelegate()->sizeHint(option, m_orders->index(row, column)).width());
        header->resizeSection(column, width);
    }
}

void DashboardPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Opening on every show means each return to the page does a non-forced read and restarts the
    // one-minute timer.
    m_model->open();
}

void DashboardPage::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_model->close();
}

void DashboardPage::rebuildShortcuts()
{
    // Empties the grid by taking item 0 until none is left, deleting each old button together with
    // its layout item.
    while (QLayoutItem *item = m_shortcuts->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<InicioShortcut> shortcuts = InicioShortcuts::dashboard(m_context.auth);
    // The whole card hides when the permission filter leaves no shortcut.
    m_shortcutsBox->setVisible(!shortcuts.isEmpty());
    for (qsizetype i = 0; i < shortcuts.size(); ++i) {
        const InicioShortcut &shortcut = shortcuts[i];
        auto *button = new QPushButton(
            SvgIcons::icon(m_context.icons.iconFor(shortcut.label), m_context.theme.color(QStringLiteral("primary"))),
            shortcut.label + QLatin1Char('\n') + shortcut.description);
        button->setObjectName(QStringLiteral("dashboardShortcut"));
        button->setMinimumHeight(56);
        // The label doubles as the page name handed to navigate(). It is copied into the lambda so
        // the button does not depend on the temporary list.
        const QString page = shortcut.label;
        connect(button, &QPushButton::clicked, this, [this, page] { m_context.navigate(page); });
        // Two buttons per row: indices 0 and 1 fill row 0, and index 2 starts row 1 in column 0.
        m_shortcuts->addWidget(button, int(i / 2), int(i % 2));
    }
}

void DashboardPage::refresh()
{
    m_greeting->setText(m_model->greeting(m_context.auth.userName()));
    m_since->setText(m_model->since());
    // since() is empty before the first successful read, which hides the chip.
    m_since->setVisible(!m_model->since().isEmpty());
    m_refresh->setEnabled(!m_model->isRefreshing());
    m_errorBox->setVisible(!m_model->error().isEmpty());
    m_errorText->setText(m_model->error());
    const std::optional<DashboardResumo> &resumo = m_model->resumo();
    // Without a summary yet, a default-constructed one feeds the widgets, so only the placeholder
    // case needs its own branch.
    const DashboardResumo shown = resumo.value_or(DashboardResumo());
    // Placeholders appear only during the very first read; later refreshes keep the previous
    // numbers on screen while reading.
    const bool placeholders = m_model->isFirstLoading();
    m_figures[0]->setText(placeholders ? QStringLiteral("…") : QString::number(shown.pedidosEmAndamento));
    m_figures[1]->setText(placeholders ? QStringLiteral("…") : formatCurrency(shown.faturamentoMensal));
    m_figures[2]->setText(placeholders ? QStringLiteral("…") : QString::number(shown.clientesAtivos));
    // setOrders() changes rows in place, which the header does not measure again, hence the
    // fitColumns() call right after.
    m_orders->setOrders(shown.pedidosRecentes);
    fitColumns();
    m_badge->setText(tr("%1 pedidos").arg(shown.pedidosRecentes.size()));
    // The loading text during the first read; after that, the empty state when there are no
    // orders, else the table.
    m_ordersStack->setCurrentIndex(placeholders ? 1 : (shown.pedidosRecentes.isEmpty() ? 2 : 0));
    m_monthLine->setText(m_model->monthLine());
    // monthLine() stays empty until a summary has been read, so the line is hidden before then.
    m_monthLine->setVisible(!m_model->monthLine().isEmpty());
}
