/*
 * Shows records as a table with a title, a status line, an optional refresh button, a filter area
 * and a paging footer. DataGridModel holds columns and records, and DataGridDelegate paints each
 * row with the colours from refreshColors. An event filter on the table's viewport turns mouse
 * events into hover, action clicks, row clicks, double clicks and a per-row action menu. The grid
 * never loads data itself: page, page-size, sort and refresh requests go to the owner's callbacks,
 * and the owner answers with setData, setPagination, setLoading and setError. Each setter then
 * recomputes the status line, empty-row label or footer from m_loading, m_error, m_pagination and
 * the row count.
 */
#include "components/DataGrid.h"

#include "components/DataGridDelegate.h"
#include "components/DataGridModel.h"
#include "components/ItemsPerPageSelect.h"
#include "ui/Spinner.h"
#include "ui/SvgIcons.h"
#include "ui/Theme.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>

DataGrid::DataGrid(Theme &theme, QWidget *parent)
    : QWidget(parent)
    , m_theme(theme)
    , m_model(new DataGridModel(this))
    , m_delegate(new DataGridDelegate(*this))
    , m_emptyMessage(tr("Nenhum item encontrado"))
    , m_loadingMessage(tr("Carregando..."))
{
    setObjectName(QStringLiteral("dataGrid"));
    setAttribute(Qt::WA_StyledBackground);
    // The grid never grows wider than 1024 pixels, however wide its parent.
    setMaximumWidth(1024);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);

    // Title and description on the left; the status line and the refresh
    // toolbar beside them, so that a page of rows fits at 1280 × 800. The
    // status line keeps its size, so nothing jumps when it changes.
    auto *statusRow = new QHBoxLayout;
    statusRow->setSpacing(8);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("gridTitle"));
    m_title->hide();
    titles->addWidget(m_title);
    m_description = new QLabel(this);
    m_description->setObjectName(QStringLiteral("gridDescription"));
    m_description->setWordWrap(true);
    m_description->hide();
    titles->addWidget(m_description);
    statusRow->addLayout(titles, 1);
    m_status = new QWidget(this);
    m_status->setObjectName(QStringLiteral("gridStatus"));
    m_status->setFixedHeight(36);
    m_status->setMinimumWidth(240);
    auto *statusLayout = new QHBoxLayout(m_status);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    // Shown only while loading, by refreshStatus.
    m_spinner = new Spinner(14, m_status);
    m_spinner->hide();
    statusLayout->addWidget(m_spinner);
    m_statusText = new QLabel(m_status);
    m_statusText->setObjectName(QStringLiteral("gridStatusText"));
    m_statusText->setAccessibleDescription(tr("Situação da lista"));
    statusLayout->addWidget(m_statusText, 1);
    statusRow->addWidget(m_status, 0, Qt::AlignBottom);

    m_toolbar = new QWidget(this);
    auto *toolbarLayout = new QHBoxLayout(m_toolbar);
    toolbarLayout->setContentsMargins(0, 0, 0, 0);
    toolbarLayout->addStretch();
    m_refresh = new QToolButton(m_toolbar);
    m_refresh->setObjectName(QStringLiteral("refreshButton"));
    m_refresh->setToolTip(tr("Atualizar lista"));
    m_refresh->setAccessibleName(tr("Atualizar lista"));
    m_refresh->setFixedSize(36, 36);
    m_refresh->setIconSize(QSize(16, 16));
    // The toolbar stays hidden until setOnRefresh, so this guard matters only if the callback is
    // later cleared.
    connect(m_refresh, &QToolButton::clicked, this, [this] {
        if (m_onRefresh)
            m_onRefresh();
    });
    toolbarLayout->addWidget(m_refresh);
    m_toolbar->hide();
    statusRow->addWidget(m_toolbar, 0, Qt::AlignBottom);
    layout->addLayout(statusRow);
    m_refreshTimer = new QTimer(this);
    // Each 33 ms tick turns the icon 20 degrees, a full turn every 18 ticks, about 0.6 seconds.
    m_refreshTimer->setInterval(33);
    connect(m_refreshTimer, &QTimer::timeout, this, [this] {
        m_refreshAngle = (m_refreshAngle + 20) % 360;
        // The icon is rendered fresh on every tick from the theme's current colour, then rotated.
        const QPixmap icon =
            SvgIcons::pixmap(QStringLiteral("refresh-cw"), m_theme.color(QStringLiteral("foreground")), 16);
        m_refresh->setIcon(
            QIcon(icon.transformed(QTransform().rotate(m_refreshAngle), Qt::SmoothTransformation)));
    });

    // Holds at most the one widget given to setToolbarFilters.
    m_filtersArea = new QVBoxLayout;
    m_filtersArea->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_filtersArea);

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("gridTable"));
    m_table->setModel(m_model);
    m_table->setItemDelegate(m_delegate);
    // Selection is off; the focused row is tracked in m_focusedIndex and its index is emitted
    // through focusedIndexChanged, not through the table's selection.
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Keys belong to the list shortcuts of the screen, not to the table.
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setShowGrid(false);
    m_table->setMouseTracking(true);
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Only when a narrow window cannot hold the figures whole.
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_table->verticalHeader()->hide();
    // Every row has the same fixed height, which the minimum table height and the empty-row label
    // also rely on.
    m_table->verticalHeader()->setDefaultSectionSize(DataGridDelegate::rowHeight);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_table->horizontalHeader()->setHighlightSections(false);
    m_table->horizontalHeader()->setSectionsClickable(true);
    m_table->horizontalHeader()->setMinimumSectionSize(48);
    connect(m_table->horizontalHeader(), &QHeaderView::sectionClicked, this, &DataGrid::headerClicked);
    // The sort arrow widens its header.
    connect(m_model, &QAbstractItemModel::headerDataChanged, this, [this] { refreshColumns(); });
    // All mouse handling goes through eventFilter on the viewport, not the table's own signals.
    m_table->viewport()->installEventFilter(this);
    // Three rows tall at least, so the empty-row label always has room.
    m_table->setMinimumHeight(DataGridDelegate::rowHeight * 3);
    layout->addWidget(m_table, 1);

    // A child of the viewport, overlaying the first row's place when there are no rows.
    m_empty = new QLabel(m_table->viewport());
    m_empty->setObjectName(QStringLiteral("emptyRow"));
    m_empty->setAlignment(Qt::AlignCenter);

    m_footer = new QWidget(this);
    m_footer->setObjectName(QStringLiteral("gridFooter"));
    auto *footerLayout = new QHBoxLayout(m_footer);
    footerLayout->setContentsMargins(0, 0, 0, 0);
    m_total = new QLabel(m_footer);
    m_total->setObjectName(QStringLiteral("totalRecords"));
    footerLayout->addWidget(m_total);
    m_itemsPerPage = new ItemsPerPageSelect(theme, m_footer);
    m_itemsPerPage->hide();
    connect(m_itemsPerPage, &ItemsPerPageSelect::pageSizeChosen, this, [this](int size) {
        if (m_onItemsPerPageChange)
            m_onItemsPerPageChange(size);
    });
    footerLayout->addWidget(m_itemsPerPage);
    footerLayout->addStretch();
    const auto pageButton = [this, footerLayout](const char *name, const QString &tip) {
        auto *button = new QToolButton(m_footer);
        button->setObjectName(QLatin1String(name));
        button->setToolTip(tip);
        button->setAccessibleName(tip);
        button->setFixedSize(32, 32);
        footerLayout->addWidget(button);
        return button;
    };
    m_first = pageButton("firstPage", tr("Primeira página"));
    m_previous = pageButton("previousPage", tr("Página anterior"));
    m_page = new QLabel(m_footer);
    m_page->setObjectName(QStringLiteral("pageLabel"));
    footerLayout->addWidget(m_page);
    m_next = pageButton("nextPage", tr("Próxima página"));
    m_last = pageButton("lastPage", tr("Última página"));
    // Builds a slot that computes the target page from the pagination current at click time. It
    // does nothing without a page callback or pagination.
    const auto go = [this](auto target) {
        return [this, target] {
            if (m_onPageChange && m_pagination)
                m_onPageChange(target(*m_pagination));
        };
    };
    connect(m_first, &QToolButton::clicked, this, go([](const Pagination &) { return 1; }));
    // No lower bound is needed here, because refreshFooter disables this button on page 1.
    connect(m_previous, &QToolButton::clicked, this, go([](const Pagination &p) { return p.pageNum - 1; }));
    connect(m_next, &QToolButton::clicked, this, go([](const Pagination &p) { return p.pageNum + 1; }));
    connect(m_last, &QToolButton::clicked, this, go([](const Pagination &p) { return p.totalPages; }));
    m_footer->hide();
    layout->addWidget(m_footer);

    connect(&theme, &Theme::changed, this, &DataGrid::refreshColors);
    refreshColors();
    refreshStatus();
    refreshEmpty();
}

