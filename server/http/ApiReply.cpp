/*
 * Builds JSON replies in a shared envelope of success, data and processMessage; pages add
 * pagination, and errors repeat the text under message. Each kind of reply has two forms. One
 * takes a finished QJsonValue and serializes it compactly through QJsonDocument. The other hands a
 * JsonWriter to a callback, which writes the data straight into the output text.
 */
#include "http/ApiReply.h"

#include "http/HttpRequest.h"
#include "http/JsonWriter.h"

#include <QJsonDocument>

namespace ApiReply {

namespace {
void write(HttpResponse &res, const QJsonObject &body, int status)
{
    res.status = status;
    res.setContent(QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(),
                   "application/json; charset=utf-8");
}

void send(HttpResponse &res, JsonWriter &json, int status)
{
    res.status = status;
    res.setContent(json.take(), "application/json; charset=utf-8");
}
} // namespace

void ok(HttpResponse &res, const QJsonValue &data, const QString &message, int status)
{
    write(res, QJsonObject{{"success", true}, {"data", data}, {"processMessage", message}}, status);
}

void ok(HttpResponse &res, const std::function<void(JsonWriter &data)> &writeData, const QString &message,
        int status)
{
    JsonWriter json;
    // The callback must write exactly one JSON value after the "data" key, or the object will be
    // malformed.
    json.beginObject().member("success", true).key("data");
    writeData(json);
    json.member("processMessage", message).endObject();
    send(res, json, status);
}

void page(HttpResponse &res, const QJsonValue &rows, const QJsonObject &pagination, const QString &message)
{
    write(res,
          QJsonObject{
              {"success", true}, {"data", rows}, {"processMessage", message}, {"pagination", pagination}},
          200);
}

void page(HttpResponse &res, const std::function<void(JsonWriter &rows)> &writeRows,
          const QJsonObject &pagination, const QString &message)
{
    JsonWriter json;
    // The array is already open, so writeRows writes only its elements and must not open or close
    // the array itself.
    json.beginObject().member("success", true).key("data").beginArray();
    writeRows(json);
    json.endArray().member("processMessage", message).member("pagination", QJsonValue(pagination)).endObject();
    send(res, json, 200);
}

void error(HttpResponse &res, int status, const QString &message)
{
    write(res,
          QJsonObject{{"success", false},
                      {"data", QJsonValue::Null},
                      {"processMessage", message},
                      {"message", message}},
          status);
}

// Writes the body exactly as given, without the success/data/processMessage envelope.
void bare(HttpResponse &res, const QJsonObject &body, int status)
{
    write(res, body, status);
}

} // namespace ApiReply
