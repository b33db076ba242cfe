#include "platform/Clock.h"

#include <QDateTime>

qint64 SystemClock::nowSeconds() const
{
    return QDateTime::currentSecsSinceEpoch();
}