DataGrid::~DataGrid() = default;

void DataGrid::setColumns(const QList<DataGridColumn> &columns)
{
    m_model->setColumns(columns);
    // Widths remembered for the old columns would otherwise carry over to the new ones.
    m_wholeWidths.clear();
    refreshColumns();
}

void DataGrid::setActions(const QList<DataGridAction> &actions)
{
    m_actions = actions;
    QStringList names;
    for (const DataGridAction &action : actions)
        names << action.tooltip;
    m_model->setActionNames(names);
    // The extra action column exists only when there is at least one action.
    m_model->setActionColumn(!actions.isEmpty());
    m_wholeWidths.clear();
    refreshColumns();
}

void DataGrid::setData(const QList<QJsonObject> &records)
{
    m_model->setRecords(records);
    refreshColumns();
    // Rows have been replaced, so the old hovered row no longer means anything.
    setHoveredRow(-1);
    refreshEmpty();
    // The focused row is scrolled back into view after the new records arrive.
    if (m_focusedIndex >= 0 && m_focusedIndex < m_model->rowCount())
        m_table->scrollTo(m_model->index(m_focusedIndex, 0));
}

void DataGrid::setPagination(const std::optional<Pagination> &pagination)
{
    m_pagination = pagination;
    refreshFooter();
}

