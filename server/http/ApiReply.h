#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <functional>

class JsonWriter;

namespace httplib {
struct Response;
}

// Writers of the answer envelope { success, data, processMessage, pagination }.
namespace ApiReply {

void ok(httplib::Response &res, const QJsonValue &data, const QString &message, int status = 200);
// The same, with the data written as it is read.
void ok(httplib::Response &res, const std::function<void(JsonWriter &data)> &writeData, const QString &message,
        int status = 200);
void page(httplib::Response &res, const QJsonValue &rows, const QJsonObject &pagination,
          const QString &message);
// A page whose rows are written as they are read, for lists of many records.
void page(httplib::Response &res, const std::function<void(JsonWriter &rows)> &writeRows,
          const QJsonObject &pagination, const QString &message);
void error(httplib::Response &res, int status, const QString &message);
// A JSON object as it is, for the few answers that are not enveloped.
void bare(httplib::Response &res, const QJsonObject &body, int status = 200);

} // namespace ApiReply
