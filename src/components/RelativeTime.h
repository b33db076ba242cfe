#pragma once

#include <QString>

// How long ago, in the notification panel's words: "agora", "{m}m atrás",
// "{h}h atrás", "{d}d atrás".
namespace RelativeTime {
QString format(qint64 ageMs);
}
