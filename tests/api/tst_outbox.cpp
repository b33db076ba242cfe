#include "FakeSession.h"
#include "ScriptedHttpPeer.h"
#include "TaskOutcome.h"
#include "api/HttpClient.h"
#include "api/HttpTransport.h"
#include "api/Outbox.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkCookieJar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using Peer = ScriptedHttpPeer;
Q_DECLARE_METATYPE(ScriptedHttpPeer::Response)

namespace {
const QJsonObject kBody{{QStringLiteral("pedidoRol"), 7}, {QStringLiteral("valor"), 10.5}};

Outbox::Write write(const QJsonObject &body = kBody)
{
    return {QStringLiteral("pagamento"), QStringLiteral("/api/Pagamentos/v1/registrar-manual"), body,
            QStringLiteral("Pagamento de R$ 10,50")};
}
} // namespace

class TestOutbox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void answersDecideWhetherTheWriteStays_data();
    void answersDecideWhetherTheWriteStays();
    void aKeptWriteGoesAgainAsItWasUntilAnAnswer();
    void everyIntentHasAKeyOfItsOwn();
    void writesOutliveTheProgram();
    void aClosedOutboxTellsNothingAndKeepsItsWrites();

private:
    // A scheduler that never waits: the pauses asked for are recorded.
    Outbox::Scheduler recorder()
    {
        return [this](std::chrono::milliseconds pause, QObject *, std::function<void()>) {
            m_pauses.append(pause);
        };
    }
    // The writes of a file not done yet (done ones stay a day).
    static int pendingIn(const QString &file)
    {
        const QList<OutboxEntry> all = OutboxStore(file).entries();
        return int(std::count_if(all.cbegin(), all.cend(), [](const OutboxEntry &entry) {
            return entry.state != OutboxEntry::State::Done;
        }));
    }
    QList<QByteArray> keysSent() const
    {
        QList<QByteArray> keys;
        for (const Peer::Request &request : m_peer->requests())
            keys.append(request.headers.value("idempotency-key"));
        return keys;
    }

    std::unique_ptr<Peer> m_peer;
    std::unique_ptr<HttpTransport> m_transport;
    std::unique_ptr<HttpClient> m_http;
    FakeSession m_session;
    QList<std::chrono::milliseconds> m_pauses;
    QTemporaryDir m_files;
};

void TestOutbox::init()
{
    qRegisterMetaType<OutboxEntry>();
    m_peer = std::make_unique<Peer>();
    m_transport = std::make_unique<HttpTransport>(new QNetworkCookieJar, 10000);
    m_session = FakeSession();
    m_http = std::make_unique<HttpClient>(*m_transport, m_session, m_peer->baseUrl(), 200);
    m_pauses.clear();
}

void TestOutbox::cleanup()
{
    m_http.reset();
    m_transport.reset();
    m_peer.reset();
}

// Only a 2xx or a refusal ends a write; whatever leaves it unknown whether
// the server did it keeps it for another send under the same key.
void TestOutbox::answersDecideWhetherTheWriteStays_data()
{
    QTest::addColumn<Peer::Response>("answer");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<bool>("failed");
    QTest::newRow("201 done") << Peer::json(201, R"({"success":true,"data":{}})") << false << false;
    QTest::newRow("400 refused") << Peer::json(400, R"({"message":"Valor inválido"})") << false << true;
    QTest::newRow("422 refused") << Peer::json(422, R"({"message":"Outra operação"})") << false << true;
    QTest::newRow("401 session") << Peer::json(401, "{}") << true << true;
    QTest::newRow("408") << Peer::json(408, "{}") << true << true;
    QTest::newRow("409 running") << Peer::json(409, "{}").withHeader("Retry-After", "1") << true << true;
    QTest::newRow("429") << Peer::json(429, "{}") << true << true;
    QTest::newRow("500") << Peer::text(500, "boom") << true << true;
    QTest::newRow("502") << Peer::text(502, "Bad Gateway") << true << true;
    QTest::newRow("504") << Peer::text(504, "Gateway Timeout") << true << true;
    QTest::newRow("time-out") << Peer::silence() << true << true;
}

void TestOutbox::answersDecideWhetherTheWriteStays()
{
    QFETCH(Peer::Response, answer);
    QFETCH(bool, kept);
    QFETCH(bool, failed);
    m_session.renewResult = false;
    m_peer->setHandler([answer](const Peer::Request &) { return answer; });
    Outbox outbox(*m_http, recorder());
    QVERIFY(outbox.open(QString()));
    const QByteArray key = Outbox::newKey();

    const auto outcome = TaskOutcomes::await(outbox.send(key, write()));
    QCOMPARE(outcome.error.has_value(), failed);
    QCOMPARE(outbox.isKept(key), kept);
    if (failed)
        QCOMPARE(Outbox::leftUnknown(*outcome.error), kept);
    QCOMPARE(m_peer->requests().constFirst().headers.value("idempotency-key"), key);
    // A kept write is tried again later, not in a loop.
    QCOMPARE(m_pauses.size(), kept ? 1 : 0);
}

