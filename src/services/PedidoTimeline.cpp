/*
 * Decodes the two kinds of change-log records from the server's JSON, field by field. Absent
 * fields are left as empty text, zero or unset. Old and new values, and the timeline's current
 * value, go through valueText, so both numbers and strings end up as text.
 */
#include "services/PedidoTimeline.h"

#include <QJsonArray>

namespace {
// Values of the change log travel as texts, codes or amounts; a number is
// kept as its plain text.
QString valueText(const QJsonValue &value)
{
    // Numbers get exactly two decimals, so 5 becomes "5.00" and 2.5 becomes "2.50". Anything that
    // is neither a number nor a string, such as null or an object, becomes empty.
    if (value.isDouble())
        return QString::number(value.toDouble(), 'f', 2);
    return value.toString();
}
} // namespace

PedidoTimelineItem PedidoTimelineItem::fromJson(const QJsonObject &json)
{
    PedidoTimelineItem item;
    item.tipoAlteracao = json.value(QLatin1String("tipoAlteracao")).toString();
    item.descricaoTipo = json.value(QLatin1String("descricaoTipo")).toString();
    item.valorAtual = valueText(json.value(QLatin1String("valorAtual")));
    item.ultimaAlteracao = json.value(QLatin1String("ultimaAlteracao")).toString();
    // A missing count reads as 0.
    item.totalAlteracoes = json.value(QLatin1String("totalAlteracoes")).toInt();
    // A non-string entry in the users list becomes an empty name rather than being skipped.
    for (const QJsonValue &user : json.value(QLatin1String("usuariosEnvolvidos")).toArray())
        item.usuariosEnvolvidos << user.toString();
    return item;
}

PedidoHistoricoItem PedidoHistoricoItem::fromJson(const QJsonObject &json)
{
    PedidoHistoricoItem item;
    item.rol = json.value(QLatin1String("rol")).toInt();
    item.dataAlteracao = json.value(QLatin1String("dataAlteracao")).toString();
    item.dataFormatada = json.value(QLatin1String("dataFormatada")).toString();
    // isDouble keeps a missing or null value unset instead of 0, so callers can tell no value from
    // zero hours.
    if (json.value(QLatin1String("horasDesdeAlteracao")).isDouble())
        item.horasDesdeAlteracao = json.value(QLatin1String("horasDesdeAlteracao")).toDouble();
    item.usuario = json.value(QLatin1String("usuario")).toString();
    item.valorAnterior = valueText(json.value(QLatin1String("valorAnterior")));
    item.valorNovo = valueText(json.value(QLatin1String("valorNovo")));
    item.observacao = json.value(QLatin1String("observacao")).toString();
    return item;
}
