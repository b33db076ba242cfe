/*
 * Tests for NotificationStore, a persisted list of notifications, and for RelativeTime::format.
 * Each store is built over an in-memory key-value store and may take a clock callback. The tests
 * move a local now variable, which the clock captures by reference, to control every timestamp.
 * They check that only the ten newest entries are kept and that an empty type becomes "info". They
 * also check that read, delete and clear write through to storage, that entries older than a day
 * are dropped when a store is constructed, and where the relative-time text switches units.
 */
#include "components/NotificationStore.h"
#include "components/RelativeTime.h"
#include "platform/MemoryKeyValueStore.h"

#include <QTest>

class TestNotificationStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keepsTheTenNewest();
    void readDeleteAndClear();
    void entriesOlderThanADayAreDroppedAtStart();
    void relativeTime_data();
    void relativeTime();
};

void TestNotificationStore::keepsTheTenNewest()
{
    MemoryKeyValueStore storage;
    qint64 now = 1'000'000;
    // Each ++now in the loop gives every notification its own, increasing timestamp.
    NotificationStore store(storage, [&now] { return now; });
    for (int i = 1; i <= 11; ++i) {
        ++now;
        // Only the eleventh entry gets the type "error", while the others pass an empty type.
        store.addNotification(QStringLiteral("aviso %1").arg(i),
                              i == 11 ? QStringLiteral("error") : QString());
    }
    // The eleventh add evicts the oldest entry, "aviso 1", and the list is ordered newest first.
    QCOMPARE(store.notifications().size(), 10);
    QCOMPARE(store.notifications().constFirst().message, QStringLiteral("aviso 11"));
    QCOMPARE(store.notifications().constFirst().type, QStringLiteral("error"));
    QCOMPARE(store.notifications().constLast().message, QStringLiteral("aviso 2"));
    QCOMPARE(store.notifications()[1].type, QStringLiteral("info"));
    QCOMPARE(store.unreadCount(), 10);
    // Generated ids are nine characters long.
    QCOMPARE(store.notifications().constFirst().id.size(), 9);
}

void TestNotificationStore::readDeleteAndClear()
{
    MemoryKeyValueStore storage;
    // Without a clock argument the store uses its own default clock.
    NotificationStore store(storage);
    const QString first = store.addNotification(QStringLiteral("um"), QStringLiteral("success"));
    const QString second = store.addNotification(QStringLiteral("dois"));
    // addNotification returns the new entry's id, which the read and delete calls below take.
    QVERIFY(first != second);
    store.markAsRead(first);
    QCOMPARE(store.unreadCount(), 1);
    store.markAllAsRead();
    QCOMPARE(store.unreadCount(), 0);
    store.deleteNotification(second);
    QCOMPARE(store.notifications().size(), 1);
    store.clearAll();
    QVERIFY(store.notifications().isEmpty());
    // A new store over the same storage reads back an empty list, so clearAll must have written
    // through to storage.
    QVERIFY(NotificationStore(storage).notifications().isEmpty());
}

void TestNotificationStore::entriesOlderThanADayAreDroppedAtStart()
{
    MemoryKeyValueStore storage;
    const qint64 hour = 3'600'000;
    qint64 now = 100 * hour;
    {
        // The inner scope destroys the first store before the restart, so the second store sees
        // only what was written to storage.
        NotificationStore store(storage, [&now] { return now; });
        store.addNotification(QStringLiteral("antiga"));
        now += 2 * hour;
        store.addNotification(QStringLiteral("recente"), QStringLiteral("success"));
        // constFirst is the newest entry, "recente", so the entry that survives should come back
        // marked read.
        store.markAsRead(store.notifications().constFirst().id);
    }
    now += 23 * hour; // the first is now 25 hours old, the second 23
    NotificationStore restarted(storage, [&now] { return now; });
    // At ages of 25 h and 23 h, the two entries fall on either side of the one-day limit, so only
    // the younger one is kept.
    QCOMPARE(restarted.notifications().size(), 1);
    const Notification kept = restarted.notifications().constFirst();
    QCOMPARE(kept.message, QStringLiteral("recente"));
    QCOMPARE(kept.type, QStringLiteral("success"));
    QVERIFY(kept.read);
    // The serialized JSON is searched for the compact fragment, which shows that the stored form
    // carries a version field of 0.
    QVERIFY(storage.value(NotificationStore::storageKey)->contains(QLatin1String("\"version\":0")));
}

void TestNotificationStore::relativeTime_data()
{
    QTest::addColumn<qint64>("ageMs");
    QTest::addColumn<QString>("text");
    // Each pair of rows brackets a unit boundary. 59,999 ms is still "agora" while 60,000 ms is
    // 1m, 3,599,000 ms is 59m, and 86,399,000 ms rounds down to 23h rather than becoming a day.
    QTest::newRow("59 s") << qint64(59'999) << QStringLiteral("agora");
    QTest::newRow("1 min") << qint64(60'000) << QStringLiteral("1m atrás");
    QTest::newRow("59 min") << qint64(3'599'000) << QStringLiteral("59m atrás");
    QTest::newRow("1 h") << qint64(3'600'000) << QStringLiteral("1h atrás");
    QTest::newRow("23 h") << qint64(86'399'000) << QStringLiteral("23h atrás");
    QTest::newRow("2 d") << qint64(2 * 86'400'000) << QStringLiteral("2d atrás");
}

void TestNotificationStore::relativeTime()
{
    QFETCH(qint64, ageMs);
    QFETCH(QString, text);
    QCOMPARE(RelativeTime::format(ageMs), text);
}

QTEST_GUILESS_MAIN(TestNotificationStore)
#include "tst_notificationstore.moc"
