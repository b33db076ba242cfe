#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class KeyValueStore;

struct Notification
{
    QString id;
    QString message;
    QString type;         // "success", "error" or "info"
    qint64 timestamp = 0; // milliseconds since the epoch
    bool read = false;

    bool operator==(const Notification &) const = default;
};

// The in-app notifications, newest first, at most ten, persisted as
// "spinwell_notifications". Entries older than a day are dropped on load.
class NotificationStore final : public QObject
{
    Q_OBJECT

public:
    static inline const QString storageKey = QStringLiteral("spinwell_notifications");
    static constexpr int capacity = 10;
    static constexpr qint64 maxAgeMs = 86'400'000;

    using Clock = std::function<qint64()>;
    using IdGenerator = std::function<QString()>;

    explicit NotificationStore(KeyValueStore &storage, Clock clock = {}, IdGenerator ids = {},
                               QObject *parent = nullptr);

    const QList<Notification> &notifications() const { return m_notifications; }
    int unreadCount() const;

    // Yields the new entry's id.
    QString addNotification(const QString &message, const QString &type = QStringLiteral("info"));
    void markAsRead(const QString &id);
    void markAllAsRead();
    void deleteNotification(const QString &id);
    void clearAll();
    // The signed-in user leaves: the list is emptied, and what is still
    // reported on that user's behalf (OutcomeReporter) reaches nobody.
    void endOwner();
    // Changes at every endOwner(), so that a report can tell whose it is.
    quint64 owner() const { return m_owner; }
    // Forgets the list in memory and loads the stored one, as at start.
    void reloadFromStorage();

    qint64 now() const { return m_clock(); }

Q_SIGNALS:
    void changed();

private:
    void load();
    void save();

    KeyValueStore &m_storage;
    Clock m_clock;
    IdGenerator m_ids;
    QList<Notification> m_notifications;
    quint64 m_owner = 0;
};
