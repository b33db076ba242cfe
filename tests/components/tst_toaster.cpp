/*
 * Tests for Toaster, which shows short-lived messages, and for OutcomeReporter, which reports an
 * outcome through a toaster. Each toast is also recorded in a NotificationStore, so it stays in
 * the notification list after its timer takes it off screen. ManualScheduler replaces the timer:
 * it records each delay and callback, and the test fires them in order. The tests check type
 * handling, the 3000 ms delay and that a closed toast's timer is harmless. They also check that
 * reporters outlive their toaster, that they fall silent after endOwner, and the shape of random
 * ids.
 */
#include "components/NotificationStore.h"
#include "components/OutcomeReporter.h"
#include "components/Toaster.h"
#include "platform/MemoryKeyValueStore.h"

#include <QSignalSpy>
#include <QTest>

// A scheduler the test runs by hand: nothing waits out a real 3 s.
struct ManualScheduler
{
    // A Pending entry holds one scheduled call: the delay asked for and what to run when it fires.
    struct Pending
    {
        int delayMs;
        std::function<void()> callback;
    };
    QList<Pending> pending;

    Toaster::Scheduler scheduler()
    {
        // The context object argument is ignored, so each callback runs whenever the test fires
        // it.
        return [this](int delayMs, QObject *, std::function<void()> callback) {
            pending.append({delayMs, std::move(callback)});
        };
    }
    // This fires the oldest scheduled callback and removes it from the list. The list must not be
    // empty.
    void runFirst() { pending.takeFirst().callback(); }
};

class TestToaster : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void toastsBecomeNotificationsThatOutliveThem_data();
    void toastsBecomeNotificationsThatOutliveThem();
    void closedToastIsGoneAndItsTimerHarmless();
    void idsAreNineBase36Characters();
    void outcomeAfterSignOutReachesNobody();
};

void TestToaster::toastsBecomeNotificationsThatOutliveThem_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("expectedType");
    QTest::newRow("success") << QStringLiteral("success") << QStringLiteral("success");
    QTest::newRow("error") << QStringLiteral("error") << QStringLiteral("error");
    QTest::newRow("info") << QStringLiteral("info") << QStringLiteral("info");
    // A type the toaster does not know is stored as "info", both on the toast and in the
    // notification list.
    QTest::newRow("unknown type is info") << QStringLiteral("warning") << QStringLiteral("info");
}

void TestToaster::toastsBecomeNotificationsThatOutliveThem()
{
    QFETCH(QString, type);
    QFETCH(QString, expectedType);
    MemoryKeyValueStore storage;
    NotificationStore notifications(storage);
    ManualScheduler timers;
    Toaster toaster(notifications, timers.scheduler());
    QSignalSpy changed(&toaster, &Toaster::changed);

    // info() adds the first toast, whose timer is scheduled first and therefore fires first.
    const QString first = toaster.info(QStringLiteral("Primeiro"));
    const QString id = toaster.addToast(QStringLiteral("Cliente salvo"), type);
    QCOMPARE(toaster.toasts().size(), 2);
    QCOMPARE(toaster.toasts().constLast(), (ToastEntry{id, QStringLiteral("Cliente salvo"), expectedType}));
    // The notification store puts the newest entry first, so this is the toast just added.
    QCOMPARE(notifications.notifications().constFirst().message, QStringLiteral("Cliente salvo"));
    QCOMPARE(notifications.notifications().constFirst().type, expectedType);
    QCOMPARE(timers.pending.size(), 2);
    // Each toast schedules its own removal after 3000 ms, one timer per toast.
    QCOMPARE(timers.pending.constFirst().delayMs, 3000);

    timers.runFirst(); // the first toast's 3 seconds are over
    QCOMPARE(toaster.toasts().size(), 1);
    QCOMPARE(toaster.toasts().constFirst().id, id);
    timers.runFirst();
    QVERIFY(toaster.toasts().isEmpty());
    QCOMPARE(notifications.notifications().size(), 2);
    // Four changed signals are expected: two adds and two timed removals.
    QCOMPARE(changed.size(), 4);
    Q_UNUSED(first)
}

void TestToaster::closedToastIsGoneAndItsTimerHarmless()
{
    MemoryKeyValueStore storage;
    NotificationStore notifications(storage);
    ManualScheduler timers;
    Toaster toaster(notifications, timers.scheduler());
    const QString id = toaster.error(QStringLiteral("Falha ao carregar clientes"));
    toaster.success(QStringLiteral("Outro"));
    // Closing the toast by id leaves its timer pending in the scheduler.
    toaster.removeToast(id);
    QCOMPARE(toaster.toasts().size(), 1);
    // The spy is created after the removal, so only the effect of the timer is counted.
    QSignalSpy changed(&toaster, &Toaster::changed);
    timers.runFirst(); // the closed toast's timer: nothing left to remove
    QCOMPARE(changed.size(), 0);
    QCOMPARE(toaster.toasts().size(), 1);
}

void TestToaster::outcomeAfterSignOutReachesNobody()
{
    MemoryKeyValueStore storage;
    NotificationStore notifications(storage);
    ManualScheduler timers;
    auto toaster = std::make_unique<Toaster>(notifications, timers.scheduler());
    // The reporter is built from the toaster. After the toaster is destroyed, its outcomes still
    // reach the notification store.
    const OutcomeReporter before(*toaster);
    // The interface restarted: the outcome reaches the notification list.
    toaster.reset();
    before.success(QStringLiteral("Salvo antes"));
    QCOMPARE(notifications.notifications().size(), 1);

    // Signed out: neither the list nor the next user's window hears of it.
    notifications.endOwner();
    // endOwner empties the notification list.
    QVERIFY(notifications.notifications().isEmpty());
    Toaster next(notifications, timers.scheduler());
    // This reporter is built after endOwner from the new toaster, so unlike before it still
    // reports.
    const OutcomeReporter inherited(next);
    before.error(QStringLiteral("Recusado depois"));
    QVERIFY(notifications.notifications().isEmpty());
    QVERIFY(next.toasts().isEmpty());
    // What the next user starts is told to the next user.
    inherited.success(QStringLiteral("Do próximo"));
    QCOMPARE(notifications.notifications().constFirst().message, QStringLiteral("Do próximo"));
}

void TestToaster::idsAreNineBase36Characters()
{
    const QRegularExpression shape(QStringLiteral("^[0-9a-z]{9}$"));
    // Ids are random, so twenty draws are checked against the nine-character shape of digits and
    // lowercase letters.
    for (int i = 0; i < 20; ++i)
        QVERIFY(shape.match(Toaster::randomId()).hasMatch());
}

QTEST_GUILESS_MAIN(TestToaster)
#include "tst_toaster.moc"
