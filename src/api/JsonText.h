#pragma once

#include <QByteArray>
#include <QJsonValue>

#include <optional>

// JSON texts of any value, not only objects and arrays.
namespace JsonText {
// The value the text holds, or nothing when it is not JSON.
std::optional<QJsonValue> parse(const QByteArray &text);
// The compact JSON text of a value; the records the server lists in an
// order have their keys written in it (FieldOrder).
QByteArray serialize(const QJsonValue &value);
} // namespace JsonText
