#pragma once

#include "common/Money.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// The bodies of the three partial updates of an order.
struct AlterarStatusRequest
{
    QString novoStatus;
    QString observacao; // left out when empty

    QJsonObject toBody() const;
};

struct AlterarEntregaRequest
{
    QString novaForma;               // "R" or "E"
    std::optional<int> codEndereco; // sent as null when absent
    QString observacao;              // left out when empty

    QJsonObject toBody() const;
};

struct AlterarPagamentoRequest
{
    QString novoStatus;
    std::optional<Money> valorPago; // left out when absent
    QString comprovantePagamento;   // left out when empty

    QJsonObject toBody() const;
};
