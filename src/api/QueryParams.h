#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// Query parameters in the order they are sent. A value that is absent (undefined
// or null) or the empty text is left out; 0 and false are sent.
using QueryParams = QList<std::pair<QString, QJsonValue>>;

namespace QueryParamText {
// The value as it travels in a query: texts as they are, whole numbers without
// a fraction, booleans as true/false. Absent and empty values give nothing.
std::optional<QString> textOf(const QJsonValue &value);
} // namespace QueryParamText
