#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <utility>

class QWidget;
struct ScreenContext;

// One row of the screen table: everything the frame knows of a screen.
struct Screen
{
    enum class Menu
    {
        Hidden,        // reached by name only
        Listed,        // a menu entry when permitted, hidden otherwise
        ListedOrStart, // when not permitted, the entry shows and opens "Início"
    };
    using Factory = std::function<QWidget *(const ScreenContext &)>;

    QString page;   // page name, also the menu label
    QString module; // the menu group, and the module of the permission check
    QString icon;   // Lucide icon name
    Menu menu = Menu::Hidden;
    // Checked before the screen is shown; without it the start page shows.
    std::optional<std::pair<QString, QString>> requiredPermission; // module, page
    bool navigatesItself = false;
    Factory create; // empty: the page shows a placeholder
};
