#pragma once

#include <QMetaType>
#include <QString>

// What a status pill shows: its label, its hue and, before the label, either an
// icon (a Lucide name) or, without one, a dot when showDot holds.
struct StatusTagSpec
{
    enum class Variant { Success, Danger, Warning, Info, Purple, Orange, Neutral };

    QString label{};
    Variant variant = Variant::Neutral;
    QString icon{};
    bool showDot = true;

    bool operator==(const StatusTagSpec &) const = default;
};
Q_DECLARE_METATYPE(StatusTagSpec)
