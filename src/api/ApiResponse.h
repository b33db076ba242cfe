#pragma once

#include "api/Pagination.h"

#include <QJsonValue>
#include <QString>

#include <optional>

// The envelope of nearly every answer of the server.
struct ApiResponse
{
    bool success = false;
    QJsonValue data;
    QString processMessage;
    QString message;
    std::optional<Pagination> pagination;

    static ApiResponse fromJson(const QJsonValue &answer);
};
