#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class NotificationStore;

struct ToastEntry
{
    QString id;
    QString message;
    QString type; // "success", "error" or "info"

    bool operator==(const ToastEntry &) const = default;
};

// One screen's toasts, oldest first. Every toast also becomes a notification,
// which stays after the toast has gone; each toast goes away by itself after
// its duration (3000 ms) or when closed.
class Toaster final : public QObject
{
    Q_OBJECT

public:
    static constexpr int defaultDurationMs = 3000;
    // Runs the callback after the delay, unless the context is gone by then.
    using Scheduler = std::function<void(int delayMs, QObject *context, std::function<void()> callback)>;
    using IdGenerator = std::function<QString()>;

    explicit Toaster(NotificationStore &notifications, Scheduler scheduler = {}, IdGenerator ids = {},
                     QObject *parent = nullptr);

    const QList<ToastEntry> &toasts() const { return m_toasts; }
    NotificationStore &notifications() const { return m_notifications; }

    // Appends a toast, records it as a notification and yields its id.
    QString addToast(const QString &message, const QString &type = QStringLiteral("info"));
    void removeToast(const QString &id);
    QString success(const QString &message) { return addToast(message, QStringLiteral("success")); }
    QString error(const QString &message) { return addToast(message, QStringLiteral("error")); }
    QString info(const QString &message) { return addToast(message, QStringLiteral("info")); }

    // 9 random base-36 characters.
    static QString randomId();

Q_SIGNALS:
    void changed();

private:
    NotificationStore &m_notifications;
    Scheduler m_scheduler;
    IdGenerator m_ids;
    QList<ToastEntry> m_toasts;
};
