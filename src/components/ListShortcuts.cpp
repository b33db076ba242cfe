#include "components/ListShortcuts.h"

#include "ui/TypingFocus.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

ListShortcuts::ListShortcuts(QWidget *screen, ListShortcutKeys::Handlers handlers)
    : QObject(screen)
    , m_screen(screen)
{
    setHandlers(std::move(handlers));
    qApp->installEventFilter(this);
}

void ListShortcuts::setHandlers(ListShortcutKeys::Handlers handlers)
{
    m_handlers = std::move(handlers);
    // The moved focus is kept here too, then handed to the screen, so that
    // Enter and Delete act on the row the arrows reached.
    auto setFocused = m_handlers.setFocusedIndex;
    m_handlers.setFocusedIndex = [this, setFocused](int index) {
        m_focusedIndex = index;
        if (setFocused)
            setFocused(index);
        Q_EMIT focusedIndexChanged(index);
    };
}

bool ListShortcuts::isTypingOrChoosing(const QWidget *focus)
{
    for (const QWidget *widget = focus; widget; widget = widget->parentWidget()) {
        if (widget->property("dropDown").toBool())
            return true;
        if (widget->isWindow())
            break;
    }
    return TypingFocus::isTyping(focus);
}

bool ListShortcuts::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !m_active || !m_screen || !m_screen->isVisible())
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->window() != m_screen->window())
        return false;
    // Each key once: the filter also sees it on its way up through the parents.
    QWidget *focus = QApplication::focusWidget();
    if (widget != (focus ? focus : m_screen->window()) || isTypingOrChoosing(focus))
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    return ListShortcutKeys::handle(key->key(), key->modifiers(), m_itemCount, m_focusedIndex, m_handlers);
}
