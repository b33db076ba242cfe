/*
 * Serves the price-table endpoints: paged lists, a read by id, filter options, a text search, the
 * table writes and the write of a table's product prices. List reads pass through withSearchTwice,
 * which sets paging defaults and the search filter before ListReads::fetchPage builds the request.
 * Every write follows the same chain. checkedAnswer turns success false into an error, guarded
 * logs and keeps the server's message, and ServiceCall::invalidating marks the affected
 * RequestCache keys stale. The read by id goes through m_offline, so the local copy can answer it.
 */
#include "services/TabelaPrecoService.h"

#include "api/ApiConfig.h"
#include "api/ApiEndpoints.h"
#include "api/HttpClient.h"
#include "services/ListReads.h"
#include "services/ServiceCall.h"

#include <QJsonArray>

using ServiceCall::checkedAnswer;
using ServiceCall::firstRecordOf;
using ServiceCall::guarded;
using ServiceCall::Message;

TabelaPrecoService::TabelaPrecoService(HttpClient &http, const ApiConfig &config, RequestCache &cache)
    : m_http(http)
    , m_config(config)
    , m_cache(cache)
{
}

QString TabelaPrecoService::url(const QString &suffix) const
{
    return m_config.getTabelacoesUrl(suffix);
}

ListQuery TabelaPrecoService::withSearchTwice(ListQuery query)
{
    // Missing paging defaults to page 1 of 20 items; values the caller set are kept.
    query.pageNum = query.pageNum.value_or(1);
    query.itemsPerPage = query.itemsPerPage.value_or(20);
    // A non-empty defFilter is also added as a "search" filter at the front. For example, with one
    // filter already set, the list becomes search first, then that filter. An empty defFilter adds
    // nothing.
    if (!query.defFilter.isEmpty())
        query.filters.prepend({QStringLiteral("search"), query.defFilter});
    return query;
}

QCoro::Task<PagedResult<QJsonObject>> TabelaPrecoService::fetchListPage(ListQuery query)
{
    return guarded(
        ListReads::fetchPage(m_http, m_config, url(ApiEndpoints::TABELACOES::LIST), withSearchTwice(query)),
        "Erro ao buscar tabelas de preço:", QStringLiteral("Falha ao carregar tabelas de preço"));
}

QCoro::Task<PagedResult<Tabelacao>> TabelaPrecoService::getAllTabelaPrecos(ListQuery query)
{
    co_return PagedResults::map<Tabelacao>(co_await fetchListPage(std::move(query)), &Tabelacao::fromJson);
}

QCoro::Task<Tabelacao> TabelaPrecoService::getTabelaPrecoById(int codTabelacao)
{
    return m_offline.read<Tabelacao>(
        [this, codTabelacao]() -> QCoro::Task<Tabelacao> {
            // Unlike the product read, the answer is parsed as the record itself, with no
            // firstRecordOf step and no success check.
            const QJsonValue answer = co_await guarded(
                m_http.get(url(ApiEndpoints::TABELACOES::BY_ID(QString::number(codTabelacao)))),
                "Erro ao buscar tabela de preço:", QStringLiteral("Falha ao buscar tabela de preço"));
            co_return Tabelacao::fromJson(answer.toObject());
        },
        [codTabelacao](const LocalCatalog &copy) { return copy.tabela(codTabelacao); });
}

QCoro::Task<Tabelacao> TabelaPrecoService::postTabela(Tabelacao tabela)
{
    const QJsonValue record = co_await guarded(
        firstRecordOf(checkedAnswer(m_http.post(url(ApiEndpoints::TABELACOES::CREATE), tabela.toBody()),
                                    QStringLiteral("Erro ao criar tabela de preço"))),
        "Erro ao criar tabela de preço:", QStringLiteral("Falha ao criar tabela de preço"), Message::Own);
    co_return Tabelacao::fromJson(record.toObject());
}

QCoro::Task<QString> TabelaPrecoService::putTabela(int codTabelacao, Tabelacao tabela)
{
    const QJsonValue answer = co_await guarded(
        checkedAnswer(
            m_http.put(url(ApiEndpoints::TABELACOES::UPDATE(QString::number(codTabelacao))), tabela.toBody()),
            QStringLiteral("Erro ao atualizar tabela de preço")),
        "Erro ao atualizar tabela de preço:", QStringLiteral("Falha ao atualizar tabela de preço"),
        Message::Own);
    co_return ServiceCall::processMessage(answer);
}

QCoro::Task<> TabelaPrecoService::sendDelete(int codTabelacao)
{
    // Only success matters here, and the answer is discarded.
    co_await guarded(
        checkedAnswer(m_http.del(url(ApiEndpoints::TABELACOES::DELETE(QString::number(codTabelacao)))),
                      QStringLiteral("Erro ao excluir tabela de preço")),
        "Erro ao excluir tabela de preço:", QStringLiteral("Falha ao excluir tabela de preço"), Message::Own);
}

