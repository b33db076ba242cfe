#include "api/HttpTransport.h"
#include "api/ServerReach.h"

#include <QNetworkCookieJar>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

// Whether the server answers, driven by the transport's word on each request,
// with the probes' pauses and the clock in the test's hands.
class TestServerReach : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void awayThenBackWithGrowingPauses();
    void probingAtOnceSkipsTheWait();

private:
    struct Fixture
    {
        HttpTransport transport{new QNetworkCookieJar, 1000};
        QDateTime now = QDateTime(QDate(2026, 12, 17), QTime(14, 0));
        QList<std::pair<std::chrono::milliseconds, std::function<void()>>> scheduled;
        int probes = 0;
        QList<bool> answers; // of the next probes; unanswered when none is left
        ServerReach reach{transport,
                          [this]() -> QCoro::Task<bool> {
                              ++probes;
                              const bool answered = !answers.isEmpty() && answers.takeFirst();
                              if (answered)
                                  Q_EMIT transport.answered();
                              else
                                  Q_EMIT transport.unanswered();
                              co_return answered;
                          },
                          [this](std::chrono::milliseconds pause, QObject *, std::function<void()> callback) {
                              scheduled.append({pause, std::move(callback)});
                          },
                          [this] { return now; }};

        // The scheduled probe whose time has come.
        void runNext()
        {
            auto [pause, callback] = scheduled.takeFirst();
            now = now.addMSecs(pause.count());
            callback();
        }
    };
};

void TestServerReach::awayThenBackWithGrowingPauses()
{
    Fixture fixture;
    QSignalSpy back(&fixture.reach, &ServerReach::backOnline);
    QVERIFY(fixture.reach.isReachable());
    Q_EMIT fixture.transport.answered();
    QVERIFY(fixture.reach.isReachable());
    QVERIFY(fixture.scheduled.isEmpty());

    // No answer: away, and one probe planned in 2 s, however many other
    // requests fail meanwhile.
    Q_EMIT fixture.transport.unanswered();
    Q_EMIT fixture.transport.unanswered();
    QVERIFY(!fixture.reach.isReachable());
    QCOMPARE(fixture.reach.lastFailure(), fixture.now);
    QCOMPARE(fixture.reach.nextProbe(), fixture.now.addSecs(2));
    QCOMPARE(fixture.scheduled.size(), 1);

    // Each unanswered probe waits longer for the next, up to every 30 s.
    QList<std::chrono::milliseconds> pauses;
    for (int i = 0; i < 6; ++i) {
        pauses << fixture.scheduled.constFirst().first;
        fixture.runNext();
    }
    QCOMPARE(pauses, (QList<std::chrono::milliseconds>{2s, 4s, 8s, 15s, 30s, 30s}));
    QCOMPARE(fixture.probes, 6);
    QCOMPARE(fixture.scheduled.size(), 1);
    QVERIFY(back.isEmpty());

    // The next probe is answered: back, once, and nothing more is planned.
    fixture.answers = {true};
    fixture.runNext();
    QVERIFY(fixture.reach.isReachable());
    QCOMPARE(back.size(), 1);
    QVERIFY(fixture.scheduled.isEmpty());
    QVERIFY(!fixture.reach.nextProbe().isValid());

    // Away again: the pauses start over.
    Q_EMIT fixture.transport.unanswered();
    QCOMPARE(fixture.scheduled.constFirst().first, 2s);
}

void TestServerReach::probingAtOnceSkipsTheWait()
{
    Fixture fixture;
    QSignalSpy back(&fixture.reach, &ServerReach::backOnline);
    fixture.reach.probeNow();
    QCOMPARE(fixture.probes, 0); // nothing to probe while it answers

    Q_EMIT fixture.transport.unanswered();
    fixture.answers = {true};
    fixture.reach.probeNow();
    QCOMPARE(fixture.probes, 1);
    QVERIFY(fixture.reach.isReachable());
    QCOMPARE(back.size(), 1);
    // The probe planned before goes nowhere.
    fixture.runNext();
    QCOMPARE(fixture.probes, 1);

    // Any other answer brings it back as well, and the planned probe stays home.
    Q_EMIT fixture.transport.unanswered();
    Q_EMIT fixture.transport.answered();
    QVERIFY(fixture.reach.isReachable());
    QCOMPARE(back.size(), 2);
    fixture.runNext();
    QCOMPARE(fixture.probes, 1);
}

QTEST_GUILESS_MAIN(TestServerReach)
#include "tst_serverreach.moc"
