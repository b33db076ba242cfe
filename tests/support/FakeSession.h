#pragma once

#include "api/SessionHandler.h"

#include <chrono>

// A session layer for tests of the request pipeline: renewals answer as told,
// after an optional delay, and every call is counted.
class FakeSession final : public SessionHandler
{
public:
    bool renewResult = true;
    std::chrono::milliseconds renewDelay{0};
    int renewals = 0;
    int endings = 0;

    QCoro::Task<bool> renewSession() override;
    void endSession() override { ++endings; }
};
