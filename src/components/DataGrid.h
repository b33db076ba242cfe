#pragma once

#include "api/Pagination.h"
#include "components/DataGridAction.h"
#include "components/DataGridColumn.h"

#include <QJsonObject>
#include <QMap>
#include <QWidget>
#include <functional>
#include <optional>

class DataGridDelegate;
class DataGridModel;
class ItemsPerPageSelect;
class QLabel;
class QTableView;
class QToolButton;
class QVBoxLayout;
class Spinner;
class Theme;

// The paged table of every list screen, on a card at most 1024 pixels wide:
// title and description, a status line (spinner and loading text, or
// "Erro: {error}"), the refresh button, the screen's filters, the table with
// sortable headers and row actions, and the paging footer. The records on
// screen stay until new ones are given, so the previous page shows while the
// next one loads. Callbacks left unset leave their controls out.
class DataGrid final : public QWidget
{
    Q_OBJECT

public:
    explicit DataGrid(Theme &theme, QWidget *parent = nullptr);
    ~DataGrid() override;

    void setColumns(const QList<DataGridColumn> &columns);
    void setActions(const QList<DataGridAction> &actions);
    // Records, each with an "id" (see withRowIds).
    void setData(const QList<QJsonObject> &records);
    void setPagination(const std::optional<Pagination> &pagination);
    // The screen's filters; a non-empty "search" is echoed in the footer.
    void setFilters(const QMap<QString, QString> &filters);
    void setLoading(bool loading);
    // Empty for none.
    void setError(const QString &error);
    void setTitle(const QString &title);
    void setDescription(const QString &description);
    void setEmptyMessage(const QString &message);
    void setLoadingMessage(const QString &message);
    // The screen's filter area, across the full width; the grid takes it.
    void setToolbarFilters(QWidget *filters);
    void setUseLocalSort(bool local);
    void setRefreshing(bool refreshing);
    // The highlighted row, kept scrolled into view; -1 for none.
    void setFocusedIndex(int index);

    void setOnPageChange(std::function<void(int pageNum)> callback);
    void setOnItemsPerPageChange(std::function<void(int itemsPerPage)> callback);
    void setOnSortChange(std::function<void(const QString &columnId, Qt::SortOrder order)> callback);
    void setOnRefresh(std::function<void()> callback);

    int focusedIndex() const { return m_focusedIndex; }
    int hoveredRow() const { return m_hoveredRow; }
    const QList<DataGridAction> &actions() const { return m_actions; }
    QTableView *table() const { return m_table; }
    DataGridModel *model() const { return m_model; }
    // The record shown in a row, whatever the local sort; empty past the rows.
    QJsonObject recordAt(int row) const;
    // Where a row's action button is, in the table's viewport; empty when the
    // row has no action shown.
    QRect actionRect(int row, int action) const;
    QColor actionColor(const DataGridAction &action) const;
    bool actionsShown(int row) const { return row == m_hoveredRow || row == m_focusedIndex; }
    // The row's actions as a menu of their names, under the row (the Menu
    // key, Shift+F10 or the right button), where the keyboard reaches them.
    void openRowMenu(int row);

Q_SIGNALS:
    // A click on a row (outside its actions); screens usually focus it.
    void rowClicked(int row);
    // The highlighted row changed, -1 for none.
    void focusedIndexChanged(int index);
    void rowDoubleClicked(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshColors();
    void refreshStatus();
    // Nothing is shown because the list is still loading or failed to load.
    bool isUnknown() const;
    void refreshFooter();
    void refreshColumns();
    void refreshEmpty();
    void headerClicked(int section);
    void setHoveredRow(int row);

    Theme &m_theme;
    DataGridModel *m_model;
    DataGridDelegate *m_delegate;
    QList<DataGridAction> m_actions;
    std::optional<Pagination> m_pagination;
    QList<int> m_wholeWidths; // per column, the widest cell so far
    QMap<QString, QString> m_filters;
    bool m_loading = false;
    bool m_refreshing = false;
    QString m_error;
    QString m_emptyMessage;
    QString m_loadingMessage;
    int m_focusedIndex = -1;
    int m_hoveredRow = -1;
    int m_refreshAngle = 0;
    std::function<void(int)> m_onPageChange;
    std::function<void(int)> m_onItemsPerPageChange;
    std::function<void(const QString &, Qt::SortOrder)> m_onSortChange;
    std::function<void()> m_onRefresh;

    QLabel *m_title;
    QLabel *m_description;
    QWidget *m_status;
    Spinner *m_spinner;
    QLabel *m_statusText;
    QWidget *m_toolbar;
    QToolButton *m_refresh;
    class QTimer *m_refreshTimer;
    QVBoxLayout *m_filtersArea;
    QTableView *m_table;
    QLabel *m_empty;
    QWidget *m_footer;
    QLabel *m_total;
    ItemsPerPageSelect *m_itemsPerPage;
    QToolButton *m_first;
    QToolButton *m_previous;
    QLabel *m_page;
    QToolButton *m_next;
    QToolButton *m_last;
};
