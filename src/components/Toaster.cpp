/*
 * Keeps one screen's ordered toast entries, records each new one as a notification, and schedules
 * its removal. The scheduler and the id generator can be injected; the defaults are
 * QTimer::singleShot with the Toaster as context and randomId. Every addition or removal that
 * changes the list emits changed.
 */
#include "components/Toaster.h"

#include "components/NotificationStore.h"

#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>

Toaster::Toaster(NotificationStore &notifications, Scheduler scheduler, IdGenerator ids, QObject *parent)
    : QObject(parent)
    , m_notifications(notifications)
    , m_scheduler(std::move(scheduler))
    , m_ids(std::move(ids))
{
    if (!m_scheduler) {
        m_scheduler = [](int delayMs, QObject *context, std::function<void()> callback) {
            // With the Toaster as context, the timer callback is dropped if the Toaster is
            // destroyed first.
            QTimer::singleShot(delayMs, context, std::move(callback));
        };
    }
    if (!m_ids)
        m_ids = &Toaster::randomId;
}

QString Toaster::randomId()
{
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QString id;
    for (int i = 0; i < 9; ++i)
        id.append(QLatin1Char(digits[QRandomGenerator::global()->bounded(36)]));
    return id;
}

QString Toaster::addToast(const QString &message, const QString &type)
{
    const bool known = type == QLatin1String("success") || type == QLatin1String("error");
    // Any other type becomes "info" for both the toast and its notification.
    const QString kind = known ? type : QStringLiteral("info");
    const QString id = m_ids();
    m_toasts.append({id, message, kind});
    m_notifications.addNotification(message, kind);
    // If the toast was already closed, the timed removeToast finds nothing and emits nothing.
    m_scheduler(defaultDurationMs, this, [this, id] { removeToast(id); });
    Q_EMIT changed();
    return id;
}

void Toaster::removeToast(const QString &id)
{
    // removeIf drops every entry with the id, duplicates included, and changed is emitted only
    // when something went.
    const auto removed = m_toasts.removeIf([&id](const ToastEntry &entry) { return entry.id == id; });
    if (removed > 0)
        Q_EMIT changed();
}
