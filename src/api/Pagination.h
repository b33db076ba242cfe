#pragma once

#include <QJsonObject>

// The paging block of a list answer.
struct Pagination
{
    int totalRecords = 0;
    int pageNum = 0;
    int itemsPerPage = 0;
    int totalPages = 0;

    static Pagination fromJson(const QJsonObject &json);
};