void DataGrid::setFilters(const QMap<QString, QString> &filters)
{
    m_filters = filters;
    refreshFooter();
}

void DataGrid::setLoading(bool loading)
{
    m_loading = loading;
    refreshStatus();
    refreshEmpty();
    refreshFooter();
}

void DataGrid::setError(const QString &error)
{
    m_error = error;
    refreshStatus();
    refreshEmpty();
    refreshFooter();
}

bool DataGrid::isUnknown() const
{
    // True only with no rows: while loading or after an error, an existing list stays shown
    // instead of reporting nothing known.
    return m_model->rowCount() == 0 && (m_loading || !m_error.isEmpty());
}

void DataGrid::setTitle(const QString &title)
{
    m_title->setText(title);
    m_title->setVisible(!title.isEmpty());
}

void DataGrid::setDescription(const QString &description)
{
    m_description->setText(description);
    m_description->setVisible(!description.isEmpty());
}

void DataGrid::setEmptyMessage(const QString &message)
{
    m_emptyMessage = message;
    refreshEmpty();
}

void DataGrid::setLoadingMessage(const QString &message)
{
    m_loadingMessage = message;
    refreshStatus();
    refreshEmpty();
}

void DataGrid::setToolbarFilters(QWidget *filters)
{
    // Each previous filter widget is deleted, so the grid owns whatever it is given.
    while (QLayoutItem *item = m_filtersArea->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (filters)
        m_filtersArea->addWidget(filters);
}

void DataGrid::setUseLocalSort(bool local)
{
    m_model->setUseLocalSort(local);
}

void DataGrid::setRefreshing(bool refreshing)
{
    m_refreshing = refreshing;
    refreshStatus();
}

QJsonObject DataGrid::recordAt(int row) const
{
    // Out-of-range rows give an empty object instead of asserting in the model.
    return row >= 0 && row < m_model->recordCount() ? m_model->record(row) : QJsonObject();
}

void DataGrid::setFocusedIndex(int index)
{
    // Repeated calls with the same index neither scroll nor emit; -1 clears the focus.
    if (index == m_focusedIndex)
        return;
    m_focusedIndex = index;
    if (index >= 0 && index < m_model->rowCount())
        m_table->scrollTo(m_model->index(index, 0), QAbstractItemView::EnsureVisible);
    m_table->viewport()->update();
    Q_EMIT focusedIndexChanged(index);
}

void DataGrid::setOnPageChange(std::function<void(int)> callback)
{
    m_onPageChange = std::move(callback);
    refreshFooter();
}

void DataGrid::setOnItemsPerPageChange(std::function<void(int)> callback)
{
    m_onItemsPerPageChange = std::move(callback);
    refreshFooter();
}

void DataGrid::setOnSortChange(std::function<void(const QString &, Qt::SortOrder)> callback)
{
    m_onSortChange = std::move(callback);
}

void DataGrid::setOnRefresh(std::function<void()> callback)
{
    m_onRefresh = std::move(callback);
    // The refresh button appears only when there is someone to call.
    m_toolbar->setVisible(bool(m_onRefresh));
    refreshStatus();
}

QRect DataGrid::actionRect(int row, int action) const
{
    // Returns an empty rectangle when there is no such action, or when actionsShown says the row's
    // actions are hidden; clicks then miss every action.
    if (m_actions.isEmpty() || action < 0 || action >= m_actions.size() || !actionsShown(row))
        return {};
    // Action icons are drawn in the last column.
    const QRect cell = m_table->visualRect(m_model->index(row, m_model->columnCount() - 1));
    return cell.isValid() ? DataGridDelegate::actionRect(cell, static_cast<int>(m_actions.size()), action)
                          : QRect();
}

QColor DataGrid::actionColor(const DataGridAction &action) const
{
    // A theme colour by name, or a fixed one such as "#16a34a".
    const QColor color =
        action.color.startsWith(QLatin1Char('#')) ? QColor(action.color) : m_theme.color(action.color);
    return color.isValid() ? color : m_theme.color(QStringLiteral("muted-foreground"));
}

void DataGrid::openRowMenu(int row)
{
    // Without actions there is no menu; this also guarantees that constFirst below has an item.
    if (m_actions.isEmpty() || row < 0 || row >= m_model->recordCount())
        return;
    const QJsonObject record = m_model->record(row);
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("rowActions"));
    // The menu deletes itself when closed, so nothing else has to free it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setAccessibleName(tr("Ações da linha %1").arg(row + 1));
    for (const DataGridAction &action : std::as_const(m_actions)) {
        QAction *item = menu->addAction(SvgIcons::icon(action.icon, actionColor(action), 16), action.tooltip);
        item->setObjectName(action.id);
        // Disabled when the action has no handler or its disabled check holds for this record.
        item->setEnabled(action.onClick && !(action.disabled && action.disabled(record)));
        const auto onClick = action.onClick;
        // Copies of the handler and record are captured, so the entry still works if setData
        // replaces the records while the menu is open.
        connect(item, &QAction::triggered, this, [onClick, record] { onClick(record); });
    }
    // Scrolling first makes the cell rectangle valid, so the menu opens below the row.
    m_table->scrollTo(m_model->index(row, 0));
    const QRect cell = m_table->visualRect(m_model->index(row, m_model->columnCount() - 1));
    menu->popup(m_table->viewport()->mapToGlobal(cell.isValid() ? cell.bottomLeft() : QPoint()));
    // Activating the first entry lets the keyboard move through the menu at once.
    menu->setActiveAction(menu->actions().constFirst());
}

