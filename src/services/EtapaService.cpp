/*
 * Moves order items, or whole orders, to another stage with PATCH requests, and reads the stage
 * configuration for a language. Each call goes through successful, which turns any answer not
 * flagged as success into an ApiError, and then through guarded, which logs and reports the
 * failure with the given messages. Stage changes also go through invalidating with
 * PedidoService::listsKey(), so the cached order lists are read again.
 */
#include "services/EtapaService.h"

#include "api/ApiConfig.h"
#include "api/ApiEndpoints.h"
#include "api/HttpClient.h"
#include "services/PedidoService.h"
#include "services/ServiceCall.h"

#include <QJsonArray>

using ServiceCall::guarded;
using ServiceCall::Message;

namespace {

// Anything but an envelope that says success, an empty answer included, is
// a refusal: with the server's words when it gives them.
void requireEnvelopeSuccess(const QJsonValue &answer, const QString &refused)
{
    const QJsonObject envelope = answer.toObject();
    // toBool(false) makes a missing or non-boolean success flag count as a refusal.
    if (envelope.value(QLatin1String("success")).toBool(false))
        return;
    const QString message = ServiceCall::processMessage(answer);
    // For example, {success:false} with no processMessage throws the caller's refused text.
    throw ApiError::server(message.isEmpty() ? refused : message);
}

QCoro::Task<QJsonValue> successful(QCoro::Task<QJsonValue> call, QString refused)
{
    const QJsonValue answer = co_await std::move(call);
    requireEnvelopeSuccess(answer, refused);
    co_return answer;
}

} // namespace

EtapaService::EtapaService(HttpClient &http, const ApiConfig &config, RequestCache &cache)
    : m_http(http)
    , m_config(config)
    , m_cache(cache)
{
}

QCoro::Task<> EtapaService::patch(QString url, QJsonObject body, const char *logLine, QString refused,
                                  QString failure)
{
    // The call is made outside the co_await expression: GCC 12 destroys the
    // temporaries of such an expression twice.
    QCoro::Task<QJsonValue> call =
        guarded(successful(m_http.patch(url, body), std::move(refused)), logLine, std::move(failure), Message::Own);
    co_await std::move(call);
}

// The item is addressed by the order's rol and the item number, both put in the path as decimal
// text.
QCoro::Task<> EtapaService::atualizarEtapa(int rol, int item, AtualizarEtapaRequest request)
{
    return ServiceCall::invalidating(
        patch(m_config.getPedidosProdutosUrl(
                  ApiEndpoints::PEDIDOS_PRODUTOS::ETAPA_ITEM(QString::number(rol), QString::number(item))),
              request.toBody(), "Erro ao atualizar etapa do produto:",
              QStringLiteral("Erro ao atualizar etapa do produto"),
              QStringLiteral("Falha ao atualizar etapa do produto")),
        m_cache, {PedidoService::listsKey()});
}

// Addresses the order by rol alone, with the same body and the same cache invalidation as
// atualizarEtapa.
QCoro::Task<> EtapaService::atualizarEtapaPedido(int rol, AtualizarEtapaRequest request)
{
    return ServiceCall::invalidating(
        patch(m_config.getPedidosProdutosUrl(ApiEndpoints::PEDIDOS_PRODUTOS::ETAPA_PEDIDO(QString::number(rol))),
              request.toBody(), "Erro ao atualizar etapas do pedido:",
              QStringLiteral("Erro ao atualizar etapas do pedido"),
              QStringLiteral("Falha ao atualizar etapas do pedido")),
        m_cache, {PedidoService::listsKey()});
}

QCoro::Task<EtapasConfig> EtapaService::obterConfigEtapas(QString idioma)
{
    return readConfig(m_config.buildQueryUrl(m_config.getPedidosProdutosUrl(ApiEndpoints::PEDIDOS_PRODUTOS::CONFIG),
                                             {{QStringLiteral("idioma"), idioma}}),
                      idioma);
}

QCoro::Task<EtapasConfig> EtapaService::readConfig(QString url, QString idioma)
{
    QCoro::Task<QJsonValue> call =
        guarded(successful(m_http.get(url), QStringLiteral("Erro ao obter configuração de etapas")),
                "Erro ao obter configuração de etapas:", QStringLiteral("Falha ao obter configuração de etapas"),
                Message::Own);
    const QJsonValue answer = co_await std::move(call);
    const QJsonValue data = answer.toObject().value(QLatin1String("data"));
    // The data may come as an array, of which only the first element is used, or as an object. An
    // empty array, or absent data, yields an empty record.
    const QJsonObject record = data.isArray() ? data.toArray().at(0).toObject() : data.toObject();
    // When there is no record, the result is an empty configuration that still carries the
    // requested language.
    if (record.isEmpty())
        co_return EtapasConfig::empty(idioma);
    co_return EtapasConfig::fromJson(record);
}
