#pragma once

#include <QString>

// Module and page names match whatever their accents, spaces or capitals:
// canonical decomposition, combining marks U+0300..U+036F and every white-space
// character dropped, lower case.
QString normalizeName(const QString &name);
