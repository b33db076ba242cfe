/*
 * Unwraps server answers: rejects an envelope marked unsuccessful, and pulls out its first record
 * or its message.
 */
#include "services/ServiceCall.h"

#include "api/FirstRecord.h"

#include <QJsonObject>

Q_LOGGING_CATEGORY(lcServices, "spinwell.services")

namespace ServiceCall {

void requireSuccess(const QJsonValue &answer, const QString &fallback)
{
    const QJsonObject envelope = answer.toObject();
    // toBool(true) treats an answer with no success field, or one that is not an object, as a
    // success.
    if (envelope.value(QStringLiteral("success")).toBool(true))
        return;
    const QString message = envelope.value(QStringLiteral("processMessage")).toString();
    throw ApiError::server(message.isEmpty() ? fallback : message);
}

QCoro::Task<QJsonValue> checkedAnswer(QCoro::Task<QJsonValue> call, QString fallback)
{
    // The call is awaited before the check, so a transport failure propagates unchanged and never
    // reaches requireSuccess.
    const QJsonValue answer = co_await std::move(call);
    requireSuccess(answer, fallback);
    co_return answer;
}

QCoro::Task<QJsonValue> firstRecordOf(QCoro::Task<QJsonValue> call)
{
    co_return firstRecord(co_await std::move(call));
}

QString processMessage(const QJsonValue &answer)
{
    return answer.toObject().value(QStringLiteral("processMessage")).toString();
}

} // namespace ServiceCall
