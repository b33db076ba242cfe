#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// One option row of a search-for-filter endpoint.
struct ItemFiltro
{
    std::optional<int> recordId;
    QString code;
    QString description;
    QString details;

    static ItemFiltro fromJson(const QJsonObject &json);
    // The value to select: the record's key when given, else its code.
    QString value() const { return recordId ? QString::number(*recordId) : code; }
    bool operator==(const ItemFiltro &) const = default;
};
