/*
 * Reads the server's answer envelope into an ApiResponse, with paging when present; missing or
 * mistyped keys give default values rather than failures.
 */
#include "api/ApiResponse.h"

#include <QJsonObject>

Pagination Pagination::fromJson(const QJsonObject &json)
{
    // Missing or non-numeric fields read as 0 through toInt().
    return {json.value(QStringLiteral("totalRecords")).toInt(), json.value(QStringLiteral("pageNum")).toInt(),
            json.value(QStringLiteral("itemsPerPage")).toInt(), json.value(QStringLiteral("totalPages")).toInt()};
}

ApiResponse ApiResponse::fromJson(const QJsonValue &answer)
{
    // A non-object answer converts to an empty object, giving success false, undefined data and
    // empty texts.
    const QJsonObject object = answer.toObject();
    ApiResponse response;
    response.success = object.value(QStringLiteral("success")).toBool();
    response.data = object.value(QStringLiteral("data"));
    response.processMessage = object.value(QStringLiteral("processMessage")).toString();
    response.message = object.value(QStringLiteral("message")).toString();
    // Pagination stays unset unless the key holds an object; null or an array there is ignored.
    if (const QJsonValue pagination = object.value(QStringLiteral("pagination")); pagination.isObject())
        response.pagination = Pagination::fromJson(pagination.toObject());
    return response;
}
