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
