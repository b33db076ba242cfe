#pragma once

#include "api/ListQuery.h"
#include "components/DataGridAction.h"
#include "components/DataGridColumn.h"
#include "components/EditorFrame.h"
#include "components/ListShortcutKeys.h"
#include "components/RecordListToolbar.h"
#include "components/RequestCache.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>

class AuthStore;
class DataGrid;
class ListScreen;
class ListState;
class PagePermissions;
class QDialog;
class Theme;
class Toaster;
struct PageAccess;

// What a list screen of records does the same way as the others, so that the
// screen declares only its own: the grid with its texts and columns under the
// toolbar (search, filters, add button), the watched list page fetched again
// as the list state changes, the row actions "edit" and "delete" as the
// user's access allows, the list keys, the delete confirmation and the
// delete's toasts, and opening the editor (from the add button, Alt+N, the
// edit action, Enter or Alt+E). Dialogs the screen opens go through open(),
// so the list keys wait while they are up and editors get the screen's
// question before discarding changes.
class RecordList final : public QObject
{
    Q_OBJECT

public:
    // What users read, given by the screen through tr().
    struct Texts
    {
        QString title{};       // over the grid
        QString description{}; // under the title
        QString loading{};
        QString empty{};
        QString edit{};   // the edit action's tooltip
        QString remove{}; // the delete action's tooltip
        QString deleteTitle{};
        QString deleteDescription{};
        QString deleteTooltip{}; // on the confirmation's red button; none when empty
        QString deleted{}; // the toast after a delete
        // The toast for a failed delete without a message; empty: the message as it comes.
        QString deleteFailed{};
    };
    // The server side of the list, through the screen's service.
    struct Operations
    {
        QString idKey{}; // the field telling records apart; its number is what remove takes
        std::function<QJsonArray(const ListQuery &)> listKey{};
        std::function<RequestCache::Fetcher(const ListQuery &)> listFetcher{};
        std::function<QCoro::Task<>(int id)> remove{};
        // How the list state becomes the query; unset: paging, search, order
        // and each filter of the toolbar under its key.
        std::function<ListQuery(const ListState &)> query{};
    };
    // What the screen adds to the shared behaviour; what is unset is left out.
    struct Hooks
    {
        // The editor of a record, of a new one for an empty record.
        std::function<QDialog *(const QJsonObject &record)> editor{};
        // The add button and Alt+N; unset: the editor of a new record.
        std::function<void()> add{};
        // Enter and Alt+E; unset: the editor, for those who may edit.
        std::function<void(const QJsonObject &record)> open{};
        std::function<void(const QJsonObject &record)> f2{};
        // The record's name in the delete confirmation.
        std::function<QString(const QJsonObject &record)> itemName{};
        // Row actions before "edit" and after "delete".
        std::function<QList<DataGridAction>(const PageAccess &)> actionsBefore{};
        std::function<QList<DataGridAction>(const PageAccess &)> actionsAfter{};
    };
    enum class DeleteKey
    {
        Confirms,
        DeletesAtOnce
    };
    struct Setup
    {
        QString module{}; // the permission checked: module and page
        QString page{};
        Texts texts{};
        QList<DataGridColumn> columns{};
        RecordListToolbar::Setup toolbar{};
        Operations operations{};
        Hooks hooks{};
        QString deleteDialogName{};
        DeleteKey deleteKey = DeleteKey::Confirms;
        // The current page is also sorted on screen; off where the server sorts.
        bool localSort = false;
        // The list keys; off where the screen has no keyboard shortcuts, so
        // keys keep their ordinary effect (Space presses the focused button).
        bool listKeys = true;
    };
    struct Context
    {
        Theme &theme;
        // The window's toasts: they report deletes and saves after the
        // dialog, or the screen, that started them has gone.
        Toaster &toaster;
        ListState &state;
        RequestCache &cache;
        const AuthStore &auth;
    };

    RecordList(QWidget *screen, const Context &context, Setup setup);
    ~RecordList() override;

    // Shows what the access allows and the first page; once the screen has
    // connected to listShown.
    void start();

    DataGrid *grid() const { return m_grid; }
    CacheQuery *query() const { return m_query; }
    // The row actions again, when what the screen adds to them changed.
    void refreshActions();

    void openEditor(const QJsonObject &record);
    // Opens a dialog of the screen without blocking; the list keys wait
    // until it is closed.
    void open(QDialog *dialog);
    // For a dialog that opens itself.
    void dialogOpened(QDialog *dialog);
    // The operations of a service with the usual list reads (listKey,
    // listFetcher) and a delete by id, whatever the delete yields.
    template<typename Service, typename T>
    static Operations operationsOf(Service &service, QString idKey, QCoro::Task<T> (Service::*remove)(int),
                                   std::function<ListQuery(const ListState &)> query = {})
    {
        return {.idKey = std::move(idKey),
                .listKey = &Service::listKey,
                .listFetcher = [&service](const ListQuery &list) { return service.listFetcher(list); },
                .remove = [&service, remove](int id) { return withoutValue((service.*remove)(id)); },
                .query = std::move(query)};
    }
    // The record an editor opens: none for a new one (an empty record).
    template<typename Record> static std::optional<Record> editing(const QJsonObject &record)
    {
        return record.isEmpty() ? std::nullopt : std::optional<Record>(Record::fromJson(record));
    }
    // A sortable column showing the record's field as it comes, whole.
    static DataGridColumn column(const QString &key, const QString &header, int width = 0);
    // The same for a name or a free text, which gives way with "…" when the
    // row is short of room.
    static DataGridColumn nameColumn(const QString &key, const QString &header, int width = 0);
    // The "Status" column of the records' active flag.
    static DataGridColumn statusColumn(const QString &key, int width);
    // The question editors ask before discarding changes; tests answer it.
    void setDiscardQuestion(EditorFrame::DiscardQuestion question)
    {
        m_discardQuestion = std::move(question);
    }

Q_SIGNALS:
    // The grid shows a new state of the watched list.
    void listShown();

private:
    template<typename T> static QCoro::Task<> withoutValue(QCoro::Task<T> task) { co_await task; }
    void buildGrid();
    void reload();
    void applyAccess();
    QList<DataGridAction> rowActions(const PageAccess &access);
    ListShortcutKeys::Handlers keyHandlers(const PageAccess &access);
    void confirmDelete(const QJsonObject &record);
    // The delete of the confirmation: reports its outcome as a toast and
    // fails when it failed.
    QCoro::Task<> deleteRecord(QJsonObject record);
    QCoro::Task<> deleteAndReport(QJsonObject record);
    void add();

    QWidget *m_screen;
    Theme &m_theme;
    Toaster &m_toaster;
    ListState &m_state;
    Setup m_setup;
    PagePermissions *m_permissions;
    CacheQuery *m_query;
    DataGrid *m_grid = nullptr;
    RecordListToolbar *m_toolbar = nullptr;
    ListScreen *m_list = nullptr;
    EditorFrame::DiscardQuestion m_discardQuestion;
    bool m_keyDeleting = false;
};
