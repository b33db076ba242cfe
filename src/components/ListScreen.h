#pragma once

#include "components/ListShortcutKeys.h"

#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QString>

class CacheQuery;
class DataGrid;
class ListShortcuts;
class ListState;
class QDialog;
class QLabel;
class QStackedLayout;
class QWidget;

// What every list screen does the same way: the page shows its grid, or a
// notice without the right to view it; the grid shows the watched list page
// with its pagination, loading and error states and moves the list state on
// paging, sorting and refreshing; the list keys work while none of the
// screen's dialogs is open. The focus is a record, not a row number: it
// follows its record (by id) across re-reads and local sorts, and when a
// re-read of the same list no longer holds it, no row is focused, so that
// the record moved into its place is never acted on unchosen.
class ListScreen final : public QObject
{
    Q_OBJECT

public:
    // rowIdKey names the field that tells the list's records apart.
    ListScreen(QWidget *page, DataGrid *grid, CacheQuery *query, ListState &state, QString rowIdKey);

    ListShortcuts *shortcuts() const { return m_shortcuts; }
    // The grid or the notice, and what the keys do.
    void setAccess(bool canView, ListShortcutKeys::Handlers handlers);
    // For a screen without list keys: they stay off for good.
    void turnKeysOff();
    // The list keys wait until the dialog is closed or gone; a dialog the
    // screen keeps between openings may come here each time it opens.
    void dialogOpened(QDialog *dialog);
    bool hasDialog() const { return !m_dialog.isNull(); }

Q_SIGNALS:
    // The grid shows a new state of the watched list.
    void listShown();

private:
    void showList();
    void dialogClosed();
    void focusChanged(int row);
    // Focuses the row now holding the focused record, when there is one.
    void followFocusedRecord(bool sameList);
    int rowOf(const QJsonValue &id) const;

    DataGrid *m_grid;
    CacheQuery *m_query;
    ListState &m_state;
    QString m_rowIdKey;
    QStackedLayout *m_stack;
    QLabel *m_notice;
    ListShortcuts *m_shortcuts;
    QPointer<QDialog> m_dialog;
    bool m_canView = false;
    QJsonValue m_focusedId;
    // The list state changed since a list was last shown whole.
    bool m_newList = true;
    bool m_keys = true;
};
