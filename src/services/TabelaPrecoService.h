#pragma once

#include "api/ListQuery.h"
#include "api/PagedResult.h"
#include "components/RequestCache.h"
#include "services/ItemFiltro.h"
#include "services/Tabelacao.h"
#include "services/OfflineReads.h"

#include <QCoroTask>

class ApiConfig;
class HttpClient;

// The price tables on the server (/api/Tabelacoes).
class TabelaPrecoService
{
public:
    TabelaPrecoService(HttpClient &http, const ApiConfig &config, RequestCache &cache);

    // The search text goes twice, as defFilter and as search.
    QCoro::Task<PagedResult<Tabelacao>> getAllTabelaPrecos(ListQuery query);
    // The table with its products; the answer is the bare record.
    QCoro::Task<Tabelacao> getTabelaPrecoById(int codTabelacao);
    // Writes; once one succeeds the table lists, the table and the filter
    // options are stale.
    QCoro::Task<Tabelacao> createTabelaPreco(Tabelacao tabela);
    QCoro::Task<QString> updateTabelaPreco(int codTabelacao, Tabelacao tabela);
    QCoro::Task<> deleteTabelaPreco(int codTabelacao);
    // Replaces the table's whole product set (an empty list empties it).
    QCoro::Task<QJsonValue> updateProdutos(int codTabelacao, QList<TabelacaoProduto> produtos);
    QCoro::Task<QList<ItemFiltro>> queryForFilter();
    QCoro::Task<QJsonArray> searchTabelaPrecos(QString text);

    static QJsonArray listsKey() { return {QStringLiteral("tabelasPreco"), QStringLiteral("list")}; }
    static QJsonArray listKey(const ListQuery &query);
    static QJsonArray detailKey(int codTabelacao);
    static QJsonArray filterOptionsKey()
    {
        return {QStringLiteral("tabelasPreco"), QStringLiteral("filterOptions")};
    }
    RequestCache::Fetcher listFetcher(const ListQuery &query);

    // While the server is away, the reads an order needs come from the copy.
    void setOfflineReads(OfflineReads offline) { m_offline = offline; }

private:
    QString url(const QString &suffix) const;
    QCoro::Task<Tabelacao> postTabela(Tabelacao tabela);
    QCoro::Task<QString> putTabela(int codTabelacao, Tabelacao tabela);
    QCoro::Task<> sendDelete(int codTabelacao);
    QCoro::Task<QJsonValue> postProdutos(int codTabelacao, QList<TabelacaoProduto> produtos);
    static ListQuery withSearchTwice(ListQuery query);
    QCoro::Task<PagedResult<QJsonObject>> fetchListPage(ListQuery query);

    HttpClient &m_http;
    const ApiConfig &m_config;
    RequestCache &m_cache;
    OfflineReads m_offline;
};
