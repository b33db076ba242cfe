#include "api/JsonText.h"

#include "api/FieldOrder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace JsonText {

std::optional<QJsonValue> parse(const QByteArray &text)
{
    // QJsonDocument reads only objects and arrays at the top level; wrapping the
    // text in an array lets scalars through, and the size check refuses texts
    // such as "1,2" that are not one value.
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson('[' + text + ']', &error);
    if (error.error != QJsonParseError::NoError || document.array().size() != 1)
        return std::nullopt;
    return document.array().first();
}

namespace {

QByteArray scalar(const QJsonValue &value)
{
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

// The object's keys as written: a known record's in its listed order, the
// rest after them in alphabetical order.
QStringList keysInOrder(const QJsonObject &object)
{
    QStringList keys;
    for (const QString &key : FieldOrder::of(object)) {
        if (object.contains(key))
            keys.append(key);
    }
    for (const QString &key : object.keys()) {
        if (!keys.contains(key))
            keys.append(key);
    }
    return keys;
}

} // namespace

QByteArray serialize(const QJsonValue &value)
{
    if (value.isArray()) {
        QByteArray text = "[";
        const QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i)
            text += (i > 0 ? "," : "") + serialize(array.at(i));
        return text + ']';
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        QByteArray text = "{";
        bool first = true;
        for (const QString &key : keysInOrder(object)) {
            text += (first ? "" : ",") + scalar(key) + ':' + serialize(object.value(key));
            first = false;
        }
        return text + '}';
    }
    return scalar(value);
}

} // namespace JsonText
