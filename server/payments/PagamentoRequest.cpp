/*
 * Turns a payment body into a PagamentoRequest, checking the fields in a fixed order and throwing
 * a 400 at the first fault, so later fields go unchecked once one fails.
 */
#include "payments/PagamentoRequest.h"

#include "http/HttpError.h"
#include "http/JsonBody.h"

#include <QSet>

namespace {
const QSet<QString> kMethods{QStringLiteral("CREDITO"), QStringLiteral("DEBITO"), QStringLiteral("PIX"),
                             QStringLiteral("DINHEIRO"), QStringLiteral("SALDO")};
const QSet<QString> kBrands{QStringLiteral("VISA"), QStringLiteral("MASTERCARD"), QStringLiteral("ELO"),
                            QStringLiteral("AMEX"), QStringLiteral("HIPERCARD"),  QStringLiteral("OUTRO")};
// No single order payment comes near this; a larger figure is a typing slip.
constexpr qint64 kMaxCents = 100000000;
} // namespace

PagamentoRequest PagamentoRequest::parse(const JsonFields &body)
{
    PagamentoRequest request;
    // A missing pedidoRol defaults to 0 and gets the same refusal as a negative one.
    request.rol = body.integer(QStringLiteral("pedidoRol"), 0);
    if (request.rol <= 0)
        throw HttpError::badRequest(QStringLiteral("Informe o pedido (pedidoRol)."));
    const std::optional<qint64> cents = body.money(QStringLiteral("valor"));
    if (!cents || *cents <= 0)
        throw HttpError::badRequest(QStringLiteral("Informe um valor maior que zero."));
    // kMaxCents is 100000000 cents, so 1,000,000.00 passes and one cent more is refused.
    if (*cents > kMaxCents)
        throw HttpError::badRequest(QStringLiteral("O valor informado excede o limite de um pagamento."));
    request.valor = *cents;
    // An empty result, the default passed here, is refused as a missing method.
    request.forma = body.code(QStringLiteral("formaPagamento"), kMethods, QString());
    if (request.forma.isEmpty())
        throw HttpError::badRequest(QStringLiteral("Informe a forma de pagamento."));
    const qint64 parcelas = body.integer(QStringLiteral("parcelas"), 1);
    // A missing parcelas means one. The range is checked before the method, so 13 with PIX fails
    // on the range and 3 with PIX fails on the method.
    if (parcelas < 1 || parcelas > 12)
        throw HttpError::badRequest(QStringLiteral("O número de parcelas vai de 1 a 12."));
    if (parcelas > 1 && request.forma != u"CREDITO")
        throw HttpError::badRequest(QStringLiteral("Só o cartão de crédito aceita parcelas."));
    request.parcelas = static_cast<int>(parcelas);
    request.bandeira = body.code(QStringLiteral("bandeira"), kBrands, QString());
    // A brand is allowed only with CREDITO or DEBITO; leaving it out is accepted with any method.
    if (!request.bandeira.isEmpty() && request.forma != u"CREDITO" && request.forma != u"DEBITO")
        throw HttpError::badRequest(QStringLiteral("A bandeira só se aplica a pagamentos com cartão."));
    request.observacao = body.optionalText(QStringLiteral("observacao"), 500);
    return request;
}
