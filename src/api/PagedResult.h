#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>

#include <functional>

// One page of a list, as every list operation hands it to its screen.
template<typename T>
struct PagedResult
{
    QList<T> items;
    int totalRecords = 0;
    int pageNum = 0;
    int itemsPerPage = 0;
    int totalPages = 0;
};

namespace PagedResults {

// The page of records of a list answer. When the server reports no total, the
// records up to this page stand in; when it reports no page count, it is
// worked out from the total, else from the items and the page size, a full
// page counting one more page that may follow.
PagedResult<QJsonObject> fromAnswer(const QJsonValue &answer);

// A page as a JSON value, to keep it in the request cache, and back.
QJsonValue toJson(const PagedResult<QJsonObject> &page);
PagedResult<QJsonObject> fromJson(const QJsonValue &json);

template<typename T>
PagedResult<T> map(const PagedResult<QJsonObject> &page, const std::function<T(const QJsonObject &)> &decode)
{
    PagedResult<T> result{{}, page.totalRecords, page.pageNum, page.itemsPerPage, page.totalPages};
    result.items.reserve(page.items.size());
    for (const QJsonObject &record : page.items)
        result.items.append(decode(record));
    return result;
}

} // namespace PagedResults
