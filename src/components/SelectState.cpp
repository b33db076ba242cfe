/*
 * Holds the widget-free rules of a select: finding an option by value, stepping with the arrow
 * keys, and sizing and placing the open list. step builds on indexOf, and place builds on
 * expectedHeight, so they share the row, gap and frame constants.
 */
#include "components/SelectState.h"

#include <algorithm>

std::optional<int> SelectState::indexOf(const SelectOptions &options, const QString &value)
{
    // This is a linear scan, so when values repeat, the first option wins.
    for (int i = 0; i < options.size(); ++i) {
        if (options.at(i).value == value)
            return i;
    }
    return std::nullopt;
}

std::optional<QString> SelectState::step(const SelectOptions &options, const QString &value, bool down)
{
    if (options.isEmpty())
        return std::nullopt;
    // "No value" is a value no option holds; an option may hold the empty one.
    const std::optional<int> current = indexOf(options, value);
    if (!current)
        return options.constFirst().value;
    // The clamp stops at the ends: with 3 options, down from index 2 stays at 2 and up from 0
    // stays at 0.
    const int next = std::clamp(*current + (down ? 1 : -1), 0, static_cast<int>(options.size()) - 1);
    return options.at(next).value;
}

int SelectState::expectedHeight(int optionCount)
{
    // For example, 3 options give 120 + 2 = 122, 10 options give min(400, 240) + 2 = 242, and 0
    // options still reserve one row, 42.
    return std::min(std::max(optionCount, 1) * rowHeight, maxListHeight) + frame;
}

SelectState::Placement SelectState::place(const QRect &button, int optionCount, const QRect &window,
                                          const std::optional<QRect> &boundary, int contentWidth)
{
    const int height = expectedHeight(optionCount);
    const int roomBelow = window.bottom() - button.bottom() - gap;
    const int roomAbove = button.top() - window.top() - gap;
    // The list goes above only when it does not fit below and there is more room above than below.
    const bool above = roomBelow < height && roomAbove > roomBelow;

    const QRect area = boundary ? *boundary : window.adjusted(windowMargin, 0, -windowMargin, 0);
    // For example, a 100-pixel button with 150 pixels of content in a 120-pixel area gives 120;
    // the outer max keeps a negative area width at 0.
    const int width = std::max(0, std::min(std::max(button.width(), contentWidth), area.width()));
    int left = button.left();
    // The first step pulls the list left so its right edge stays in the area, and the second
    // pushes it right so its left edge does; a full-width list lands at area.left().
    left = std::min(left, area.left() + area.width() - width);
    left = std::max(left, area.left());
    // QRect::bottom() is top + height − 1, so the + 1 starts the list just under the button.
    const int top = above ? button.top() - gap - height : button.bottom() + 1 + gap;
    return {QRect(left, top, width, height), above};
}
