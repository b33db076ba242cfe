/*
 * Classifies the focused widget as a text-entry control, so that key shortcuts can stand aside.
 */
#include "ui/TypingFocus.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace TypingFocus {

bool isTyping(const QWidget *focus)
{
    if (!focus)
        return false;
    // Read-only text views count as not typing, so shortcuts still work over them.
    if (const auto *text = qobject_cast<const QTextEdit *>(focus))
        return !text->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(focus))
        return !plain->isReadOnly();
    return qobject_cast<const QLineEdit *>(focus) || qobject_cast<const QAbstractSpinBox *>(focus) ||
           qobject_cast<const QComboBox *>(focus);
}

} // namespace TypingFocus
