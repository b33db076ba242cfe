#include "services/PagamentoService.h"

#include "api/ApiConfig.h"
#include "api/HttpClient.h"

#include <QJsonObject>

PagamentoService::PagamentoService(HttpClient &http, const ApiConfig &config)
    : m_http(http)
    , m_config(config)
{
}

QCoro::Task<> PagamentoService::adicionarSaldo(int codCliente, AdicionarSaldoRequest request)
{
    QJsonObject body{{QStringLiteral("valor"), request.valor.toJson()},
                     {QStringLiteral("formaPagamento"), request.formaPagamento}};
    if (request.bandeira)
        body.insert(QStringLiteral("bandeira"), *request.bandeira);
    co_await m_http.post(m_config.getClientesUrl(QStringLiteral("/v1/%1/adicionar-saldo").arg(codCliente)),
                         body);
}

QCoro::Task<ResumoPagamentoPedido> PagamentoService::getPagamentosPedido(int rol)
{
    QJsonValue answer = co_await m_http.get(
        m_config.getTransacoesPagamentoUrl(QStringLiteral("/v1/pedido/%1").arg(rol)));
    const QJsonObject envelope = answer.toObject();
    if (envelope.contains(QLatin1String("data")) && envelope.contains(QLatin1String("success")))
        answer = envelope.value(QLatin1String("data"));
    const QJsonObject totals = answer.toObject();
    co_return ResumoPagamentoPedido{Money::fromJson(totals.value(QLatin1String("valorTotal"))),
                                    Money::fromJson(totals.value(QLatin1String("valorPago"))),
                                    Money::fromJson(totals.value(QLatin1String("valorPendente")))};
}
