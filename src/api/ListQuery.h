#pragma once

#include "api/QueryParams.h"

#include <optional>

// The parameters of a list read: paging, free search text, sort ("field asc" or
// "field desc") and filters named after record fields, in their order.
struct ListQuery
{
    std::optional<int> pageNum;
    std::optional<int> itemsPerPage;
    QString defFilter;
    QString newOrderBy;
    QueryParams filters;

    // The parameters as every list operation sends them: paging when given,
    // search and sort when not empty, then each filter with a value.
    QueryParams toParams() const;
};
