/*
 * Assembles the shared machinery of a record list screen from the screen's Setup. The constructor
 * builds the grid and toolbar once. applyAccess then shows or hides the add button, the row
 * actions and the list keys according to PagePermissions, and reloads. reload turns the ListState
 * into a ListQuery and points the CacheQuery at that query's key and fetcher, and it runs again on
 * every state change. Row actions and keys funnel into openEditor, confirmDelete and deleteRecord,
 * which reports through an OutcomeReporter taken before awaiting the server.
 */
#include "components/RecordList.h"

#include "api/ApiError.h"
#include "components/DataGrid.h"
#include "components/DeleteConfirmationDialog.h"
#include "components/ListScreen.h"
#include "components/ListState.h"
#include "components/OutcomeReporter.h"
#include "components/StatusTags.h"
#include "session/PagePermissions.h"

#include <QPointer>
#include <QPushButton>

RecordList::RecordList(QWidget *screen, const Context &context, Setup setup)
    : QObject(screen)
    , m_screen(screen)
    , m_theme(context.theme)
    , m_toaster(context.toaster)
    , m_state(context.state)
    , m_setup(std::move(setup))
    , m_permissions(new PagePermissions(context.auth, m_setup.module, m_setup.page, this))
    , m_query(new CacheQuery(context.cache, this))
{
    // Built once; a change of access changes what the screen offers in place.
    buildGrid();
    // ListScreen takes the grid, so buildGrid must run before this line.
    m_list = new ListScreen(screen, m_grid, m_query, m_state, m_setup.operations.idKey);
    connect(m_list, &ListScreen::listShown, this, &RecordList::listShown);
    if (!m_setup.listKeys)
        m_list->turnKeysOff();
    // The toolbar writes its search and filters into this same state, so typing or picking a
    // filter also refetches.
    connect(&m_state, &ListState::changed, this, &RecordList::reload);
    connect(m_permissions, &PagePermissions::accessChanged, this, &RecordList::applyAccess);
}

RecordList::~RecordList() = default;

void RecordList::start()
{
    // Access is applied here rather than in the constructor, so the first reload comes only after
    // the screen has connected to listShown.
    applyAccess();
}

DataGridColumn RecordList::column(const QString &key, const QString &header, int width)
{
    return {.id = key, .header = header, .accessorKey = key, .sortable = true, .width = width};
}

DataGridColumn RecordList::nameColumn(const QString &key, const QString &header, int width)
{
    DataGridColumn shown = column(key, header, width);
    shown.elides = true;
    return shown;
}

DataGridColumn RecordList::statusColumn(const QString &key, int width)
{
    return {.id = key,
            .header = tr("Status"),
            .accessorKey = key,
            .cell = [](const QJsonValue &value,
                       const QJsonObject &) { return QVariant::fromValue(StatusTags::activeStatus(value)); },
            .sortable = true,
            .width = width};
}

void RecordList::buildGrid()
{
    const Texts &texts = m_setup.texts;
    m_grid = new DataGrid(m_theme, m_screen);
    m_grid->setTitle(texts.title);
    m_grid->setDescription(texts.description);
    m_grid->setLoadingMessage(texts.loading);
    m_grid->setEmptyMessage(texts.empty);
    // The add button goes through add(), so a screen's Hooks::add replaces the editor of a new
    // record.
    m_toolbar = new RecordListToolbar(m_theme, m_state, m_setup.toolbar, [this] { add(); });
    m_grid->setToolbarFilters(m_toolbar);
    m_grid->setUseLocalSort(m_setup.localSort);
    m_grid->setColumns(m_setup.columns);
}

void RecordList::applyAccess()
{
    const PageAccess access = m_permissions->access();
    // Run again on each access change, so granted or revoked rights take effect without rebuilding
    // the grid.
    m_toolbar->addButton()->setVisible(access.canAdd);
    m_grid->setActions(rowActions(access));
    m_list->setAccess(access.canView, keyHandlers(access));
    reload();
}

void RecordList::refreshActions()
{
    m_grid->setActions(rowActions(m_permissions->access()));
}

QList<DataGridAction> RecordList::rowActions(const PageAccess &access)
{
    const Hooks &hooks = m_setup.hooks;
    QList<DataGridAction> actions;
    // Order in the grid: the screen's actionsBefore, edit, delete, then actionsAfter; each appears
    // only when its condition holds.
    if (hooks.actionsBefore)
        actions.append(hooks.actionsBefore(access));
    if (access.canEdit && hooks.editor)
        actions.append({.id = QStringLiteral("edit"),
                        .icon = QStringLiteral("pencil"),
                        .tooltip = m_setup.texts.edit,
                        .onClick = [this](const QJsonObject &record) {
                            openEditor(record);
                        }});
    if (access.canDelete && m_setup.operations.remove)
        actions.append({.id = QStringLiteral("delete"),
                        .icon = QStringLiteral("trash-2"),
                        .tooltip = m_setup.texts.remove,
                        .onClick = [this](const QJsonObject &record) { confirmDelete(record); },
                        .color = QStringLiteral("destructive")});
    if (hooks.actionsAfter)
        actions.append(hooks.actionsAfter(access));
    return actions;
}

