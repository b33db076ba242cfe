/*
 * Turns the three partial order updates into JSON bodies: the required field is always written,
 * optional text is added only when non-empty, and valorPago only when set.
 */
#include "services/PedidoChangeRequests.h"

QJsonObject AlterarStatusRequest::toBody() const
{
    QJsonObject body{{QStringLiteral("novoStatus"), novoStatus}};
    if (!observacao.isEmpty())
        body.insert(QStringLiteral("observacao"), observacao);
    return body;
}

QJsonObject AlterarEntregaRequest::toBody() const
{
    // codEndereco is always a key of the body, with null standing for no address.
    QJsonObject body{{QStringLiteral("novaForma"), novaForma},
                     {QStringLiteral("codEndereco"),
                      codEndereco ? QJsonValue(*codEndereco) : QJsonValue(QJsonValue::Null)}};
    if (!observacao.isEmpty())
        body.insert(QStringLiteral("observacao"), observacao);
    return body;
}

QJsonObject AlterarPagamentoRequest::toBody() const
{
    QJsonObject body{{QStringLiteral("novoStatus"), novoStatus}};
    // The amount goes through Money::toJson, the same encoding Money::fromJson reads.
    if (valorPago)
        body.insert(QStringLiteral("valorPago"), valorPago->toJson());
    if (!comprovantePagamento.isEmpty())
        body.insert(QStringLiteral("comprovantePagamento"), comprovantePagamento);
    return body;
}
