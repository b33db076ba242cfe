#include "api/JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>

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

QByteArray serialize(const QJsonValue &value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

} // namespace JsonText
