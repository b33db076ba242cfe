/*
 * Turns an answer's data into one page. It refuses the page when the change number is not a
 * number, and skips records that are not objects and removed codes that are not numbers.
 */
#include "services/ClienteChanges.h"

#include <QJsonArray>

std::optional<ClienteChanges> ClienteChanges::fromJson(const QJsonObject &data)
{
    const QJsonValue versao = data.value(QStringLiteral("versao"));
    if (!versao.isDouble())
        return std::nullopt;
    ClienteChanges page;
    for (const QJsonValue &record : data.value(QStringLiteral("clientes")).toArray()) {
        if (record.isObject())
            page.clientes.append(record.toObject());
    }
    for (const QJsonValue &cod : data.value(QStringLiteral("removidos")).toArray()) {
        if (cod.isDouble())
            page.removidos.append(cod.toInt());
    }
    page.versao = versao.toInteger();
    // A missing haMais reads as false, marking the last page.
    page.haMais = data.value(QStringLiteral("haMais")).toBool();
    return page;
}