void DataGrid::headerClicked(int section)
{
    const QList<DataGridColumn> &columns = m_model->columns();
    // Only sortable columns react to a header click.
    if (section < 0 || section >= columns.size() || !columns.at(section).sortable)
        return;
    // The model flips or sets the order itself; the owner is told the new order so it can request
    // sorted data.
    const Qt::SortOrder order = m_model->toggleSort(columns.at(section).id);
    if (m_onSortChange)
        m_onSortChange(columns.at(section).id, order);
}

void DataGrid::setHoveredRow(int row)
{
    // Repeated moves within one row do not repaint.
    if (row == m_hoveredRow)
        return;
    m_hoveredRow = row;
    m_table->viewport()->update();
}

bool DataGrid::eventFilter(QObject *watched, QEvent *event)
{
    // Events of any other watched object go to the base implementation unhandled.
    if (watched != m_table->viewport())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove:
        // rowAt gives -1 below the last row, which clears the hover.
        setHoveredRow(m_table->rowAt(static_cast<QMouseEvent *>(event)->position().toPoint().y()));
        break;
    case QEvent::Leave:
        setHoveredRow(-1);
        break;
    case QEvent::Resize:
        // A new viewport width changes how much room the columns share, and the empty label spans
        // the full width.
        refreshColumns();
        refreshEmpty();
        break;
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        const QPoint at = mouse->position().toPoint();
        const int row = m_table->rowAt(at.y());
        if (row < 0)
            break;
        setHoveredRow(row);
        // A click on an action icon runs that action when enabled and is consumed even when
        // disabled, so it never counts as a row click.
        for (int i = 0; i < m_actions.size(); ++i) {
            if (actionRect(row, i).contains(at)) {
                const DataGridAction &action = m_actions.at(i);
                const QJsonObject record = m_model->record(row);
                if (action.onClick && !(action.disabled && action.disabled(record)))
                    action.onClick(record);
                return true;
            }
        }
        Q_EMIT rowClicked(row);
        break;
    }
    case QEvent::ContextMenu: {
        const int row = m_table->rowAt(static_cast<QContextMenuEvent *>(event)->pos().y());
        if (row < 0)
            break;
        // The row is reported first, so the owner can focus it before the menu opens.
        Q_EMIT rowClicked(row);
        openRowMenu(row);
        return true;
    }
    case QEvent::MouseButtonDblClick: {
        const int row = m_table->rowAt(static_cast<QMouseEvent *>(event)->position().toPoint().y());
        if (row >= 0)
            Q_EMIT rowDoubleClicked(row);
        break;
    }
    default:
        break;
    }
    // Everything not handled above still reaches the table.
    return false;
}

