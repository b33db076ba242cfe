/*
 * Turns JSON records into rows that carry an "id" text. Each record is copied and given that id,
 * taken either from a named field rendered by rowIdText or from a caller's function. The field
 * overload only wraps its lookup into the function overload. An existing "id" key is replaced.
 */
#include "components/WithRowIds.h"

#include <QJsonValue>

#include <cmath>

QString rowIdText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Whole numbers under 9e15 in magnitude print without a fraction, so 42.0 gives "42".
        // Others keep up to 17 significant digits, so 2.5 gives "2.5".
        if (std::trunc(number) == number && std::abs(number) < 9.0e15)
            return QString::number(static_cast<qint64>(number));
        return QString::number(number, 'g', 17);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return QString();
    }
}

QList<QJsonObject> withRowIds(const QList<QJsonObject> &records, const QString &key)
{
    return withRowIds(records, [&key](const QJsonObject &record) { return rowIdText(record.value(key)); });
}

QList<QJsonObject> withRowIds(const QList<QJsonObject> &records,
                              const std::function<QString(const QJsonObject &)> &key)
{
    QList<QJsonObject> result;
    result.reserve(records.size());
    for (QJsonObject record : records) {
        record.insert(QStringLiteral("id"), key(record));
        result.append(record);
    }
    return result;
}