ListShortcutKeys::Handlers RecordList::keyHandlers(const PageAccess &access)
{
    const Hooks &hooks = m_setup.hooks;
    ListShortcutKeys::Handlers handlers;
    handlers.setFocusedIndex = [this](int index) {
        m_grid->setFocusedIndex(index);
    };
    // A screen's open hook wins over the editor for Enter; with neither, Enter is left unset, and
    // Alt+E always does what Enter does.
    if (hooks.open)
        handlers.onEnter = [this](int index) {
            m_setup.hooks.open(m_grid->recordAt(index));
        };
    else if (access.canEdit && hooks.editor)
        handlers.onEnter = [this](int index) {
            openEditor(m_grid->recordAt(index));
        };
    handlers.onEdit = handlers.onEnter;
    if (access.canAdd)
        handlers.onNew = [this] {
            add();
        };
    if (access.canDelete && m_setup.operations.remove) {
        // Where the key asks first, it asks exactly as the row's delete button does.
        if (m_setup.deleteKey == DeleteKey::Confirms)
            handlers.onDelete = [this](int index) {
                confirmDelete(m_grid->recordAt(index));
            };
        else
            handlers.onDelete = [this](int index) {
                deleteAndReport(m_grid->recordAt(index));
            };
    }
    if (hooks.f2)
        handlers.onF2 = [this](int index) {
            m_setup.hooks.f2(m_grid->recordAt(index));
        };
    return handlers;
}

void RecordList::reload()
{
    // Without the right to view, the list is not read at all.
    if (!m_permissions->access().canView) {
        m_query->clearKey();
        return;
    }
    const Operations &operations = m_setup.operations;
    ListQuery query;
    // A screen's own query function replaces the default mapping entirely, filters included.
    if (operations.query) {
        query = operations.query(m_state);
    } else {
        query.pageNum = m_state.pageNum();
        query.itemsPerPage = m_state.itemsPerPage();
        query.defFilter = m_state.search();
        query.newOrderBy = m_state.orderBy();
        for (const RecordListToolbar::Filter &filter : std::as_const(m_setup.toolbar.filters)) {
            // Only toolbar keys with a non-empty value are sent: with state filters {status: "1",
            // kind: ""} and both in the toolbar, only status=1 goes; keys outside the toolbar,
            // such as the search, never become filters here.
            if (const QString value = m_state.filters().value(filter.key); !value.isEmpty())
                query.filters.append({filter.key, value});
        }
    }
    m_grid->setFilters(m_state.filters());
    m_query->setKey(operations.listKey(query), operations.listFetcher(query));
}

void RecordList::add()
{
    if (m_setup.hooks.add)
        m_setup.hooks.add();
    else
        openEditor({});
}

void RecordList::openEditor(const QJsonObject &record)
{
    if (!m_setup.hooks.editor)
        return;
    if (QDialog *editor = m_setup.hooks.editor(record))
        open(editor);
}

void RecordList::open(QDialog *dialog)
{
    // Only EditorFrame dialogs get the discard question, and only once one has been set.
    if (auto *editor = qobject_cast<EditorFrame *>(dialog); editor && m_discardQuestion)
        editor->setDiscardQuestion(m_discardQuestion);
    // ListScreen is told before the dialog opens, so the list keys pause while it is up.
    m_list->dialogOpened(dialog);
    dialog->open();
}

void RecordList::dialogOpened(QDialog *dialog)
{
    m_list->dialogOpened(dialog);
}

void RecordList::confirmDelete(const QJsonObject &record)
{
    const Texts &texts = m_setup.texts;
    const QString name = m_setup.hooks.itemName ? m_setup.hooks.itemName(record) : QString();
    // The confirmation runs deleteRecord itself, so its toasts and thrown error follow the same
    // path as the delete key's.
    auto *dialog = new DeleteConfirmationDialog(
        record, [this](const QJsonObject &item) { return deleteRecord(item); },
        {texts.deleteTitle, texts.deleteDescription, name}, m_theme, m_screen);
    dialog->setObjectName(m_setup.deleteDialogName);
    if (!texts.deleteTooltip.isEmpty())
        dialog->confirmButton()->setToolTip(texts.deleteTooltip);
    open(dialog);
}

QCoro::Task<> RecordList::deleteRecord(QJsonObject record)
{
    // A missing or non-numeric id reads as 0 and falls into the failure branch below.
    const int id = record.value(m_setup.operations.idKey).toInt();
    // The screen may be gone when the answer comes: what the outcome needs is
    // copied now, and nothing of the list is touched afterwards.
    const OutcomeReporter reporter(m_toaster);
    const QString deleted = m_setup.texts.deleted;
    const QString fallback = m_setup.texts.deleteFailed;
    if (id <= 0 || !m_setup.operations.remove) {
        // Nothing was deleted, and that is said: it must never pass for a success.
        const QString message = fallback.isEmpty() ? tr("Não foi possível excluir o registro") : fallback;
        // Reported and also thrown, so whoever awaits the delete sees it fail.
        reporter.error(message);
        throw ApiError(ApiError::Kind::Server, message);
    }
    // remove is copied out of m_setup, so nothing of the list is read after the await if the list
    // is destroyed meanwhile.
    const std::function<QCoro::Task<>(int)> remove = m_setup.operations.remove;
    try {
        co_await remove(id);
    } catch (const ApiError &error) {
        // An error without a message falls back to deleteFailed, which may itself be empty.
        reporter.error(error.message().isEmpty() ? fallback : error.message());
        throw;
    }
    reporter.success(deleted);
}

QCoro::Task<> RecordList::deleteAndReport(QJsonObject record)
{
    // A key pressed again while a delete runs deletes nothing more.
    if (m_keyDeleting)
        co_return;
    m_keyDeleting = true;
    // The QPointer detects that the list was destroyed during the await, so the flag is reset only
    // on a live object.
    const QPointer<RecordList> self(this);
    try {
        co_await deleteRecord(std::move(record));
    } catch (const ApiError &) {
        // Already shown as a toast.
    }
    if (self)
        self->m_keyDeleting = false;
}
