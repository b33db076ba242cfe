#pragma once

#include "platform/Clock.h"

#include <atomic>

// A clock the test moves by hand, so that expiry needs no waiting.
class ManualClock final : public Clock
{
public:
    qint64 nowSeconds() const override { return m_now.load(); }
    void advance(qint64 seconds) { m_now += seconds; }

private:
    std::atomic<qint64> m_now{1'700'000'000};
};
