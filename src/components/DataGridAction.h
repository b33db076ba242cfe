#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>

// A button of each row's action cell: a Lucide icon with a tooltip. A disabled
// action is dimmed and does nothing.
struct DataGridAction
{
    QString id{};
    QString icon{};
    QString tooltip{};
    std::function<void(const QJsonObject &record)> onClick{};
    std::function<bool(const QJsonObject &record)> disabled{};
    // The icon's colour: a theme colour name.
    QString color = QStringLiteral("muted-foreground");
};
