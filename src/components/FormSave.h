#pragma once

#include "api/ApiError.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

// How an editor's form ends a save: the form shows itself saving until the
// server answers and stops only if it is still there (its editor may close
// meanwhile, and the outcome still goes to whoever awaits it); a refusal
// without a message of its own gets the form's wording.
namespace FormSave {

template<typename T>
QCoro::Task<T> settle(QObject *form, std::function<void()> saved, QCoro::Task<T> write, QString fallback)
{
    const QPointer<QObject> alive(form);
    std::optional<T> result;
    std::optional<ApiError> failure;
    try {
        result.emplace(co_await std::move(write));
    } catch (const ApiError &error) {
        failure = error;
    }
    if (alive)
        saved();
    if (failure)
        throw ApiError(failure->kind(), failure->message().isEmpty() ? fallback : failure->message(),
                       failure->status());
    co_return std::move(*result);
}

} // namespace FormSave
