/*
 * Implements the shared list read and its cache key. fetchPage sends the query's parameters to the
 * list path, checks that the answer carries a pagination object, and only then passes it to
 * PagedResults::fromAnswer. keyParameters folds the same query into a JSON object, so equal
 * queries give equal keys.
 */
#include "services/ListReads.h"

#include "api/ApiConfig.h"
#include "api/ApiError.h"
#include "api/HttpClient.h"

#include <QJsonObject>

namespace ListReads {

QCoro::Task<PagedResult<QJsonObject>> fetchPage(HttpClient &http, const ApiConfig &config, const QString &listUrl,
                                                const ListQuery &query)
{
    const QJsonValue answer = co_await http.get(config.buildQueryUrl(listUrl, query.toParams()));
    // A non-object answer fails here as well, because toObject then returns an empty object with
    // no pagination.
    if (!answer.toObject().value(QStringLiteral("pagination")).isObject())
        throw ApiError::server(QStringLiteral("Resposta da API sem paginação."));
    co_return PagedResults::fromAnswer(answer);
}

QJsonObject keyParameters(const ListQuery &query)
{
    QJsonObject filters;
    for (const auto &[name, value] : query.filters)
        filters.insert(name, value);
    // A missing page number or page size becomes 0, so the key always has both fields.
    return {{QStringLiteral("pageNum"), query.pageNum.value_or(0)},
            {QStringLiteral("itemsPerPage"), query.itemsPerPage.value_or(0)},
            {QStringLiteral("defFilter"), query.defFilter},
            {QStringLiteral("orderBy"), query.newOrderBy},
            {QStringLiteral("filters"), filters}};
}

} // namespace ListReads
