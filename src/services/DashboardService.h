#pragma once

#include "services/DashboardResumo.h"

#include <QCoroTask>
#include <QDateTime>

#include <functional>
#include <optional>

class ApiConfig;
class HttpClient;

// The month's summary (/api/Dashboard/v1/resumo), with the last answer kept
// for 30 seconds so that coming back to the dashboard shows it at once.
class DashboardService
{
public:
    using Clock = std::function<QDateTime()>;

    DashboardService(HttpClient &http, const ApiConfig &config, Clock clock = {});

    // The summary of a month ("AAAA-MM", the current one when empty); forced
    // skips the kept answer. Fails with "Falha ao carregar dados do dashboard".
    QCoro::Task<DashboardResumo> getResumo(QString month = {}, bool forced = false);
    // The current local month, "2026-03".
    QString getCurrentRefMes() const;
    QDateTime now() const { return m_clock(); }

private:
    QCoro::Task<DashboardResumo> fetch(QString month);

    HttpClient &m_http;
    const ApiConfig &m_config;
    Clock m_clock;
    std::optional<std::pair<DashboardResumo, QDateTime>> m_cached;
};
