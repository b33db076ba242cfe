/*
 * Reads and saves the company's details at one fixed URL, keeping the last record read in
 * m_cached. read fills the cache from the server's data object. get wraps read so that a failure
 * yields an empty record. update sends the record and then clears the cache, so the next read asks
 * the server again.
 */
#include "services/EmpresaConfigService.h"

#include "api/ApiConfig.h"
#include "api/HttpClient.h"
#include "services/ServiceCall.h"

EmpresaConfigService::EmpresaConfigService(HttpClient &http, const ApiConfig &config)
    : m_http(http)
    , m_config(config)
{
}

QString EmpresaConfigService::url() const
{
    return m_config.getUrl(QStringLiteral("/api/Config/v1/empresa"));
}

QCoro::Task<EmpresaConfig> EmpresaConfigService::get()
{
    try {
        co_return co_await read();
    } catch (const ApiError &) {
        // Already logged by read().
    }
    co_return EmpresaConfig();
}

QCoro::Task<EmpresaConfig> EmpresaConfigService::read()
{
    if (m_cached)
        co_return EmpresaConfig(*m_cached);
    const QJsonValue answer =
        co_await ServiceCall::guarded(m_http.get(url()), "Erro ao buscar configurações da empresa:",
                                      QStringLiteral("Falha ao carregar configurações da empresa"));
    const QJsonValue data = answer.toObject().value(QStringLiteral("data"));
    // A successful answer without a data object caches an empty record, so later reads return it
    // without asking again.
    m_cached = data.isObject() ? EmpresaConfig::fromJson(data.toObject()) : EmpresaConfig();
    co_return EmpresaConfig(*m_cached);
}

QCoro::Task<QString> EmpresaConfigService::update(EmpresaConfig record)
{
    const QJsonValue answer = co_await ServiceCall::guarded(
        ServiceCall::checkedAnswer(m_http.put(url(), record.toJson()), QStringLiteral("Erro ao atualizar configurações")),
        "Erro ao atualizar configurações da empresa:", QStringLiteral("Falha ao atualizar configurações da empresa"),
        ServiceCall::Message::Own);
    // Reached only when the save succeeded: a failed save leaves the kept record in place.
    m_cached.reset();
    const QString message = ServiceCall::processMessage(answer);
    co_return message.isEmpty() ? QStringLiteral("Configurações atualizadas com sucesso") : message;
}
