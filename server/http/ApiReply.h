#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <functional>

class JsonWriter;

struct HttpResponse;

// Writers of the answer envelope { success, data, processMessage, pagination }.
namespace ApiReply {

void ok(HttpResponse &res, const QJsonValue &data, const QString &message, int status = 200);
// The same, with the data written as it is read.
void ok(HttpResponse &res, const std::function<void(JsonWriter &data)> &writeData, const QString &message,
        int status = 200);
void page(HttpResponse &res, const QJsonValue &rows, const QJsonObject &pagination, const QString &message);
// A page whose rows are written as they are read, for lists of many records.
void page(HttpResponse &res, const std::function<void(JsonWriter &rows)> &writeRows,
          const QJsonObject &pagination, const QString &message);
void error(HttpResponse &res, int status, const QString &message);
// A JSON object as it is, for the few answers that are not enveloped.
void bare(HttpResponse &res, const QJsonObject &body, int status = 200);

} // namespace ApiReply
