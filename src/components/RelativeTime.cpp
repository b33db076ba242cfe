/*
 * Turns an age in milliseconds into a short Portuguese relative time in the largest whole unit:
 * 5400000 ms is 90 minutes, so "1h atrás".
 */
#include "components/RelativeTime.h"

namespace RelativeTime {

QString format(qint64 ageMs)
{
    // Negative ages count as zero, giving "agora".
    const qint64 seconds = std::max<qint64>(0, ageMs / 1000);
    const qint64 minutes = seconds / 60;
    const qint64 hours = minutes / 60;
    const qint64 days = hours / 24;
    if (seconds < 60)
        return QStringLiteral("agora");
    if (minutes < 60)
        return QStringLiteral("%1m atrás").arg(minutes);
    if (hours < 24)
        return QStringLiteral("%1h atrás").arg(hours);
    return QStringLiteral("%1d atrás").arg(days);
}

} // namespace RelativeTime
