/*
 * Builds the dashboard summary from the server's data object. Missing keys leave empty text, zero
 * counts and whatever Money::fromJson makes of an absent value, and the recent orders are kept as
 * raw JSON objects.
 */
#include "services/DashboardResumo.h"

#include <QJsonArray>

DashboardResumo DashboardResumo::fromJson(const QJsonObject &json)
{
    DashboardResumo resumo;
    resumo.refMes = json.value(QLatin1String("refMes")).toString();
    const QJsonObject kpis = json.value(QLatin1String("kpis")).toObject();
    resumo.pedidosEmAndamento = kpis.value(QLatin1String("pedidosEmAndamento")).toInt();
    resumo.faturamentoMensal = Money::fromJson(kpis.value(QLatin1String("faturamentoMensal")));
    resumo.clientesAtivos = kpis.value(QLatin1String("clientesAtivos")).toInt();
    for (const QJsonValue &pedido : json.value(QLatin1String("pedidosRecentes")).toArray())
        resumo.pedidosRecentes.append(pedido.toObject());
    return resumo;
}
