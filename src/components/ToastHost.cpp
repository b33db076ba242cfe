/*
 * Shows a Toaster's entries as Toast widgets over a window. sync runs on every changed signal: it
 * deletes the widgets whose entries are gone, creates widgets for new entries in the Toaster's
 * order, and then place stacks them from the top right. An event filter on the window places them
 * again on each resize. m_shown keeps the Toaster's oldest-first order and pairs each id with a
 * guarded pointer.
 */
#include "components/ToastHost.h"

#include "components/Toast.h"
#include "components/Toaster.h"

#include <QEvent>
#include <QWidget>

ToastHost::ToastHost(Toaster &toaster, Theme &theme, QWidget *window)
    : QObject(window)
    , m_toaster(toaster)
    , m_theme(theme)
    , m_window(window)
{
    window->installEventFilter(this);
    connect(&toaster, &Toaster::changed, this, &ToastHost::sync);
    sync();
}

QList<Toast *> ToastHost::toasts() const
{
    QList<Toast *> result;
    // A guarded pointer is null once its toast has been deleted elsewhere, and such entries are
    // skipped.
    for (const auto &[id, toast] : m_shown) {
        if (toast)
            result.append(toast);
    }
    return result;
}

void ToastHost::sync()
{
    // m_window is guarded, so sync does nothing once the window is gone.
    if (!m_window)
        return;
    // Drop the toasts whose entries are gone.
    QSet<QString> ids;
    for (const ToastEntry &entry : m_toaster.toasts())
        ids.insert(entry.id);
    for (auto it = m_shown.begin(); it != m_shown.end();) {
        if (!ids.contains(it->first)) {
            if (it->second)
                it->second->deleteLater();
            it = m_shown.erase(it);
        } else {
            ++it;
        }
    }
    // Draw the new ones, oldest first, so that the newest is on top.
    for (const ToastEntry &entry : m_toaster.toasts()) {
        // Each entry is checked against m_shown by id, so an entry already shown keeps its widget.
        const bool shown = std::any_of(m_shown.cbegin(), m_shown.cend(),
                                       [&entry](const auto &pair) { return pair.first == entry.id; });
        if (shown)
            continue;
        auto *toast = new Toast(entry.message, entry.type, m_theme, m_window);
        const QString id = entry.id;
        connect(toast, &Toast::closeRequested, this, [this, id] { m_toaster.removeToast(id); });
        toast->adjustSize();
        toast->show();
        toast->raise();
        m_shown.append({id, toast});
    }
    place();
}

void ToastHost::place() const
{
    // The newest at the top, the older ones below it, none over another.
    int top = 16;
    // The reverse walk places the newest first. For example, with two 60-pixel toasts the newest
    // sits at 16 and the older at 16 + 60 + 8 = 84.
    for (auto it = m_shown.crbegin(); it != m_shown.crend(); ++it) {
        if (Toast *toast = it->second) {
            toast->move(m_window->width() - toast->width() - 16, top);
            top += toast->height() + 8;
        }
    }
}

bool ToastHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize) {
        place();
    }
    // Returning false lets the window handle its resize as usual.
    return false;
}
