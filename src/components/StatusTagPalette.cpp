/*
 * Maps each pill variant to five shades of one hue and picks the background, text, ring and mark
 * colours from them for the light or dark theme. A dark background is a translucent tint, while a
 * light one is opaque.
 */
#include "components/StatusTagPalette.h"

namespace StatusTagPalette {

namespace {

// Five shades of one hue, named by their step.
struct Hue
{
    QRgb shade50, shade300, shade400, shade500, shade700;
};

Hue hueOf(StatusTagSpec::Variant variant)
{
    using V = StatusTagSpec::Variant;
    switch (variant) {
    case V::Success: return {0xecfdf5, 0x6ee7b7, 0x34d399, 0x10b981, 0x047857};
    case V::Danger: return {0xfff1f2, 0xfda4af, 0xfb7185, 0xf43f5e, 0xbe123c};
    case V::Warning: return {0xfffbeb, 0xfcd34d, 0xfbbf24, 0xf59e0b, 0xb45309};
    case V::Info: return {0xf0f9ff, 0x7dd3fc, 0x38bdf8, 0x0ea5e9, 0x0369a1};
    case V::Purple: return {0xf5f3ff, 0xc4b5fd, 0xa78bfa, 0x8b5cf6, 0x6d28d9};
    case V::Orange: return {0xfff7ed, 0xfdba74, 0xfb923c, 0xf97316, 0xc2410c};
    // Neutral leaves the switch and gets the default hue returned after it.
    case V::Neutral: break;
    }
    return {0xf8fafc, 0xcbd5e1, 0x94a3b8, 0x64748b, 0x334155};
}

QColor withAlpha(QRgb rgb, float alpha)
{
    QColor color(rgb);
    color.setAlphaF(alpha);
    return color;
}

} // namespace

Colors colors(StatusTagSpec::Variant variant, bool dark)
{
    const Hue hue = hueOf(variant);
    // The fields are in Colors order: background, text, ring and mark. Dark uses shade 500 at 12%,
    // shade 300, shade 400 at 30% and shade 400; light uses 50, 700, 500 at 25% and 500.
    if (dark)
        return {withAlpha(hue.shade500, 0.12f), QColor(hue.shade300), withAlpha(hue.shade400, 0.3f), QColor(hue.shade400)};
    return {QColor(hue.shade50), QColor(hue.shade700), withAlpha(hue.shade500, 0.25f), QColor(hue.shade500)};
}

} // namespace StatusTagPalette
