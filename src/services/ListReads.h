#pragma once

#include "api/ListQuery.h"
#include "api/PagedResult.h"

#include <QCoroTask>
#include <QJsonArray>

class ApiConfig;
class HttpClient;

// The list read every service shares: GET of the list path with the query,
// the answer made into a page. An answer without its paging block is refused.
namespace ListReads {
QCoro::Task<PagedResult<QJsonObject>> fetchPage(HttpClient &http, const ApiConfig &config, const QString &listUrl,
                                                const ListQuery &query);
// The cache key parameters of a list query.
QJsonObject keyParameters(const ListQuery &query);
} // namespace ListReads
