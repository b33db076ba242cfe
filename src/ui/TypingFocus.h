#pragma once

class QWidget;

namespace TypingFocus {
// Whether the focus is in a text field, text area or drop-down list, where
// keys keep their usual meaning and no shortcut may take them.
bool isTyping(const QWidget *focus);
} // namespace TypingFocus
