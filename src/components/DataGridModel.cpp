/*
 * Table model behind the DataGrid. It keeps the records as given plus m_order, a row-to-record
 * index list, so local sorting rearranges rows without moving records; record() and data() map
 * every row through it. Columns are the DataGridColumn list plus one trailing action column when
 * enabled. Custom roles serve the whole record, the action flag and status pill specs, and
 * accessible text covers empty cells. toggleSort updates the sort state, re-sorts and moves
 * persistent indexes when sorting locally, and always refreshes the header arrows.
 */
#include "components/DataGridModel.h"

#include "components/StatusTagSpec.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>
#include <algorithm>
#include <numeric>

DataGridModel::DataGridModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void DataGridModel::setColumns(const QList<DataGridColumn> &columns)
{
    // m_order indexes records, not columns, so a column change needs no reorder.
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

void DataGridModel::setRecords(const QList<QJsonObject> &records)
{
    beginResetModel();
    m_records = records;
    // The reorder runs inside the reset so rowCount, which reads m_order, never disagrees with
    // m_records while views look.
    reorder();
    endResetModel();
}

void DataGridModel::setActionColumn(bool shown)
{
    // The guard skips a reset, which would drop every persistent index, when nothing changes.
    if (shown == m_actionColumn)
        return;
    beginResetModel();
    m_actionColumn = shown;
    endResetModel();
}

void DataGridModel::setUseLocalSort(bool local)
{
    if (local == m_localSort)
        return;
    beginResetModel();
    m_localSort = local;
    // Switching local sort off restores the given order, because reorder then passes an empty
    // field and gets the identity order.
    reorder();
    endResetModel();
}

Qt::SortOrder DataGridModel::toggleSort(const QString &columnId)
{
    // A new column starts ascending, ascending flips to descending, and descending flips back to
    // ascending.
    const bool wasAscending = m_sortColumn == columnId && m_sortOrder == Qt::AscendingOrder;
    m_sortColumn = columnId;
    m_sortOrder = wasAscending ? Qt::DescendingOrder : Qt::AscendingOrder;
    // Without local sort only the state and the header arrows change; the caller is told the order
    // and fetches sorted data itself.
    if (m_localSort) {
        Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        const QModelIndexList before = persistentIndexList();
        // The old order must be copied before reorder overwrites it. Otherwise the row-to-record
        // mapping of the persistent indexes would be lost.
        QList<int> oldOrder = m_order;
        reorder();
        // Persistent indexes follow their records to their new rows.
        QList<int> rowOfRecord(m_records.size());
        for (int row = 0; row < m_order.size(); ++row)
            rowOfRecord[m_order[row]] = row;
        QModelIndexList after;
        after.reserve(before.size());
        // Each persistent index goes from old row to record to new row. With old order [2, 0, 1]
        // and new order [0, 1, 2], row 0 holds record 2 and moves to row 2.
        for (const QModelIndex &index : before)
            after.append(this->index(rowOfRecord[oldOrder[index.row()]], index.column()));
        changePersistentIndexList(before, after);
        Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }
    // std::max keeps the range valid when there are no columns.
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount() - 1));
    return m_sortOrder;
}

QJsonObject DataGridModel::record(int row) const
{
    // Out-of-range rows, including -1, give an empty object instead of asserting.
    if (row < 0 || row >= m_order.size())
        return {};
    return m_records.at(m_order.at(row));
}

namespace {

// Ranks decide order across types: absent and null first, then booleans, numbers, strings, arrays
// and objects, so blanks lead an ascending sort.
int rank(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return 1;
    case QJsonValue::Double:
        return 2;
    case QJsonValue::String:
        return 3;
    case QJsonValue::Array:
        return 4;
    case QJsonValue::Object:
        return 5;
    default:
        return 0; // absent, null
    }
}

} // namespace

bool DataGridModel::naturalLess(const QJsonValue &left, const QJsonValue &right)
{
    const int leftRank = rank(left);
    const int rightRank = rank(right);
    if (leftRank != rightRank)
        return leftRank < rightRank;
    switch (left.type()) {
    case QJsonValue::Bool:
        // false sorts before true.
        return !left.toBool() && right.toBool();
    case QJsonValue::Double:
        return left.toDouble() < right.toDouble();
    case QJsonValue::String:
        return readingKey(left.toString()).compare(readingKey(right.toString())) < 0;
    default:
        return false;
    }
}

