/*
 * Gives the text a JSON value carries in a query string, or nothing when the parameter is to be
 * left out.
 */
#include "api/QueryParams.h"

#include <QLocale>

#include <cmath>

namespace QueryParamText {

std::optional<QString> textOf(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String: {
        const QString text = value.toString();
        if (text.isEmpty())
            return std::nullopt;
        return text;
    }
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Whole numbers below 1e15 print with no fraction or exponent, so 3.0 gives "3"; 2.5 and
        // larger numbers take the shortest form below.
        if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) < 1e15)
            return QString::number(static_cast<qint64>(number));
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
    case QJsonValue::Object:
        // Not a query value; keys take texts and numbers only.
        return std::nullopt;
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace QueryParamText
