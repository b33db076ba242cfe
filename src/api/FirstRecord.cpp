/*
 * Extracts the single record an answer carries: first the envelope's data, then a bare array, then
 * the answer itself. Throws ApiError::server when no record is present.
 */
#include "api/FirstRecord.h"

#include "api/ApiError.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

QJsonValue firstOf(const QJsonArray &records)
{
    // An empty array is a failure, so callers always get a record or an exception.
    if (records.isEmpty())
        throw ApiError::server(QStringLiteral("Resposta da API não contém registros."));
    return records.first();
}

bool isAbsentOrEmpty(const QJsonValue &answer)
{
    // Undefined, null and empty text count as no record; 0 or false do not, and are returned as
    // they are.
    return answer.isUndefined() || answer.isNull() || (answer.isString() && answer.toString().isEmpty());
}

} // namespace

QJsonValue firstRecord(const QJsonValue &answer)
{
    // An object whose data is neither an array nor an object, such as a number, falls through and
    // is returned whole at the end.
    if (answer.isObject()) {
        const QJsonValue data = answer.toObject().value(QStringLiteral("data"));
        if (data.isArray())
            return firstOf(data.toArray());
        // A server may answer a read by key with the one record itself in data.
        if (data.isObject())
            return data;
    }
    if (answer.isArray())
        return firstOf(answer.toArray());
    if (isAbsentOrEmpty(answer))
        throw ApiError::server(QStringLiteral("Resposta da API inválida."));
    return answer;
}
