/*
 * Holds a fixed table of named theme colours, each with a light and a dark HSL triple, and turns
 * entries into QColor on request. names, color and colors all walk the same table in its declared
 * order. A name counts as known only when it matches an entry exactly. color scans the table
 * linearly and stops at the first match.
 */
#include "ui/ThemePalette.h"

#include <array>

namespace ThemePalette {

namespace {

// Hue is in degrees (0 to 360); saturation and lightness are in percent (0 to 100), matching the
// divisors toColor uses.
struct Hsl
{
    double hue;
    double saturation;
    double lightness;
};

struct Entry
{
    const char *name;
    Hsl light;
    Hsl dark;
};

// Several names share identical triples (card and popover, secondary and muted, border and input),
// but each keeps its own entry so that a lookup by either name succeeds.
constexpr std::array kEntries{
    Entry{"background", {220, 20, 98}, {224, 25, 12}},
    Entry{"foreground", {220, 20, 15}, {220, 15, 90}},
    Entry{"card", {0, 0, 100}, {224, 25, 15}},
    Entry{"popover", {0, 0, 100}, {224, 25, 15}},
    Entry{"card-foreground", {220, 20, 15}, {220, 15, 90}},
    Entry{"popover-foreground", {220, 20, 15}, {220, 15, 90}},
    Entry{"primary", {222, 47, 35}, {226, 70, 70}},
    Entry{"primary-foreground", {0, 0, 100}, {224, 25, 12}},
    Entry{"secondary", {220, 14, 96}, {224, 25, 20}},
    Entry{"muted", {220, 14, 96}, {224, 25, 20}},
    Entry{"secondary-foreground", {220, 20, 25}, {220, 15, 90}},
    Entry{"muted-foreground", {220, 10, 45}, {220, 10, 65}},
    Entry{"accent", {222, 47, 96}, {224, 25, 22}},
    Entry{"accent-foreground", {222, 47, 35}, {226, 70, 70}},
    Entry{"destructive", {0, 84, 60}, {0, 62, 45}},
    Entry{"destructive-foreground", {0, 0, 100}, {0, 0, 100}},
    Entry{"border", {220, 13, 91}, {224, 25, 22}},
    Entry{"input", {220, 13, 91}, {224, 25, 22}},
    Entry{"ring", {222, 47, 35}, {226, 70, 70}},
};

QColor toColor(const Hsl &hsl)
{
    // Scales to the 0 to 1 floats that fromHslF takes: {220, 20, 98} becomes hue 220/360 ≈ 0.611,
    // saturation 0.20 and lightness 0.98.
    return QColor::fromHslF(static_cast<float>(hsl.hue / 360.0), static_cast<float>(hsl.saturation / 100.0),
                            static_cast<float>(hsl.lightness / 100.0));
}

} // namespace

QStringList names()
{
    QStringList result;
    for (const Entry &entry : kEntries)
        result.append(QLatin1String(entry.name));
    return result;
}

QColor color(const QString &name, bool dark)
{
    for (const Entry &entry : kEntries) {
        if (name == QLatin1String(entry.name))
            return toColor(dark ? entry.dark : entry.light);
    }
    // A default QColor is invalid, so callers can test isValid() to detect an unknown name.
    return {};
}

QHash<QString, QColor> colors(bool dark)
{
    QHash<QString, QColor> result;
    for (const Entry &entry : kEntries)
        result.insert(QLatin1String(entry.name), toColor(dark ? entry.dark : entry.light));
    return result;
}

} // namespace ThemePalette