QCollatorSortKey DataGridModel::readingKey(const QString &text)
{
    // As people read: Portuguese collation, capitals and accents ignored
    // ("Érica" between "Eduarda" and "Fábio"), numbers by value.
    static const QCollator collator = [] {
        QCollator c(QLocale(QLocale::Portuguese, QLocale::Brazil));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(true);
        return c;
    }();
    QString folded = text.normalized(QString::NormalizationForm_D);
    // Decomposing and dropping non-spacing marks turns "É" into "E" plus a combining accent and
    // then removes the accent. The collator then sees unaccented, lowercased text.
    folded.removeIf([](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
    return collator.sortKey(folded.toLower());
}

QList<int> DataGridModel::sortedOrder(const QList<QJsonObject> &records, const QString &field,
                                      Qt::SortOrder order)
{
    QList<int> result(records.size());
    std::iota(result.begin(), result.end(), 0);
    // An empty field means the given order, which is how server-side sorting leaves rows
    // untouched.
    if (field.isEmpty())
        return result;
    // Texts get their collation key once, not once per comparison.
    struct Key
    {
        QJsonValue value;
        std::optional<QCollatorSortKey> text;
    };
    QList<Key> keys;
    keys.reserve(records.size());
    for (const QJsonObject &record : records) {
        const QJsonValue value = record.value(field);
        keys.append({value, value.isString() ? std::optional(readingKey(value.toString())) : std::nullopt});
    }
    const auto less = [](const Key &left, const Key &right) {
        // When both values are strings, their precomputed keys are compared. Mixed or non-string
        // pairs fall back to naturalLess and its type ranks.
        if (left.text && right.text)
            return left.text->compare(*right.text) < 0;
        return naturalLess(left.value, right.value);
    };
    const bool descending = order == Qt::DescendingOrder;
    // Descending swaps the arguments instead of reversing the result, so equal values keep their
    // given order in both directions.
    std::stable_sort(result.begin(), result.end(), [&keys, &less, descending](int a, int b) {
        return descending ? less(keys[b], keys[a]) : less(keys[a], keys[b]);
    });
    return result;
}

void DataGridModel::reorder()
{
    // The sort column is passed only in local mode. The remembered column still drives the header
    // arrow either way.
    m_order = sortedOrder(m_records, m_localSort ? m_sortColumn : QString(), m_sortOrder);
}

int DataGridModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(m_order.size());
}

int DataGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size()) + (m_actionColumn ? 1 : 0);
}

QVariant DataGridModel::cellValue(const DataGridColumn &column, const QJsonObject &record) const
{
    // The value is read from accessorKey, or from id when no key is set, and reaches the cell
    // function even when absent.
    const QJsonValue value = record.value(column.accessorKey.isEmpty() ? column.id : column.accessorKey);
    if (column.cell)
        return column.cell(value, record);
    // Without a cell function or accessorKey a column stays blank, even if a field named by its id
    // exists.
    if (column.accessorKey.isEmpty())
        return {};
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        // Fifteen significant digits in 'g' format give "3" for 3.0 and "0.1" for 0.1, without a
        // trailing ".0".
        return QString::number(value.toDouble(), 'g', 15);
    case QJsonValue::Bool:
        return value.toBool() ? tr("Sim") : tr("Não");
    default:
        return {};
    }
}

QVariant DataGridModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // Rows map through m_order, so a view row shows the record at that sorted position.
    const QJsonObject &record = m_records.at(m_order.at(index.row()));
    if (role == RecordRole)
        return record;
    // Any column past m_columns is the action column.
    const bool actions = index.column() >= m_columns.size();
    if (role == ActionsRole)
        return actions;
    if (role == Qt::AccessibleTextRole) {
        // An empty cell is still a cell a screen reader moves through.
        const QString shown = actions ? m_actionNames.join(QStringLiteral(", ")) : data(index).toString();
        return shown.isEmpty() ? (actions ? tr("Ações") : tr("vazio")) : shown;
    }
    if (actions)
        return {};
    // Only display, tag and tooltip requests run the column's cell function.
    if (role != Qt::DisplayRole && role != TagRole && role != Qt::ToolTipRole)
        return {};
    const QVariant value = cellValue(m_columns.at(index.column()), record);
    if (value.metaType() == QMetaType::fromType<StatusTagSpec>()) {
        if (role == TagRole)
            return value;
        // A pill's label serves as display text, and it has no tooltip text.
        return role == Qt::DisplayRole ? QVariant(value.value<StatusTagSpec>().label) : QVariant();
    }
    if (role == TagRole)
        return {};
    // Any other QVariant the cell function returns is shown as its string conversion.
    return value.isValid() ? QVariant(value.toString()) : QVariant();
}

QVariant DataGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and sections out of range are left to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section >= m_columns.size()) {
        if (role == Qt::DisplayRole)
            return tr("Ações");
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    const DataGridColumn &column = m_columns.at(section);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    QString text = column.headerText ? column.headerText() : column.header;
    // The arrow is added only to a sortable column whose id is the current sort column.
    if (column.sortable && !m_sortColumn.isEmpty() && column.id == m_sortColumn)
        text += m_sortOrder == Qt::AscendingOrder ? QStringLiteral(" ↑") : QStringLiteral(" ↓");
    return text;
}