void DataGrid::refreshColors()
{
    const auto c = [this](const char *name) {
        return m_theme.color(QLatin1String(name));
    };
    DataGridDelegate::Colors colors;
    colors.card = c("card");
    colors.stripe = c("muted");
    // The alphas keep stripes, hover and focus as tints over the card colour instead of solid
    // fills.
    colors.stripe.setAlphaF(0.5f);
    colors.hover = c("accent");
    colors.hover.setAlphaF(0.6f);
    colors.focus = c("primary");
    colors.focus.setAlphaF(0.1f);
    colors.bar = c("primary");
    colors.text = c("card-foreground");
    colors.muted = c("muted-foreground");
    colors.icon = c("muted-foreground");
    colors.dark = m_theme.isDark();
    m_delegate->setColors(colors);
    const QColor icon = c("foreground");
    m_first->setIcon(SvgIcons::icon(QStringLiteral("chevrons-left"), icon, 16));
    m_previous->setIcon(SvgIcons::icon(QStringLiteral("chevron-left"), icon, 16));
    m_next->setIcon(SvgIcons::icon(QStringLiteral("chevron-right"), icon, 16));
    m_last->setIcon(SvgIcons::icon(QStringLiteral("chevrons-right"), icon, 16));
    // Resets the refresh icon to its upright form in the new colour.
    m_refresh->setIcon(SvgIcons::icon(QStringLiteral("refresh-cw"), icon, 16));
    m_table->viewport()->update();
}