QCoro::Task<QJsonValue> TabelaPrecoService::postProdutos(int codTabelacao, QList<TabelacaoProduto> produtos)
{
    // Every row is written with this table's code, whatever it held before. An empty list sends an
    // empty array.
    QJsonArray rows;
    for (const TabelacaoProduto &produto : produtos)
        rows.append(produto.toWriteJson(codTabelacao));
    // Returns the answer's first record after the success check, without parsing it into a table.
    return guarded(
        firstRecordOf(checkedAnswer(
            m_http.post(url(ApiEndpoints::TABELACOES::UPDATE_PRODUTOS(QString::number(codTabelacao))), rows),
            QStringLiteral("Erro ao atualizar produtos"))),
        "Erro ao atualizar produtos da tabela de preço:", QStringLiteral("Falha ao atualizar produtos"),
        Message::Own);
}

QCoro::Task<QList<ItemFiltro>> TabelaPrecoService::queryForFilter()
{
    const QJsonValue answer = co_await guarded(
        checkedAnswer(m_http.get(url(ApiEndpoints::TABELACOES::QUERY_FOR_FILTER)),
                      QStringLiteral("Erro ao buscar tabelações")),
        "Erro ao buscar tabelações para filtro:", QStringLiteral("Falha ao buscar tabelações"), Message::Own);
    QList<ItemFiltro> items;
    // Options come from the answer's data array; if it is missing, the list is empty.
    for (const QJsonValue &row : answer.toObject().value(QStringLiteral("data")).toArray())
        items.append(ItemFiltro::fromJson(row.toObject()));
    co_return items;
}

QCoro::Task<QJsonArray> TabelaPrecoService::searchTabelaPrecos(QString text)
{
    // The search sends "search" directly with page 1 of 100, bypassing withSearchTwice. It returns
    // the raw data array with no success check and no parsing.
    const QString address =
        m_config.buildQueryUrl(url(ApiEndpoints::TABELACOES::LIST), {{QStringLiteral("search"), text},
                                                                     {QStringLiteral("pageNum"), 1},
                                                                     {QStringLiteral("itemsPerPage"), 100}});
    const QJsonValue answer = co_await guarded(m_http.get(address), "Erro ao buscar tabelas de preço:",
                                               QStringLiteral("Falha ao buscar tabelas de preço"));
    co_return answer.toObject().value(QStringLiteral("data")).toArray();
}

QJsonArray TabelaPrecoService::listKey(const ListQuery &query)
{
    // Starts with the two entries of listsKey, so invalidating listsKey clears every cached page.
    return {QStringLiteral("tabelasPreco"), QStringLiteral("list"), ListReads::keyParameters(query)};
}

QJsonArray TabelaPrecoService::detailKey(int codTabelacao)
{
    return {QStringLiteral("tabelasPreco"), QStringLiteral("detail"), codTabelacao};
}

RequestCache::Fetcher TabelaPrecoService::listFetcher(const ListQuery &query)
{
    return [this, query]() -> QCoro::Task<QJsonValue> {
        // Captures the query by value and hands the page back as JSON for the cache.
        co_return PagedResults::toJson(co_await fetchListPage(query));
    };
}

QCoro::Task<Tabelacao> TabelaPrecoService::createTabelaPreco(Tabelacao tabela)
{
    // A create stales the lists and the filter options, but no detail key, since none exists yet.
    return ServiceCall::invalidating(postTabela(std::move(tabela)), m_cache,
                                     {listsKey(), filterOptionsKey()});
}

QCoro::Task<QString> TabelaPrecoService::updateTabelaPreco(int codTabelacao, Tabelacao tabela)
{
    return ServiceCall::invalidating(putTabela(codTabelacao, std::move(tabela)), m_cache,
                                     {listsKey(), detailKey(codTabelacao), filterOptionsKey()});
}

QCoro::Task<> TabelaPrecoService::deleteTabelaPreco(int codTabelacao)
{
    return ServiceCall::invalidating(sendDelete(codTabelacao), m_cache,
                                     {listsKey(), detailKey(codTabelacao), filterOptionsKey()});
}

QCoro::Task<QJsonValue> TabelaPrecoService::updateProdutos(int codTabelacao, QList<TabelacaoProduto> produtos)
{
    // Changing a table's products stales the lists and this table's detail, but not the filter
    // options.
    return ServiceCall::invalidating(postProdutos(codTabelacao, std::move(produtos)), m_cache,
                                     {listsKey(), detailKey(codTabelacao)});
}
