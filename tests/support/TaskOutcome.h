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

// A task without a value: done, or its failure.
template<>
struct TaskOutcome<void>
{
    bool done = false;
    std::optional<ApiError> error;

    QString message() const { return error ? error->message() : QString(); }
};

namespace TaskOutcomes {

inline QCoro::Task<TaskOutcome<void>> capture(QCoro::Task<void> task)
{
    TaskOutcome<void> outcome;
    try {
        co_await std::move(task);
        outcome.done = true;
    } catch (const ApiError &error) {
        outcome.error = error;
    }
    co_return outcome;
}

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