void DataGrid::refreshStatus()
{
    if (m_loading) {
        m_spinner->show();
        m_statusText->setText(m_loadingMessage);
        // The "error" property lets the stylesheet colour the text; unpolish and polish below
        // re-apply it.
        m_statusText->setProperty("error", false);
    } else {
        m_spinner->hide();
        m_statusText->setText(m_error.isEmpty() ? QString() : tr("Erro: %1").arg(m_error));
        m_statusText->setProperty("error", !m_error.isEmpty());
    }
    m_statusText->style()->unpolish(m_statusText);
    m_statusText->style()->polish(m_statusText);
    // The refresh button is disabled while a refresh or a load is under way, so requests cannot
    // pile up.
    m_refresh->setEnabled(!m_refreshing && !m_loading);
    if (m_refreshing && !m_refreshTimer->isActive()) {
        m_refreshTimer->start();
    } else if (!m_refreshing && m_refreshTimer->isActive()) {
        // Stopping the animation restores the unrotated icon; otherwise it would stay at the last
        // angle.
        m_refreshTimer->stop();
        m_refresh->setIcon(
            SvgIcons::icon(QStringLiteral("refresh-cw"), m_theme.color(QStringLiteral("foreground")), 16));
    }
}

void DataGrid::refreshFooter()
{
    // Counts of a list not read yet would say that nothing exists.
    m_footer->setVisible(m_pagination.has_value() && !isUnknown());
    if (!m_pagination)
        return;
    const Pagination &page = *m_pagination;
    // Singular for exactly one item; zero uses the plural form.
    QString total = page.totalRecords == 1 ? tr("1 item no total") : tr("%1 itens no total").arg(page.totalRecords);
    const QString search = m_filters.value(QStringLiteral("search"));
    // Only the "search" filter is named in the total line.
    if (!search.isEmpty())
        total += tr(" - Busca: \"%1\"").arg(search);
    m_total->setText(total);
    // The page-size chooser and the paging controls each appear only when the matching callback is
    // set.
    m_itemsPerPage->setVisible(bool(m_onItemsPerPageChange));
    m_itemsPerPage->setValue(page.itemsPerPage);
    const bool paging = bool(m_onPageChange);
    for (QWidget *widget :
         {static_cast<QWidget *>(m_first), static_cast<QWidget *>(m_previous), static_cast<QWidget *>(m_page),
          static_cast<QWidget *>(m_next), static_cast<QWidget *>(m_last)})
        widget->setVisible(paging);
    m_page->setText(tr("Página %1 de %2").arg(page.pageNum).arg(page.totalPages));
    // Example: on page 1 of 1 all four paging buttons are disabled.
    m_first->setEnabled(page.pageNum > 1);
    m_previous->setEnabled(page.pageNum > 1);
    m_next->setEnabled(page.pageNum < page.totalPages);
    m_last->setEnabled(page.pageNum < page.totalPages);
}

