#pragma once

#include "api/ApiError.h"
#include "api/Outbox.h"
#include "components/RequestCache.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcServices)

// The failure rules every service follows: a context line and the error in
// the diagnostic log, then one message for the user.
namespace ServiceCall {

enum class Message {
    Fixed, // every failure ends in the service's own text
    Own,   // the failure's message reaches the caller, the service's text only when it has none
};

// Runs the call; a failure is logged under the context line and rethrown
// with the message the rule gives.
template<typename T>
QCoro::Task<T> guarded(QCoro::Task<T> call, const char *logLine, QString message, Message rule = Message::Fixed)
{
    try {
        co_return co_await std::move(call);
    } catch (const ApiError &error) {
        qCWarning(lcServices).noquote() << QString::fromUtf8(logLine) << error.message();
        const bool own = rule == Message::Own && !error.message().isEmpty();
        throw ApiError(error.kind(), own ? error.message() : message, error.status());
    }
}

// A write through the cache: once it succeeds, every cached answer under the
// given key prefixes is marked stale (those on screen are fetched again). A
// refused write invalidates nothing; one that got no answer may have been
// done all the same, so it invalidates as a success does.
template<typename T>
QCoro::Task<T> invalidating(QCoro::Task<T> write, RequestCache &cache, QList<QJsonArray> prefixes)
{
    const auto invalidate = [&cache, &prefixes] {
        for (const QJsonArray &prefix : prefixes)
            cache.invalidate(prefix);
    };
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(write);
            invalidate();
        } else {
            T result = co_await std::move(write);
            invalidate();
            co_return result;
        }
    } catch (const ApiError &error) {
        if (Outbox::leftUnknown(error))
            invalidate();
        throw;
    }
}

// A call whose answer says success false fails with its message.
QCoro::Task<QJsonValue> checkedAnswer(QCoro::Task<QJsonValue> call, QString fallback);
// The record an answer carries (firstRecord).
QCoro::Task<QJsonValue> firstRecordOf(QCoro::Task<QJsonValue> call);

// An envelope whose success is false is a failure with its processMessage,
// or the fallback when it has none.
void requireSuccess(const QJsonValue &answer, const QString &fallback);
// The answer's processMessage (empty when it has none).
QString processMessage(const QJsonValue &answer);

} // namespace ServiceCall
