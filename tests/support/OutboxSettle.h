#pragma once

#include "api/Outbox.h"

#include <QCoroTask>
#include <QTest>

// Sends what waits until the server has answered all of it; false when some
// is still waiting after five seconds of rounds.
inline bool settleOutbox(Outbox &outbox)
{
    for (int round = 0; round < 50 && !outbox.waiting().isEmpty(); ++round) {
        QCoro::waitFor(outbox.flush());
        if (!outbox.waiting().isEmpty())
            QTest::qWait(100);
    }
    return outbox.waiting().isEmpty();
}
