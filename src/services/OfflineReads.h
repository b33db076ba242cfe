#pragma once

#include "api/ApiError.h"
#include "api/ServerReach.h"
#include "services/LocalCatalog.h"

#include <QCoroTask>

#include <optional>

// The reads the counter needs to take an order, answered from its local copy
// while the server is away: at once when the server is known to be away, and
// when a read finds it so. Everything else keeps saying it cannot be read.
struct OfflineReads
{
    const ServerReach *reach = nullptr;
    const LocalCatalog *copy = nullptr;

    bool away() const { return reach && !reach->isReachable(); }
    bool hasCopy() const { return copy && copy->refreshedAt().isValid(); }

    static bool unreachable(const ApiError &failure)
    {
        return failure.kind() == ApiError::Kind::Transport || failure.kind() == ApiError::Kind::Timeout;
    }

    // The server's answer, or the copy's when the server is away and the copy
    // has it; the server's failure otherwise.
    // fromServer makes the request only when called (tasks start at once).
    template<typename T, typename Server, typename Local>
    QCoro::Task<T> read(Server fromServer, Local fromCopy) const
    {
        const bool useCopy = hasCopy();
        if (useCopy && away()) {
            if (std::optional<T> kept = fromCopy(*copy))
                co_return *kept;
        }
        try {
            co_return co_await fromServer();
        } catch (const ApiError &failure) {
            if (!useCopy || !unreachable(failure))
                throw;
            std::optional<T> kept = fromCopy(*copy);
            if (!kept)
                throw;
            co_return *kept;
        }
    }
};
