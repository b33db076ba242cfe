#pragma once

#include "services/Cliente.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// One delivery record of an order; the newest, first in the list, is the
// order's current delivery.
struct PedidoEntrega
{
    QString flgTipoEntrega;
    QString desFlgTipoEntrega;
    std::optional<int> codEndereco;
    QString observacao;
    std::optional<Endereco> endereco;

    static PedidoEntrega fromJson(const QJsonObject &json);
};
