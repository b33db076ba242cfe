#pragma once

#include "components/RequestCache.h"
#include "services/EtapaRecords.h"

#include <QCoroTask>

class ApiConfig;
class HttpClient;

// The stages of the pieces on the server (/api/PedidosProdutos). A move is
// refused by the server unless it is the piece's next stage; its message
// reaches the caller as it is.
class EtapaService
{
public:
    EtapaService(HttpClient &http, const ApiConfig &config, RequestCache &cache);

    // Writes. Once one succeeds every cached order list is stale.
    QCoro::Task<> atualizarEtapa(int rol, int item, AtualizarEtapaRequest request);
    QCoro::Task<> atualizarEtapaPedido(int rol, AtualizarEtapaRequest request);

    QCoro::Task<EtapasConfig> obterConfigEtapas(QString idioma = QStringLiteral("pt"));

private:
    QCoro::Task<> patch(QString url, QJsonObject body, const char *logLine, QString refused, QString failure);
    QCoro::Task<EtapasConfig> readConfig(QString url, QString idioma);

    HttpClient &m_http;
    const ApiConfig &m_config;
    RequestCache &m_cache;
};
