/*
 * Serves the product endpoints: paged lists, a read by id, a text search and three writes. The
 * read by id and the search go through m_offline, which is given both a server call and a lookup
 * in the local copy. Each write passes through checkedAnswer, so success false becomes an error,
 * then through guarded with Message::Own. Finally ServiceCall::invalidating marks the affected
 * RequestCache keys stale. The static key builders and listFetcher let the cache key and fetch
 * list pages by itself.
 */
#include "services/ProdutoService.h"

#include "api/ApiConfig.h"
#include "api/ApiEndpoints.h"
#include "api/HttpClient.h"
#include "services/ListReads.h"
#include "services/ServiceCall.h"

using ServiceCall::guarded;
using ServiceCall::Message;

using ServiceCall::checkedAnswer;
using ServiceCall::firstRecordOf;

ProdutoService::ProdutoService(HttpClient &http, const ApiConfig &config, RequestCache &cache)
    : m_http(http)
    , m_config(config)
    , m_cache(cache)
{
}

QString ProdutoService::url(const QString &suffix) const
{
    return m_config.getProdutosUrl(suffix);
}

QCoro::Task<PagedResult<QJsonObject>> ProdutoService::fetchListPage(ListQuery query, const char *logLine,
                                                                    QString message)
{
    // All list reads share this call: one page from the LIST endpoint with the query's parameters.
    // Failures are logged under logLine and rethrown with message, since the rule is
    // Message::Fixed.
    return guarded(ListReads::fetchPage(m_http, m_config, url(ApiEndpoints::PRODUTOS::LIST), query), logLine,
                   std::move(message));
}

QCoro::Task<PagedResult<Produto>> ProdutoService::getAllProdutos(ListQuery query)
{
    // The page's raw objects are mapped one by one through Produto::fromJson.
    co_return PagedResults::map<Produto>(co_await fetchListPage(std::move(query), "Erro ao buscar produtos:",
                                                                QStringLiteral("Falha ao carregar produtos")),
                                         &Produto::fromJson);
}

QCoro::Task<Produto> ProdutoService::getProdutoById(int codProduto)
{
    // The first lambda reads from the server; the second looks the product up in the local copy.
    // m_offline decides which one runs.
    return m_offline.read<Produto>(
        [this, codProduto]() -> QCoro::Task<Produto> {
            const QJsonValue record = co_await guarded(
                firstRecordOf(m_http.get(url(ApiEndpoints::PRODUTOS::BY_ID(QString::number(codProduto))))),
                "Erro ao buscar produto:", QStringLiteral("Falha ao buscar produto"));
            co_return Produto::fromJson(record.toObject());
        },
        [codProduto](const LocalCatalog &copy) { return copy.produto(codProduto); });
}

QCoro::Task<Produto> ProdutoService::postProduto(Produto produto)
{
    // checkedAnswer fails on success false, firstRecordOf extracts the created record, and guarded
    // logs. With Message::Own, the server's own message is kept when it has one.
    const QJsonValue record = co_await guarded(
        firstRecordOf(checkedAnswer(m_http.post(url(ApiEndpoints::PRODUTOS::CREATE), produto.toBody()),
                                    QStringLiteral("Erro ao criar produto"))),
        "Erro ao criar produto:", QStringLiteral("Falha ao criar produto"), Message::Own);
    co_return Produto::fromJson(record.toObject());
}

QCoro::Task<QString> ProdutoService::putProduto(int codProduto, Produto produto)
{
    const QJsonValue answer = co_await guarded(
        checkedAnswer(
            m_http.put(url(ApiEndpoints::PRODUTOS::UPDATE(QString::number(codProduto))), produto.toBody()),
            QStringLiteral("Erro ao atualizar produto")),
        "Erro ao atualizar produto:", QStringLiteral("Falha ao atualizar produto"), Message::Own);
    // Returns the answer's processMessage, which is empty when the server sent none.
    co_return ServiceCall::processMessage(answer);
}

QCoro::Task<QString> ProdutoService::sendDelete(int codProduto)
{
    const QJsonValue answer = co_await guarded(
        checkedAnswer(m_http.del(url(ApiEndpoints::PRODUTOS::DELETE(QString::number(codProduto)))),
                      QStringLiteral("Erro ao excluir produto")),
        "Erro ao excluir produto:", QStringLiteral("Falha ao excluir produto"), Message::Own);
    co_return ServiceCall::processMessage(answer);
}

QCoro::Task<QList<Produto>> ProdutoService::searchProdutos(QString text)
{
    return m_offline.read<QList<Produto>>(
        [this, text] { return searchOnServer(text); },
        [text](const LocalCatalog &copy) -> std::optional<QList<Produto>> { return copy.searchProdutos(text); });
}

QCoro::Task<QList<Produto>> ProdutoService::searchOnServer(QString text)
{
    ListQuery query;
    // A search is a single server page of at most 50 products filtered by desProduto. Matches
    // beyond the first 50 are not returned.
    query.pageNum = 1;
    query.itemsPerPage = 50;
    query.filters = {{QStringLiteral("desProduto"), text}};
    co_return PagedResults::map<Produto>(
        co_await fetchListPage(query, "Erro ao buscar produtos:", QStringLiteral("Falha ao buscar produtos")),
        &Produto::fromJson)
        .items;
}

QJsonArray ProdutoService::listKey(const ListQuery &query)
{
    // Every list key starts with the two entries of listsKey. Invalidating listsKey therefore
    // reaches every cached list page, whatever its parameters.
    return {QStringLiteral("produtos"), QStringLiteral("list"), ListReads::keyParameters(query)};
}

QJsonArray ProdutoService::detailKey(int codProduto)
{
    return {QStringLiteral("produtos"), QStringLiteral("detail"), codProduto};
}

RequestCache::Fetcher ProdutoService::listFetcher(const ListQuery &query)
{
    // The query is captured by value, so the fetcher does not depend on the caller's object. The
    // page is turned back into JSON for the cache.
    return [this, query]() -> QCoro::Task<QJsonValue> {
        co_return PagedResults::toJson(co_await fetchListPage(
            query, "Erro ao buscar produtos:", QStringLiteral("Falha ao carregar produtos")));
    };
}

QCoro::Task<Produto> ProdutoService::createProduto(Produto produto)
{
    // A new product only stales the lists, since no detail entry exists for it yet.
    return ServiceCall::invalidating(postProduto(std::move(produto)), m_cache, {listsKey()});
}

QCoro::Task<QString> ProdutoService::updateProduto(int codProduto, Produto produto)
{
    return ServiceCall::invalidating(putProduto(codProduto, std::move(produto)), m_cache,
                                     {listsKey(), detailKey(codProduto)});
}

QCoro::Task<QString> ProdutoService::deleteProduto(int codProduto)
{
    return ServiceCall::invalidating(sendDelete(codProduto), m_cache, {listsKey(), detailKey(codProduto)});
}
