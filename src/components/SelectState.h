#pragma once

#include "components/SelectOption.h"

#include <QRect>

#include <optional>

// The logic of a CustomSelect without widgets: the chosen option, stepping
// with the arrow keys, and where the open list goes.
class SelectState
{
public:
    static constexpr int rowHeight = 40;
    static constexpr int maxListHeight = 240;
    static constexpr int gap = 4;
    static constexpr int windowMargin = 8;
    // The list's border, above and below the rows together.
    static constexpr int frame = 2;

    // The index of the option with the value; none when no option has it.
    static std::optional<int> indexOf(const SelectOptions &options, const QString &value);
    // The value after an arrow key: from no value (one no option holds) both arrows choose the first
    // option; otherwise down the next and up the previous, stopping at the ends.
    static std::optional<QString> step(const SelectOptions &options, const QString &value, bool down);
    // The list's expected height: 40 pixels per option, at most 240, and its
    // border, so rows that fit show without a scroll bar.
    static int expectedHeight(int optionCount);

    struct Placement
    {
        QRect geometry;
        bool above = false;
    };
    // Where the list goes for a button, all in one coordinate system: 4 pixels
    // below, or 4 above when the room below is short and the room above is
    // larger; as wide as the button or the widest option (contentWidth),
    // whichever is wider, but no wider than the area; its left edge the
    // button's, moved into the boundary (when given) or into the window with
    // 8 pixels to spare on each side.
    static Placement place(const QRect &button, int optionCount, const QRect &window,
                           const std::optional<QRect> &boundary = std::nullopt, int contentWidth = 0);
};
