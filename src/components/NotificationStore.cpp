/*
 * Keeps a newest-first list of notifications capped at capacity and mirrors it to a key-value
 * store under storageKey, as JSON with a state.notifications array and a version. The constructor
 * loads what is stored; each mutation rewrites the whole stored document and emits changed. The
 * clock and id generator can be injected; empty ones fall back to wall-clock milliseconds and a
 * random nine-character id.
 */
#include "components/NotificationStore.h"

#include "api/JsonText.h"
#include "platform/KeyValueStore.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>

namespace {

QString randomId()
{
    // 36 characters, so bounded(36) picks any of them and never the trailing null.
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QString id;
    for (int i = 0; i < 9; ++i)
        id.append(QLatin1Char(digits[QRandomGenerator::global()->bounded(36)]));
    return id;
}

QString knownType(const QString &type)
{
    // Any other type, including an empty one, is kept as info.
    if (type == QLatin1String("success") || type == QLatin1String("error"))
        return type;
    return QStringLiteral("info");
}

} // namespace

NotificationStore::NotificationStore(KeyValueStore &storage, Clock clock, IdGenerator ids, QObject *parent)
    : QObject(parent)
    , m_storage(storage)
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentMSecsSinceEpoch(); }))
    , m_ids(ids ? std::move(ids) : IdGenerator(randomId))
{
    load();
}

int NotificationStore::unreadCount() const
{
    return static_cast<int>(std::count_if(m_notifications.cbegin(), m_notifications.cend(),
                                          [](const Notification &n) { return !n.read; }));
}

QString NotificationStore::addNotification(const QString &message, const QString &type)
{
    Notification notification{m_ids(), message, knownType(type), m_clock(), false};
    // Newest first: prepend, then cut from the end past capacity, so the oldest entries go.
    m_notifications.prepend(notification);
    if (m_notifications.size() > capacity)
        m_notifications.resize(capacity);
    save();
    return notification.id;
}

void NotificationStore::markAsRead(const QString &id)
{
    for (Notification &notification : m_notifications) {
        // Every entry with the id is marked; an unknown id changes nothing but still saves.
        if (notification.id == id)
            notification.read = true;
    }
    save();
}

void NotificationStore::markAllAsRead()
{
    for (Notification &notification : m_notifications)
        notification.read = true;
    save();
}

void NotificationStore::deleteNotification(const QString &id)
{
    m_notifications.removeIf([&id](const Notification &n) { return n.id == id; });
    save();
}

void NotificationStore::clearAll()
{
    m_notifications.clear();
    save();
}

void NotificationStore::endOwner()
{
    ++m_owner;
    clearAll();
}

void NotificationStore::reloadFromStorage()
{
    // Cleared first because load only appends; changed is emitted even if the stored value did not
    // differ.
    m_notifications.clear();
    load();
    Q_EMIT changed();
}

void NotificationStore::load()
{
    const std::optional<QString> stored = m_storage.value(storageKey);
    // No stored value leaves the list as it is; unparsable text or a wrong shape reads as an empty
    // array.
    if (!stored)
        return;
    const QJsonArray entries = JsonText::parse(stored->toUtf8())
                                   .value_or(QJsonValue())
                                   .toObject()
                                   .value(QStringLiteral("state"))
                                   .toObject()
                                   .value(QStringLiteral("notifications"))
                                   .toArray();
    const qint64 now = m_clock();
    for (const QJsonValue &value : entries) {
        const QJsonObject entry = value.toObject();
        const Notification notification{entry.value(QStringLiteral("id")).toString(),
                                        entry.value(QStringLiteral("message")).toString(),
                                        knownType(entry.value(QStringLiteral("type")).toString()),
                                        entry.value(QStringLiteral("timestamp")).toInteger(),
                                        entry.value(QStringLiteral("read")).toBool()};
        // Entries older than maxAgeMs by the clock are skipped, and adding stops at capacity; the
        // stored order is kept, so the first entries win.
        if (now - notification.timestamp <= maxAgeMs && m_notifications.size() < capacity)
            m_notifications.append(notification);
    }
}

void NotificationStore::save()
{
    QJsonArray entries;
    for (const Notification &n : m_notifications) {
        entries.append(QJsonObject{{QStringLiteral("id"), n.id},
                                   {QStringLiteral("message"), n.message},
                                   {QStringLiteral("type"), n.type},
                                   {QStringLiteral("timestamp"), n.timestamp},
                                   {QStringLiteral("read"), n.read}});
    }
    const QJsonObject document{
        {QStringLiteral("state"), QJsonObject{{QStringLiteral("notifications"), entries}}},
        {QStringLiteral("version"), 0}};
    // Expired entries skipped by load stay in storage until this rewrite.
    m_storage.setValue(storageKey, QString::fromUtf8(JsonText::serialize(document)));
    Q_EMIT changed();
}
