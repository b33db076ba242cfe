/*
 * Reads the month's dashboard summary from the server and keeps the last answer together with the
 * clock time it was received. getResumo answers from that kept pair when the month matches and the
 * answer is under 30 seconds old. Otherwise fetch goes to the server through ServiceCall::guarded,
 * and its result replaces the kept pair.
 */
#include "services/DashboardService.h"

#include "api/ApiConfig.h"
#include "api/ApiEndpoints.h"
#include "api/HttpClient.h"
#include "services/ServiceCall.h"

DashboardService::DashboardService(HttpClient &http, const ApiConfig &config, Clock clock)
    : m_http(http)
    , m_config(config)
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{
}

QString DashboardService::getCurrentRefMes() const
{
    return m_clock().toLocalTime().toString(QStringLiteral("yyyy-MM"));
}

QCoro::Task<DashboardResumo> DashboardService::fetch(QString month)
{
    QueryParams params;
    params.append({QStringLiteral("refMes"), month});
    const QString address = m_config.buildQueryUrl(m_config.getDashboardUrl(ApiEndpoints::DASHBOARD::RESUMO), params);
    const QJsonValue answer = co_await m_http.get(address);
    const QJsonObject envelope = answer.toObject();
    if (!envelope.value(QLatin1String("success")).toBool(false)) {
        const QString message = envelope.value(QLatin1String("processMessage")).toString();
        throw ApiError::server(message.isEmpty() ? QStringLiteral("Erro ao carregar dashboard") : message);
    }
    co_return DashboardResumo::fromJson(envelope.value(QLatin1String("data")).toObject());
}

QCoro::Task<DashboardResumo> DashboardService::getResumo(QString month, bool forced)
{
    if (month.isEmpty())
        month = getCurrentRefMes();
    const QDateTime now = m_clock();
    // A kept time in the future, which gives a negative age, counts as stale. For example, an
    // answer kept at 10:00:00 is reused when asked for at 10:00:29, and read again at 10:00:30.
    if (!forced && m_cached && m_cached->first.refMes == month && m_cached->second.msecsTo(now) < 30'000
        && m_cached->second.msecsTo(now) >= 0)
        co_return m_cached->first;
    DashboardResumo resumo = co_await ServiceCall::guarded(fetch(month), "Erro ao buscar resumo do dashboard:",
                                                           QStringLiteral("Falha ao carregar dados do dashboard"));
    m_cached = std::pair(resumo, m_clock());
    co_return resumo;
}