void DataGrid::refreshColumns()
{
    QHeaderView *header = m_table->horizontalHeader();
    const QList<DataGridColumn> &columns = m_model->columns();
    const int count = m_model->columnCount();
    if (count == 0)
        return;
    // A change in column count, for example when the action column appears, restarts the
    // remembered widths.
    if (m_wholeWidths.size() != count)
        m_wholeWidths = QList<int>(count, 0);
    QStyleOptionViewItem option;
    option.font = m_table->font();
    option.fontMetrics = QFontMetrics(option.font);
    // The width each column needs to show its header and every cell whole;
    // a column never narrows for its cells while records come and go, so
    // paging does not move the columns about.
    QList<int> widths(count);
    for (int column = 0; column < count; ++column) {
        int cells = 0;
        // The widest delegate size hint over every row gives the width a column needs to show its
        // cells whole.
        for (int row = 0; row < m_model->rowCount(); ++row)
            cells = std::max(cells, m_delegate->sizeHint(option, m_model->index(row, column)).width());
        m_wholeWidths[column] = std::max(m_wholeWidths.at(column), cells);
        // A column is never narrower than its header's own hint.
        widths[column] = std::max(m_wholeWidths.at(column), header->sectionSizeHint(column));
    }
    // Elided columns are the "names" that take spare room and give way when room runs short. The
    // action column lies past columns.size(), so it never elides or takes room.
    const auto elides = [&columns](int column) { return column < columns.size() && columns.at(column).elides; };
    const auto weight = [&columns](int column) {
        // Columns without a positive width weigh 100, so equal by default.
        return column < columns.size() && columns.at(column).width > 0 ? columns.at(column).width : 100;
    };
    QList<int> names;
    QList<int> others;
    int wholeSum = 0;
    int namesSum = 0;
    for (int column = 0; column < count; ++column) {
        if (elides(column)) {
            names.append(column);
            namesSum += widths.at(column);
        } else {
            wholeSum += widths.at(column);
            // Only model-defined columns can receive spare room; the action column keeps its
            // measured width.
            if (column < columns.size())
                others.append(column);
        }
    }
    // Hands out room over some columns by weight, the last taking what
    // rounding leaves.
    const auto share = [&widths](const QList<int> &takers, int room, const std::function<int(int)> &part) {
        int total = 0;
        for (int column : takers)
            total += part(column);
        int given = 0;
        for (int i = 0; i < takers.size() && total > 0; ++i) {
            const int amount =
                i + 1 == takers.size() ? room - given : static_cast<int>(qint64(room) * part(takers.at(i)) / total);
            widths[takers.at(i)] += amount;
            given += amount;
        }
    };
    const int available = m_table->viewport()->width();
    // Negative when the columns' whole widths do not fit in the viewport.
    const int room = available - wholeSum - namesSum;
    if (room >= 0) {
        // Spare room widens the elided columns, or every model column when none elides.
        share(names.isEmpty() ? others : names, room, weight);
    } else if (!names.isEmpty()) {
        // The names give way, each down to its header at least.
        QList<int> floors(count, 0);
        int floorSum = 0;
        for (int column : names) {
            floors[column] = std::min(widths.at(column), header->sectionSizeHint(column));
            floorSum += floors.at(column);
        }
        const int namesRoom = std::max(0, available - wholeSum - floorSum);
        const QList<int> wanted = widths;
        for (int column : names)
            widths[column] = floors.at(column);
        // Capped at what the names lost, so they never grow past their wanted widths. Without
        // elided columns the widths stay whole and the horizontal scroll bar appears instead.
        share(names, std::min(namesRoom, namesSum - floorSum),
              [&wanted, &floors](int column) { return wanted.at(column) - floors.at(column); });
    }
    for (int column = 0; column < count; ++column) {
        // Fixed sections keep the header from stretching anything away from the computed widths.
        header->setSectionResizeMode(column, QHeaderView::Fixed);
        header->resizeSection(column, widths.at(column));
    }
}

void DataGrid::refreshEmpty()
{
    // While the first answer is awaited, or when it could not be had, the
    // grid says so instead of saying that there is nothing.
    if (!isUnknown())
        m_empty->setText(m_emptyMessage);
    else if (m_loading)
        m_empty->setText(m_loadingMessage);
    else
        m_empty->setText(tr("Não foi possível carregar a lista."));
    const bool empty = m_model->rowCount() == 0;
    // Visible only with no rows, so a loaded list or an error keeps its rows on screen.
    m_empty->setVisible(empty);
    if (empty)
        m_empty->setGeometry(0, 0, m_table->viewport()->width(), DataGridDelegate::rowHeight);
}
