/*
 * Reads and writes one user's page permissions. Each public call wraps its private fetch or put in
 * ServiceCall::guarded. Any ApiError is then logged with a context line and rethrown with the
 * service's fixed message.
 */
#include "services/PermissaoService.h"

#include "api/ApiConfig.h"
#include "api/ApiEndpoints.h"
#include "api/HttpClient.h"
#include "services/ServiceCall.h"

#include <QJsonArray>

PermissaoService::PermissaoService(HttpClient &http, const ApiConfig &config)
    : m_http(http)
    , m_config(config)
{
}

QCoro::Task<QList<PermissaoPagina>> PermissaoService::fetch(int idUsuario, ListQuery query)
{
    // IdUsuario is placed first, and the list query's own parameters are appended after it.
    QueryParams params{{QStringLiteral("IdUsuario"), idUsuario}};
    params.append(query.toParams());
    const QJsonValue answer =
        co_await m_http.get(m_config.buildQueryUrl(m_config.getPermissoesUrl(ApiEndpoints::PERMISSOES::LIST), params));
    QList<PermissaoPagina> rows;
    // A missing or non-array data field gives an empty list, not a failure.
    for (const QJsonValue &row : answer.toObject().value(QStringLiteral("data")).toArray())
        rows.append(PermissaoPagina::fromJson(row.toObject()));
    co_return rows;
}

QCoro::Task<QList<PermissaoPagina>> PermissaoService::getPermissoesByUsuario(int idUsuario, ListQuery query)
{
    return ServiceCall::guarded(fetch(idUsuario, std::move(query)), "Erro ao buscar permissões:",
                                QStringLiteral("Falha ao carregar permissões"));
}

QCoro::Task<> PermissaoService::put(int idUsuario, QList<PermissaoPagina> rows)
{
    // Each row goes through toWriteJson, so flags are sent normalized. Only the rows passed in are
    // sent, as one JSON array.
    QJsonArray body;
    for (const PermissaoPagina &row : rows)
        body.append(row.toWriteJson());
    co_await m_http.put(m_config.getPermissoesUrl(ApiEndpoints::PERMISSOES::BY_USUARIO(QString::number(idUsuario))),
                        body);
}

QCoro::Task<> PermissaoService::updatePermissoesUsuario(int idUsuario, QList<PermissaoPagina> rows)
{
    return ServiceCall::guarded(put(idUsuario, std::move(rows)), "Erro ao atualizar permissões:",
                                QStringLiteral("Falha ao atualizar permissões"));
}
