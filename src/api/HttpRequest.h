#pragma once

#include "api/UploadFile.h"

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <optional>
#include <utility>

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

// Everything needed to send one request, and to send it again unchanged.
struct HttpRequest
{
    QByteArray method = "GET";
    QUrl url;
    HttpHeaders headers;
    std::optional<QByteArray> body; // absent: no body at all
    std::optional<UploadFile> file; // sent as multipart form data instead of body

    static HttpRequest make(QByteArray method, QUrl url, HttpHeaders headers = {})
    {
        HttpRequest request;
        request.method = std::move(method);
        request.url = std::move(url);
        request.headers = std::move(headers);
        return request;
    }
};

// "Content-Type" and "Accept", both application/json.
HttpHeaders jsonHeaders();
