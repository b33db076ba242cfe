#pragma once

#include <QtGlobal>

// Source of the current time, injected so that session expiry and login
// throttling can be exercised without waiting in real time.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual qint64 nowSeconds() const = 0;
};

class SystemClock final : public Clock
{
public:
    qint64 nowSeconds() const override;
};
