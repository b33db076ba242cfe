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
    for (const auto &[id, toast] : m_shown) {
        if (toast)
            result.append(toast);
    }
    return result;
}

void ToastHost::sync()
{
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
        const bool shown = std::any_of(m_shown.cbegin(), m_shown.cend(),
                                       [&entry](const auto &pair) { return pair.first == entry.id; });
        if (shown)
            continue;
        auto *toast = new Toast(entry.message, entry.type, m_theme, m_window);
        const QString id = entry.id;
        connect(toast, &Toast::closeRequested, this, [this, id] { m_toaster.removeToast(id); });
        toast->adjustSize();
        place(toast);
        toast->show();
        toast->raise();
        m_shown.append({id, toast});
    }
}

void ToastHost::place(Toast *toast) const
{
    toast->move(m_window->width() - toast->width() - 16, 16);
}

bool ToastHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize) {
        for (Toast *toast : toasts())
            place(toast);
    }
    return false;
}
