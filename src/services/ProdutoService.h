#pragma once

#include "api/ListQuery.h"
#include "api/PagedResult.h"
#include "components/RequestCache.h"
#include "services/Produto.h"
#include "services/OfflineReads.h"

#include <QCoroTask>

class ApiConfig;
class HttpClient;

// The products and services on the server (/api/Produtos).
class ProdutoService
{
public:
    ProdutoService(HttpClient &http, const ApiConfig &config, RequestCache &cache);

    QCoro::Task<PagedResult<Produto>> getAllProdutos(ListQuery query);
    QCoro::Task<Produto> getProdutoById(int codProduto);
    // Writes; once one succeeds the product lists and the product are stale.
    QCoro::Task<Produto> createProduto(Produto produto);
    QCoro::Task<QString> updateProduto(int codProduto, Produto produto);
    QCoro::Task<QString> deleteProduto(int codProduto);
    QCoro::Task<QList<Produto>> searchProdutos(QString text);

    static QJsonArray listsKey() { return {QStringLiteral("produtos"), QStringLiteral("list")}; }
    static QJsonArray listKey(const ListQuery &query);
    static QJsonArray detailKey(int codProduto);
    RequestCache::Fetcher listFetcher(const ListQuery &query);

    // While the server is away, the reads an order needs come from the copy.
    void setOfflineReads(OfflineReads offline) { m_offline = offline; }

private:
    QString url(const QString &suffix) const;
    QCoro::Task<Produto> postProduto(Produto produto);
    QCoro::Task<QList<Produto>> searchOnServer(QString text);
    QCoro::Task<QString> putProduto(int codProduto, Produto produto);
    QCoro::Task<QString> sendDelete(int codProduto);
    QCoro::Task<PagedResult<QJsonObject>> fetchListPage(ListQuery query, const char *logLine,
                                                        QString message);

    HttpClient &m_http;
    const ApiConfig &m_config;
    RequestCache &m_cache;
    OfflineReads m_offline;
};
