/*
 * Ties a page, its grid, a cache query and a list state together. The constructor stacks the grid
 * with a no-permission notice and routes the grid's paging, sizing and sorting into ListState and
 * its refresh into the query. Each change of the query redraws the grid through showList, which
 * also puts the focus back on the focused record by id. ListShortcuts is kept in step with the
 * grid's focus and row count, and is switched off while a dialog passed to dialogOpened is open or
 * after turnKeysOff.
 */
#include "components/ListScreen.h"

#include "api/PagedResult.h"
#include "components/DataGrid.h"
#include "components/DataGridModel.h"
#include "components/ListShortcuts.h"
#include "components/ListState.h"
#include "components/RequestCache.h"
#include "components/WithRowIds.h"

#include <QAbstractItemModel>
#include <QDialog>
#include <QLabel>
#include <QStackedLayout>

ListScreen::ListScreen(QWidget *page, DataGrid *grid, CacheQuery *query, ListState &state, QString rowIdKey)
    : QObject(page)
    , m_grid(grid)
    , m_query(query)
    , m_state(state)
    , m_rowIdKey(std::move(rowIdKey))
    , m_stack(new QStackedLayout(page))
    , m_notice(new QLabel(tr("Você não tem permissão para visualizar esta página."), page))
    , m_shortcuts(new ListShortcuts(page, {}))
{
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_notice->setObjectName(QStringLiteral("noPermission"));
    m_notice->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(m_notice);
    m_stack->addWidget(m_grid);

    // Paging, sizing and sorting only change the list state; refresh goes straight to the query.
    m_grid->setOnPageChange([this](int pageNum) { m_state.setPageNum(pageNum); });
    m_grid->setOnItemsPerPageChange([this](int size) { m_state.setItemsPerPage(size); });
    m_grid->setOnSortChange(
        [this](const QString &column, Qt::SortOrder order) { m_state.handleSort(column, order); });
    m_grid->setOnRefresh([this] { m_query->refetch(); });
    connect(m_grid, &DataGrid::rowClicked, m_grid, &DataGrid::setFocusedIndex);
    connect(m_grid, &DataGrid::focusedIndexChanged, this, &ListScreen::focusChanged);
    // A local sort moves the records, and the focus goes with its own.
    connect(m_grid->model(), &QAbstractItemModel::layoutChanged, this, [this] { followFocusedRecord(false); });
    // Any state change marks the next shown list as a new one, so followFocusedRecord keeps the
    // focus's place instead of clearing it when the old record is absent.
    connect(&m_state, &ListState::changed, this, [this] { m_newList = true; });
    // Both the grid and the shortcuts start on row 0, so the keys begin at the top.
    m_grid->setFocusedIndex(0);
    m_shortcuts->setFocusedIndex(0);
    connect(m_query, &CacheQuery::changed, this, &ListScreen::showList);
}

void ListScreen::focusChanged(int row)
{
    m_shortcuts->setFocusedIndex(row);
    // The id is kept rather than the row so that later re-reads can find the record wherever it
    // lands.
    m_focusedId = m_grid->recordAt(row).value(QStringLiteral("id"));
}

int ListScreen::rowOf(const QJsonValue &id) const
{
    // A linear scan comparing the id field; -1 when no record matches, including on an empty list.
    for (int row = 0; row < m_grid->model()->recordCount(); ++row) {
        if (m_grid->model()->record(row).value(QStringLiteral("id")) == id)
            return row;
    }
    return -1;
}

void ListScreen::followFocusedRecord(bool sameList)
{
    if (m_focusedId.isUndefined()) {
        // Nothing was focused on a row yet (the first rows are arriving).
        if (m_grid->focusedIndex() >= 0)
            m_focusedId = m_grid->recordAt(m_grid->focusedIndex()).value(QStringLiteral("id"));
        return;
    }
    const int row = rowOf(m_focusedId);
    // Example: the focused record moved from row 2 to row 5 after a re-read, so row 5 gets the
    // focus; if it was deleted and this is the same list, no row is focused.
    if (row >= 0) {
        m_grid->setFocusedIndex(row);
    } else if (sameList) {
        m_grid->setFocusedIndex(-1);
    } else {
        // Another list (a search, a page): the focus keeps its place.
        m_focusedId = m_grid->recordAt(m_grid->focusedIndex()).value(QStringLiteral("id"));
    }
}

void ListScreen::showList()
{
    const PagedResult<QJsonObject> page = PagedResults::fromJson(m_query->data());
    const bool hasData = m_query->hasData();
    m_grid->setData(withRowIds(page.items, m_rowIdKey));
    if (hasData) {
        // m_newList stays set while the query is still fetching, so a list whose state changed
        // counts as new until a finished fetch of it has been shown.
        followFocusedRecord(!m_newList);
        if (!m_query->isFetching())
            m_newList = false;
    }
    // Without data the counts are zero, while the page and size still come from the state.
    m_grid->setPagination(Pagination{hasData ? page.totalRecords : 0, m_state.pageNum(), m_state.itemsPerPage(),
                                     hasData ? page.totalPages : 0});
    m_grid->setLoading(m_query->isFetching());
    m_grid->setRefreshing(m_query->isFetching() && hasData);
    m_grid->setError(m_query->error() ? m_query->error()->message() : QString());
    m_shortcuts->setItemCount(m_grid->model()->recordCount());
    Q_EMIT listShown();
}

void ListScreen::setAccess(bool canView, ListShortcutKeys::Handlers handlers)
{
    m_canView = canView;
    m_stack->setCurrentWidget(canView ? static_cast<QWidget *>(m_grid) : m_notice);
    // The Menu key falls back to the grid's own row menu when the screen gives no handler.
    if (!handlers.onMenu)
        handlers.onMenu = [this](int row) {
            m_grid->openRowMenu(row);
        };
    m_shortcuts->setHandlers(std::move(handlers));
    // The keys are active only when not turned off, viewing is allowed and no dialog is open.
    m_shortcuts->setActive(m_keys && canView && !m_dialog);
}

void ListScreen::turnKeysOff()
{
    m_keys = false;
    m_shortcuts->setActive(false);
}

void ListScreen::dialogOpened(QDialog *dialog)
{
    m_dialog = dialog;
    m_shortcuts->setActive(false);
    // UniqueConnection keeps a dialog that comes back on each opening from piling up connections;
    // both finished and destroyed end the wait, so a dialog deleted without finishing still frees
    // the keys.
    connect(dialog, &QDialog::finished, this, &ListScreen::dialogClosed, Qt::UniqueConnection);
    connect(dialog, &QObject::destroyed, this, &ListScreen::dialogClosed, Qt::UniqueConnection);
}

void ListScreen::dialogClosed()
{
    m_dialog = nullptr;
    // Reactivation still respects turnKeysOff and the right to view.
    m_shortcuts->setActive(m_keys && m_canView);
}
