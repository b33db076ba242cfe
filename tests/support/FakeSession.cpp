/*
 * Counts each renewal, optionally waits renewDelay, then answers renewResult.
 */
#include "FakeSession.h"

#include <QCoroTimer>

QCoro::Task<bool> FakeSession::renewSession()
{
    ++renewals;
    if (renewDelay.count() > 0)
        co_await QCoro::sleepFor(renewDelay);
    co_return renewResult;
}
