/*
 * Catches key presses application-wide and turns some of them into page switches or the help
 * toggle for one frame. The event filter checks where the key is going and whether the user is
 * typing; handle then maps the key to a FrameNavigation call or the toggleHelp callback.
 */
#include "app/GlobalShortcuts.h"

#include "app/FrameNavigation.h"
#include "ui/TypingFocus.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

GlobalShortcuts::GlobalShortcuts(QWidget *frame, FrameNavigation &navigation,
                                 std::function<void()> toggleHelp)
    : QObject(frame)
    , m_frame(frame)
    , m_navigation(navigation)
    , m_toggleHelp(std::move(toggleHelp))
{
    // Filtering at application level sees the keys whichever child widget has focus.
    qApp->installEventFilter(this);
}

bool GlobalShortcuts::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    // Only keys meant for the frame's own window, and each key once: the
    // filter also sees a key on its way up through the focus widget's parents.
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || !m_frame->isVisible() || widget->window() != m_frame->window())
        return false;
    QWidget *focus = QApplication::focusWidget();
    // A key the focus widget ignores is sent on to its parents, and each of those sends passes
    // this filter. Acting only on the focus widget, or on the window when nothing has focus,
    // handles each key once.
    if (widget != (focus ? focus : m_frame->window()) || TypingFocus::isTyping(focus))
        return false;
    return handle(static_cast<QKeyEvent *>(event));
}

bool GlobalShortcuts::handle(const QKeyEvent *event)
{
    // Dropping the keypad flag lets keypad digits count like the main row.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // Qt may report the Command key as Control and Control as Meta on macOS, so either one is
    // accepted.
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier) || modifiers.testFlag(Qt::MetaModifier);
    const int key = event->key();

    if (ctrl && key >= Qt::Key_1 && key <= Qt::Key_9) {
        // Key_1..Key_9 are consecutive codes, so this gives 1..9. The key is consumed even when
        // there is no such page.
        m_navigation.openNumbered(key - Qt::Key_0);
        return true;
    }
    if (ctrl && key == Qt::Key_I) {
        m_navigation.navigate(FrameNavigation::settingsPage);
        return true;
    }
    // Ctrl+Shift+Tab usually arrives as Backtab rather than Tab with Shift.
    if (ctrl && key == Qt::Key_Backtab) {
        m_navigation.openPrevious();
        return true;
    }
    if (ctrl && key == Qt::Key_Tab) {
        if (modifiers.testFlag(Qt::ShiftModifier))
            m_navigation.openPrevious();
        else
            m_navigation.openNext();
        return true;
    }
    // Matching the produced text lets "?" work whatever key and Shift combination makes it on the
    // keyboard layout.
    if (event->text() == QLatin1String("?")) {
        m_toggleHelp();
        return true;
    }
    return false;
}
