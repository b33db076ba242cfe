#pragma once

#include "api/ApiError.h"

#include <QCoroTask>

#include <optional>

// Runs a task to its end in a nested event loop and keeps either its value or
// its failure. QCoro::waitFor alone would never return from a task that throws.
template<typename T>
struct TaskOutcome
{
    std::optional<T> value;
    std::optional<ApiError> error;

    QString message() const { return error ? error->message() : QString(); }
};

namespace TaskOutcomes {

template<typename T>
QCoro::Task<TaskOutcome<T>> capture(QCoro::Task<T> task)
{
    TaskOutcome<T> outcome;
    try {
        outcome.value = co_await std::move(task);
    } catch (const ApiError &error) {
        outcome.error = error;
    }
    co_return outcome;
}

template<typename T>
TaskOutcome<T> await(QCoro::Task<T> task)
{
    return QCoro::waitFor(capture(std::move(task)));
}

} // namespace TaskOutcomes
