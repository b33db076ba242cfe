#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariant>

#include <functional>

// One column of a DataGrid. The cell shows the cell function's output (a text,
// or a StatusTagSpec for a pill), else the record's accessorKey field, else
// nothing. The id is also the field local sorting reads.
struct DataGridColumn
{
    using Cell = std::function<QVariant(const QJsonValue &value, const QJsonObject &record)>;

    QString id{};
    QString header{};
    QString accessorKey{};
    Cell cell{};
    bool sortable = false;
    int width = 0; // pixels; 0 shares the room left
    // A header worked out when drawn, instead of the fixed one.
    std::function<QString()> headerText{};
};
