#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariant>

#include <functional>

// One column of a DataGrid. The cell shows the cell function's output (a text,
// or a StatusTagSpec for a pill), else the record's accessorKey field, else
// nothing. The id is also the field local sorting reads.
// Every column is at least as wide as its header and its widest cell, so
// amounts, dates, codes and statuses are never cut; only a column that
// elides (a name, an e-mail, a free text) gives way with "…" when the row is
// short of room. The room left over goes to the eliding columns, or to all
// when none elides, in proportion to their widths.
struct DataGridColumn
{
    using Cell = std::function<QVariant(const QJsonValue &value, const QJsonObject &record)>;

    QString id{};
    QString header{};
    QString accessorKey{};
    Cell cell{};
    bool sortable = false;
    int width = 0; // its share of the room left over; 0 counts as 100
    bool elides = false;
    // A header worked out when drawn, instead of the fixed one.
    std::function<QString()> headerText{};
};
