/*
 * Flattens a ListQuery into ordered query parameters, dropping unset paging, empty search or sort,
 * and filters without a value.
 */
#include "api/ListQuery.h"

QueryParams ListQuery::toParams() const
{
    QueryParams params;
    // The check is on presence, not value, so a pageNum of 0 is still sent.
    if (pageNum)
        params.append({QStringLiteral("pageNum"), *pageNum});
    if (itemsPerPage)
        params.append({QStringLiteral("itemsPerPage"), *itemsPerPage});
    if (!defFilter.isEmpty())
        params.append({QStringLiteral("defFilter"), defFilter});
    if (!newOrderBy.isEmpty())
        params.append({QStringLiteral("newOrderBy"), newOrderBy});
    for (const auto &filter : filters) {
        // A filter for which textOf gives no text is dropped; the rest keep their order.
        if (QueryParamText::textOf(filter.second))
            params.append(filter);
    }
    return params;
}
