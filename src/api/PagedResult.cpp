/*
 * Turns a list answer into one page of JSON records with its paging figures, filling in any the
 * server left out, and turns such a page into a JSON object and back. toJson and fromJson use the
 * same five keys, so a page read back from the cache keeps every figure it had.
 */
#include "api/PagedResult.h"

#include "api/ApiResponse.h"

#include <QJsonArray>

#include <algorithm>

namespace PagedResults {

PagedResult<QJsonObject> fromAnswer(const QJsonValue &answer)
{
    const ApiResponse response = ApiResponse::fromJson(answer);
    // A missing paging block counts as all zeros, so each fallback below applies.
    const Pagination pagination = response.pagination.value_or(Pagination{});

    PagedResult<QJsonObject> page;
    for (const QJsonValue &record : response.data.toArray())
        page.items.append(record.toObject());

    const int count = static_cast<int>(page.items.size());
    // The pages before this one were full; without a total, they are the
    // records known so far.
    const int before = pagination.pageNum > 1 && pagination.itemsPerPage > 0
                           ? (pagination.pageNum - 1) * pagination.itemsPerPage
                           : 0;
    // Example: page 3 at 20 per page with 7 items and no total gives before 40 and totalRecords
    // 47.
    page.totalRecords = pagination.totalRecords > 0 ? pagination.totalRecords : before + count;
    page.pageNum = pagination.pageNum;
    page.itemsPerPage = pagination.itemsPerPage;
    if (pagination.totalPages > 0) {
        page.totalPages = pagination.totalPages;
    } else if (pagination.itemsPerPage > 0 && pagination.totalRecords > 0) {
        // Rounds up: 47 records at 20 per page give 3 pages.
        page.totalPages = (pagination.totalRecords + pagination.itemsPerPage - 1) / pagination.itemsPerPage;
    } else if (pagination.itemsPerPage > 0) {
        // No totals at all: a full page means there may be a next one.
        const int ipp = pagination.itemsPerPage;
        // Example: page 2 at 20 per page with 20 items gives 20/20 + 1 + 1 = 3 pages, so a next
        // page is offered; with 7 items it gives 2. The max keeps the current page inside the
        // count.
        const int fullPage = count > 0 && count % ipp == 0 ? 1 : 0;
        page.totalPages = std::max(before / ipp + (count + ipp - 1) / ipp + fullPage, pagination.pageNum);
    } else {
        // Without a page size, any items make a single page.
        page.totalPages = count > 0 ? 1 : 0;
    }
    return page;
}

QJsonValue toJson(const PagedResult<QJsonObject> &page)
{
    QJsonArray items;
    for (const QJsonObject &item : page.items)
        items.append(item);
    return QJsonObject{{QStringLiteral("items"), items},
                       {QStringLiteral("totalRecords"), page.totalRecords},
                       {QStringLiteral("pageNum"), page.pageNum},
                       {QStringLiteral("itemsPerPage"), page.itemsPerPage},
                       {QStringLiteral("totalPages"), page.totalPages}};
}

PagedResult<QJsonObject> fromJson(const QJsonValue &json)
{
    const QJsonObject object = json.toObject();
    PagedResult<QJsonObject> page;
    for (const QJsonValue &item : object.value(QStringLiteral("items")).toArray())
        page.items.append(item.toObject());
    // Missing keys read as 0.
    page.totalRecords = object.value(QStringLiteral("totalRecords")).toInt();
    page.pageNum = object.value(QStringLiteral("pageNum")).toInt();
    page.itemsPerPage = object.value(QStringLiteral("itemsPerPage")).toInt();
    page.totalPages = object.value(QStringLiteral("totalPages")).toInt();
    return page;
}

} // namespace PagedResults
