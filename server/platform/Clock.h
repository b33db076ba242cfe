#pragma once

#include <QString>
#include <QtGlobal>

// Source of the current time, injected so that session expiry and login
// throttling can be exercised without waiting in real time.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual qint64 nowSeconds() const = 0;

    // The current time as the UTC ISO 8601 text with milliseconds that
    // records carry.
    QString nowIso() const { return iso(nowSeconds()); }
    static QString iso(qint64 seconds);
};

class SystemClock final : public Clock
{
public:
    qint64 nowSeconds() const override;
};
