/*
 * Maps one key press and its modifiers to a Handlers call, given the row count and the focused
 * index, and returns whether the key was consumed.
 */
#include "components/ListShortcutKeys.h"

#include <QtCore/qnamespace.h>

#include <algorithm>

bool ListShortcutKeys::handle(int key, Qt::KeyboardModifiers modifiers, int itemCount, int focusedIndex,
                              const Handlers &handlers)
{
    // The keypad flag is dropped so that keypad Enter and arrows count as plain keys.
    modifiers &= ~Qt::KeypadModifier;
    const bool hasRows = itemCount > 0;
    const bool hasFocus = hasRows && focusedIndex >= 0;
    // i is the focused index clamped into the rows: with 5 rows and index 9, i is 4.
    const int i = hasRows ? std::clamp(focusedIndex, 0, itemCount - 1) : 0;
    // Shift alone still counts as plain, so Shift+Down moves like Down.
    const bool plain = (modifiers & ~Qt::ShiftModifier) == Qt::NoModifier;
    const bool alt = modifiers.testFlag(Qt::AltModifier) && !modifiers.testFlag(Qt::ControlModifier)
        && !modifiers.testFlag(Qt::MetaModifier);

    const auto moveTo = [&](int target) {
        // No call when the target equals the current index, so Down on the last row does nothing.
        if (hasRows && target != focusedIndex && handlers.setFocusedIndex)
            handlers.setFocusedIndex(target);
    };
    // The key is taken whenever its handler exists, even with no row focused, so it stays
    // suppressed though nothing runs.
    const auto onRow = [&](const std::function<void(int)> &handler) {
        if (!handler)
            return false;
        if (hasFocus)
            handler(i);
        return true;
    };

    if (plain && key == Qt::Key_Down) {
        // No row focused yet: the first one.
        moveTo(focusedIndex < 0 ? 0 : std::min(i + 1, itemCount - 1));
        return true;
    }
    if (plain && key == Qt::Key_Up) {
        moveTo(focusedIndex < 0 ? 0 : std::max(i - 1, 0));
        return true;
    }
    if (plain && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        if (hasFocus && handlers.onEnter)
            handlers.onEnter(i);
        return true;
    }
    if (alt && key == Qt::Key_N) {
        if (!handlers.onNew)
            return false;
        handlers.onNew();
        return true;
    }
    if (alt && key == Qt::Key_E)
        return onRow(handlers.onEdit);
    if (plain && key == Qt::Key_Delete)
        return onRow(handlers.onDelete);
    if (plain && key == Qt::Key_F2)
        return onRow(handlers.onF2);
    // The Menu key needs no modifiers at all, while F10 needs exactly Shift.
    if ((modifiers == Qt::NoModifier && key == Qt::Key_Menu) ||
        (modifiers == Qt::ShiftModifier && key == Qt::Key_F10))
        return onRow(handlers.onMenu);
    return false;
}
