#pragma once

#include "components/ListShortcutKeys.h"

#include <QObject>
#include <QPointer>

class QWidget;

// The keyboard of a list screen (the screen's useListShortcuts): while active
// and the screen is shown, Down/Up move the focused row, Enter or Space open
// it, Alt+N, Alt+E, Delete and F2 call their handlers. Keys typed in a text
// field, text area or drop-down list keep their usual meaning, and keys meant
// for another window (a dialog) never reach the list. Screens switch it off
// while one of their dialogs is open.
class ListShortcuts final : public QObject
{
    Q_OBJECT

public:
    ListShortcuts(QWidget *screen, ListShortcutKeys::Handlers handlers);

    // What each key does; a key without a handler does nothing.
    void setHandlers(ListShortcutKeys::Handlers handlers);
    void setItemCount(int count) { m_itemCount = count; }
    void setFocusedIndex(int index) { m_focusedIndex = index; }
    int focusedIndex() const { return m_focusedIndex; }
    void setActive(bool active) { m_active = active; }
    bool isActive() const { return m_active; }

    // Whether the focus is where keys are typed or choices are made.
    static bool isTypingOrChoosing(const QWidget *focus);

Q_SIGNALS:
    void focusedIndexChanged(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_screen;
    ListShortcutKeys::Handlers m_handlers;
    int m_itemCount = 0;
    int m_focusedIndex = 0;
    bool m_active = true;
};
