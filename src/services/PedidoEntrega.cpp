/*
 * Builds one delivery record from the server's JSON. Text fields are read as given, and the
 * address code and address stay unset unless the JSON holds a number or an object for them.
 */
#include "services/PedidoEntrega.h"

PedidoEntrega PedidoEntrega::fromJson(const QJsonObject &json)
{
    PedidoEntrega entrega;
    entrega.flgTipoEntrega = json.value(QLatin1String("flgTipoEntrega")).toString();
    entrega.desFlgTipoEntrega = json.value(QLatin1String("desFlgTipoEntrega")).toString();
    // isDouble tells a present number from a missing or null value, so codEndereco stays empty
    // rather than becoming 0.
    if (json.value(QLatin1String("codEndereco")).isDouble())
        entrega.codEndereco = json.value(QLatin1String("codEndereco")).toInt();
    entrega.observacao = json.value(QLatin1String("observacao")).toString();
    if (json.value(QLatin1String("endereco")).isObject())
        entrega.endereco = Endereco::fromJson(json.value(QLatin1String("endereco")).toObject());
    return entrega;
}