// Sent again by the outbox until the server answers, always under its key and
// with the body it was confirmed with; the outcome is told once.
void TestOutbox::aKeptWriteGoesAgainAsItWasUntilAnAnswer()
{
    m_peer->answerInOrder({Peer::silence(), Peer::json(409, "{}"), Peer::text(503, "Unavailable"),
                           Peer::json(201, R"({"success":true,"data":{"transacaoId":"T1"}})")});
    Outbox outbox(*m_http, recorder());
    QVERIFY(outbox.open(QString()));
    QSignalSpy settled(&outbox, &Outbox::settled);
    const QByteArray key = Outbox::newKey();
    QVERIFY(TaskOutcomes::await(outbox.send(key, write())).error);

    // The same key given other content still sends what was confirmed.
    const auto again = TaskOutcomes::await(outbox.send(key, write({{QStringLiteral("valor"), 99}})));
    QCOMPARE(again.error->status(), 409);
    QCoro::waitFor(outbox.flush());
    QVERIFY(outbox.isKept(key));
    QCoro::waitFor(outbox.flush());
    QVERIFY(!outbox.isKept(key));
    QCOMPARE(outbox.waiting().size(), 0);

    QCOMPARE(m_peer->requests().size(), 4);
    for (const Peer::Request &request : m_peer->requests()) {
        QCOMPARE(request.headers.value("idempotency-key"), key);
        QCOMPARE(QJsonDocument::fromJson(request.body).object(), kBody);
    }
    QCOMPARE(settled.size(), 1);
    QCOMPARE(settled.at(0).at(0).value<OutboxEntry>().key, key);
    QCOMPARE(settled.at(0).at(1).toJsonValue().toObject().value(QStringLiteral("data")).toObject().value(
                 QStringLiteral("transacaoId")),
             QJsonValue(QStringLiteral("T1")));
    QCOMPARE(settled.at(0).at(2).toBool(), false);
    // One retry waits at a time, however many sends went unanswered.
    QCOMPARE(m_pauses.size(), 1);
}

// Two payments of the same amount on the same order are two intents.
void TestOutbox::everyIntentHasAKeyOfItsOwn()
{
    m_peer->answerInOrder({Peer::silence(), Peer::json(201, "{}"), Peer::json(201, "{}")});
    Outbox outbox(*m_http, recorder());
    QVERIFY(outbox.open(QString()));
    const QByteArray first = Outbox::newKey();
    QVERIFY(TaskOutcomes::await(outbox.send(first, write())).error);
    const QByteArray second = Outbox::newKey();
    QVERIFY(TaskOutcomes::await(outbox.send(second, write())).value);
    QVERIFY(second != first);
    QVERIFY(outbox.isKept(first));
    QCoro::waitFor(outbox.flush());
    QCOMPARE(keysSent(), (QList<QByteArray>{first, second, first}));
}

// A write is on disk before it leaves: a program killed before the send or
// before the answer sends it, under the same key, at its next start.
void TestOutbox::writesOutliveTheProgram()
{
    const QString file = m_files.filePath(QStringLiteral("envios.sqlite"));
    OutboxEntry unsent{0, "chave-nunca-enviada-0001", QStringLiteral("pedido"), "POST",
                       QStringLiteral("/api/Pedidos"), R"({"codCliente":3})", QStringLiteral("Pedido de Ana"),
                       QDateTime::currentDateTimeUtc()};
    {
        OutboxStore killedBeforeSending(file);
        QVERIFY(killedBeforeSending.add(unsent));
    }
    m_peer->answerInOrder({Peer::json(201, "{}"), Peer::silence()});
    QByteArray unanswered = Outbox::newKey();
    {
        Outbox killedBeforeTheAnswer(*m_http, recorder());
        QVERIFY(killedBeforeTheAnswer.open(file));
        QTRY_COMPARE(m_peer->requests().size(), 1); // what waited went at once
        QVERIFY(TaskOutcomes::await(killedBeforeTheAnswer.send(unanswered, write())).error);
    }
    QCOMPARE(pendingIn(file), 1);

    m_peer->answerInOrder({Peer::json(201, "{}")});
    Outbox restarted(*m_http, recorder());
    QVERIFY(restarted.open(file));
    QTRY_VERIFY(restarted.waiting().isEmpty());
    QCOMPARE(keysSent(), (QList<QByteArray>{unsent.key, unanswered, unanswered}));
    QCOMPARE(m_peer->requests().constFirst().body, unsent.body);
    QCOMPARE(pendingIn(file), 0);
}

// Signing out closes the user's outbox: its writes stay in its file, and an
// answer that comes afterwards is the next user's business no more.
void TestOutbox::aClosedOutboxTellsNothingAndKeepsItsWrites()
{
    const QString file = m_files.filePath(QStringLiteral("fechado.sqlite"));
    m_peer->setHandler([](const Peer::Request &) { return Peer::silence(); });
    Outbox outbox(*m_http, recorder());
    QVERIFY(outbox.open(file));
    QSignalSpy settled(&outbox, &Outbox::settled);
    const QByteArray key = Outbox::newKey();
    QVERIFY(TaskOutcomes::await(outbox.send(key, write())).error);

    m_peer->setHandler([](const Peer::Request &) { return Peer::json(201, "{}"); });
    auto flushing = outbox.flush();
    outbox.close();
    QCoro::waitFor(std::move(flushing));
    QVERIFY(outbox.waiting().isEmpty());
    QCOMPARE(settled.size(), 0);
    QVERIFY(TaskOutcomes::await(outbox.send(Outbox::newKey(), write())).error); // nowhere to keep it
    // The answer was definitive: the write is done, whoever is signed in.
    QCOMPARE(pendingIn(file), 0);
}

QTEST_GUILESS_MAIN(TestOutbox)
#include "tst_outbox.moc"
