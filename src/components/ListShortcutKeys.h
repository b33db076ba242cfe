#pragma once

#include <Qt>

#include <functional>

// The key logic of the list shortcuts, without widgets. With i the focused
// index limited to the rows: Down and Up move the focus one row, stopping at
// the ends; Enter or Space open row i; Alt+N asks for a new record; Alt+E
// edits row i; Delete deletes row i; F2 charges row i; the Menu key or
// Shift+F10 opens the menu of row i's actions. Row keys do nothing
// without rows or with no row focused (a negative index): a key never acts
// on a row nobody chose. Arrows, Enter and Space are always taken; any other key is
// taken only when its handler is given.
class ListShortcutKeys
{
public:
    struct Handlers
    {
        std::function<void(int)> setFocusedIndex;
        std::function<void(int)> onEnter;
        std::function<void()> onNew;
        std::function<void(int)> onEdit;
        std::function<void(int)> onDelete;
        std::function<void(int)> onF2;
        std::function<void(int)> onMenu;
    };

    // Whether the key was taken (its ordinary effect is then suppressed).
    static bool handle(int key, Qt::KeyboardModifiers modifiers, int itemCount, int focusedIndex,
                       const Handlers &handlers);
};
