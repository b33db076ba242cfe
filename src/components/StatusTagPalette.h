#pragma once

#include "components/StatusTagSpec.h"

#include <QColor>

// The hues of the pill variants (emerald, rose, amber, sky, violet, orange,
// slate): pale background and dark text in the light theme, a faint
// translucent background and light text in the dark one.
namespace StatusTagPalette {
struct Colors
{
    QColor background;
    QColor text;
    QColor ring;
    QColor mark; // the dot or the icon
};
Colors colors(StatusTagSpec::Variant variant, bool dark);
} // namespace StatusTagPalette
