#pragma once

#include "components/DataGridColumn.h"

#include <QAbstractTableModel>
#include <QCollatorSortKey>
#include <QJsonObject>
#include <QList>

// The records of a DataGrid as a table: one row per displayed record, one
// column per DataGridColumn and, with row actions, a last "Ações" column.
// Remembers one sort column (none at first) and its direction; with local
// sorting on, the rows are the given records in the natural order of the sort
// column's field, equal values keeping their order.
class DataGridModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Role
    {
        RecordRole = Qt::UserRole + 1, // the whole record (QJsonObject)
        TagRole,                       // a StatusTagSpec when the cell is a pill
        ActionsRole,                   // true in the action column
    };

    explicit DataGridModel(QObject *parent = nullptr);

    void setColumns(const QList<DataGridColumn> &columns);
    const QList<DataGridColumn> &columns() const { return m_columns; }
    void setRecords(const QList<QJsonObject> &records);
    void setActionColumn(bool shown);
    bool hasActionColumn() const { return m_actionColumn; }
    // What a screen reader says of the action cell: the actions' names.
    void setActionNames(const QStringList &names) { m_actionNames = names; }
    void setUseLocalSort(bool local);

    // A click on a sortable header: descending when the column is sorted
    // ascending, ascending otherwise. Yields the new direction.
    Qt::SortOrder toggleSort(const QString &columnId);
    const QString &sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // The displayed record of a row.
    QJsonObject record(int row) const;
    int recordCount() const { return static_cast<int>(m_order.size()); }

    // Natural order: numbers by value, texts as people read them (pt-BR,
    // ignoring capitals and accents); absent values first, then booleans,
    // numbers and texts.
    static bool naturalLess(const QJsonValue &left, const QJsonValue &right);
    static QCollatorSortKey readingKey(const QString &text);
    // The stable order of the records by a field.
    static QList<int> sortedOrder(const QList<QJsonObject> &records, const QString &field,
                                  Qt::SortOrder order);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QVariant cellValue(const DataGridColumn &column, const QJsonObject &record) const;
    void reorder();

    QList<DataGridColumn> m_columns;
    QList<QJsonObject> m_records;
    QList<int> m_order; // displayed row -> index in m_records
    bool m_actionColumn = false;
    QStringList m_actionNames;
    bool m_localSort = true;
    QString m_sortColumn;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
