#pragma once

#include "platform/Code128.h"

namespace Code128Encoder {
// Code 128 through zint, code sets chosen by zint, no quiet zone.
bool encode(const QString &text, QList<Code128::Bar> &bars, int &modules, QString &error);
} // namespace Code128Encoder
