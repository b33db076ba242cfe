#pragma once

#include "api/HttpTransport.h"

#include <QTest>

// Waits until every request the transport sent has ended, so that a test ends
// with no coroutine still waiting for an answer that can no longer come (its
// frame would be lost with the transport). True when none is left.
inline bool drainRequests(const HttpTransport &transport)
{
    return QTest::qWaitFor([&transport] { return transport.inFlight() == 0; }, 20000);
}
