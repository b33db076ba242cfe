#pragma once

#include "api/ApiError.h"

#include <QCoroTask>

#include <optional>

// The outcome of a call that has ended, its value or its failure. Awaiting
// several calls through it lets them run together (tasks start at once) and
// lets each end before the next outcome is judged.
template<typename T>
struct Settled
{
    std::optional<T> value;
    std::optional<ApiError> error;

    bool ok() const { return value.has_value(); }
    QString message() const { return error ? error->message() : QString(); }
};

template<typename T>
QCoro::Task<Settled<T>> settle(QCoro::Task<T> call)
{
    Settled<T> outcome;
    try {
        outcome.value = co_await std::move(call);
    } catch (const ApiError &error) {
        outcome.error = error;
    }
    co_return outcome;
}
