/*
 * Reads one filter option from the server's JSON. recordId stays unset unless the field is a
 * number. A numeric code such as 42 becomes the text "42", so value() can fall back to it.
 */
#include "services/ItemFiltro.h"

ItemFiltro ItemFiltro::fromJson(const QJsonObject &json)
{
    ItemFiltro item;
    if (const QJsonValue id = json.value(QStringLiteral("recordId")); id.isDouble())
        item.recordId = id.toInt();
    const QJsonValue code = json.value(QStringLiteral("code"));
    item.code = code.isDouble() ? QString::number(code.toInteger()) : code.toString();
    item.description = json.value(QStringLiteral("description")).toString();
    item.details = json.value(QStringLiteral("details")).toString();
    return item;
}
