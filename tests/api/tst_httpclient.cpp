/*
 * Drives HttpClient against a local scripted peer that records every request and answers from a
 * queue or a handler. The tests pin down body decoding, error messages, when bodies and headers
 * are sent, the renew-and-repeat path on 401, how sign-outs are counted, and transport failures.
 * init gives each test a fresh peer, transport and FakeSession. Each call is awaited into an
 * outcome that holds either a value or an ApiError, and assertions read both that outcome and what
 * the peer recorded.
 */
#include "FakeSession.h"
#include "ScriptedHttpPeer.h"
#include "TaskOutcome.h"
#include "api/HttpClient.h"
#include "api/HttpTransport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkCookieJar>
#include <QTest>

using Peer = ScriptedHttpPeer;
// Lets Peer::Response travel through the QTest data columns used by errorAnswersBecomeOneMessage.
Q_DECLARE_METATYPE(ScriptedHttpPeer::Response)

namespace {
// The exact user-facing text expected when the server cannot be reached; kSlow below is the text
// expected on a time-out. The client must produce both strings verbatim.
const QString kUnreachable =
    QStringLiteral("Não foi possível conectar ao servidor. Verifique sua conexão de internet.");
const QString kSlow = QStringLiteral("O servidor demorou para responder. Tente novamente em instantes.");
} // namespace

class TestHttpClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void successfulAnswersAreDecoded_data();
    void successfulAnswersAreDecoded();
    void errorAnswersBecomeOneMessage_data();
    void errorAnswersBecomeOneMessage();
    void bodiesAreSentOnlyWhenNotEmpty_data();
    void bodiesAreSentOnlyWhenNotEmpty();
    void everyRequestCarriesJsonHeadersAndNoAuthorization();
    void absoluteAddressesBypassTheBase();

    void renewedSessionRepeatsTheSameRequestOnce();
    void renewedSessionRepeatsAnUploadWithTheSameFile();
    void secondUnauthorizedAnswerEndsWithoutThirdAttempt();
    void simultaneousFailedRenewalsSignOutOnce();
    void requestsFromBeforeARestartNeverSignOut();

    void timeOutIsReported();
    void unreachableServerIsReported();

private:
    // Builds a new client on each call, on the shared transport and session, aimed at the peer's
    // base address. Tests whose later calls must see the sign-out state of earlier calls keep one
    // client in a local variable instead.
    HttpClient client() { return HttpClient(*m_transport, m_session, m_peer->baseUrl()); }

    std::unique_ptr<Peer> m_peer;
    std::unique_ptr<HttpTransport> m_transport;
    FakeSession m_session;
};

void TestHttpClient::init()
{
    m_peer = std::make_unique<Peer>();
    // The transport gets a new cookie jar and 10000 as its timeout. Tests that need a short
    // timeout pass it to the client separately.
    m_transport = std::make_unique<HttpTransport>(new QNetworkCookieJar, 10000);
    // Replacing the session resets its counters and renewal settings, so values changed by one
    // test (renewResult, renewDelay) do not leak into the next.
    m_session = FakeSession();
}

void TestHttpClient::cleanup()
{
    // Releasing both after every test means each test starts with no recorded requests and no
    // queued answers.
    m_transport.reset();
    m_peer.reset();
}

void TestHttpClient::successfulAnswersAreDecoded_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QJsonValue>("expected");

    // A JSON body decodes to its value whatever its top-level type. A body that is not JSON comes
    // back as text instead of failing.
    QTest::newRow("json object") << 200 << QByteArray(R"({"success":true,"data":[1]})")
                                 << QJsonValue(QJsonObject{{QStringLiteral("success"), true},
                                                           {QStringLiteral("data"), QJsonArray{1}}});
    QTest::newRow("json scalar") << 200 << QByteArray("42") << QJsonValue(42);
    QTest::newRow("not json yields the text")
        << 200 << QByteArray("ok, done") << QJsonValue(QStringLiteral("ok, done"));
    // An empty 200 body gives an empty string, while 204 gives Undefined, so callers can tell "no
    // content" apart from "empty content".
    QTest::newRow("empty body yields empty text") << 200 << QByteArray() << QJsonValue(QString());
    QTest::newRow("204 yields no value") << 204 << QByteArray() << QJsonValue(QJsonValue::Undefined);
}

void TestHttpClient::successfulAnswersAreDecoded()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QJsonValue, expected);
    m_peer->answerInOrder({Peer::text(status, body)});

    const auto outcome = TaskOutcomes::await(client().get(QStringLiteral("/api/x")));
    QVERIFY2(!outcome.error, qPrintable(outcome.message()));
    QCOMPARE(*outcome.value, expected);
}

void TestHttpClient::errorAnswersBecomeOneMessage_data()
{
    QTest::addColumn<Peer::Response>("response");
    QTest::addColumn<QString>("expected");

    // The limit is 200 characters: exactly 200 stay whole, while 250 are cut to the first 200
    // followed by "...", giving 203 characters.
    const QByteArray exactly200(200, 'a');
    const QByteArray longer = QByteArray(200, 'b') + QByteArray(50, 'c');
    QTest::newRow("plain text of 200 characters is whole")
        << Peer::text(500, exactly200) << QString::fromLatin1(exactly200);
    QTest::newRow("plain text of 250 characters is cut")
        << Peer::text(500, longer) << QString(QString(200, QLatin1Char('b')) + QStringLiteral("..."));
    // For a JSON error, processMessage wins over message. With neither key, the text falls back to
    // "Erro <status>: <reason phrase>", the same as for empty or whitespace-only bodies.
    QTest::newRow("processMessage is preferred")
        << Peer::json(400, R"({"processMessage":"Cliente já existe","message":"dup"})")
        << QStringLiteral("Cliente já existe");
    QTest::newRow("message otherwise")
        << Peer::json(409, R"({"message":"Conflito"})") << QStringLiteral("Conflito");
    QTest::newRow("json without either keeps the status")
        << Peer::json(500, R"({"error":true})") << QStringLiteral("Erro 500: Internal Server Error");
    QTest::newRow("empty body gives the status")
        << Peer::text(404, {}) << QStringLiteral("Erro 404: Not Found");
    QTest::newRow("blank body gives the status")
        << Peer::text(503, "   \n") << QStringLiteral("Erro 503: Service Unavailable");
}

void TestHttpClient::errorAnswersBecomeOneMessage()
{
    QFETCH(Peer::Response, response);
    QFETCH(QString, expected);
    m_peer->answerInOrder({response});

    const auto outcome = TaskOutcomes::await(client().get(QStringLiteral("/api/x")));
    QVERIFY(outcome.error);
    QCOMPARE(outcome.error->message(), expected);
    // The error keeps the HTTP status, so callers can branch on the status as well as show the
    // message.
    QCOMPARE(outcome.error->status(), response.status);
}

void TestHttpClient::bodiesAreSentOnlyWhenNotEmpty_data()
{
    QTest::addColumn<QJsonValue>("body");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QByteArray>("expected");

    // A body is sent only when it is truthy: absent, null, 0, empty text and false send nothing,
    // while an empty object, a filled object and a non-zero number are serialised compactly.
    QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << false << QByteArray();
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << false << QByteArray();
    QTest::newRow("zero") << QJsonValue(0) << false << QByteArray();
    QTest::newRow("empty text") << QJsonValue(QString()) << false << QByteArray();
    QTest::newRow("false") << QJsonValue(false) << false << QByteArray();
    QTest::newRow("empty object") << QJsonValue(QJsonObject()) << true << QByteArray("{}");
    QTest::newRow("object") << QJsonValue(QJsonObject{{QStringLiteral("nome"), QStringLiteral("Ana")}})
                            << true << QByteArray(R"({"nome":"Ana"})");
    QTest::newRow("number") << QJsonValue(7) << true << QByteArray("7");
}

void TestHttpClient::bodiesAreSentOnlyWhenNotEmpty()
{
    QFETCH(QJsonValue, body);
    QFETCH(bool, sent);
    QFETCH(QByteArray, expected);
    m_peer->answerInOrder({Peer::json(200, "{}")});

    const auto outcome = TaskOutcomes::await(client().post(QStringLiteral("/api/x"), body));
    QVERIFY(!outcome.error);
    const Peer::Request request = m_peer->requests().constFirst();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.body, expected);
    // A missing content-length header counts as "0", so an omitted header and an explicit zero
    // both mean nothing was sent.
    QCOMPARE(request.headers.value("content-length", "0") != "0", sent);
}

void TestHttpClient::everyRequestCarriesJsonHeadersAndNoAuthorization()
{
    // A handler answers every request, whereas answerInOrder is a finite queue of answers.
    m_peer->setHandler([](const Peer::Request &) { return Peer::json(200, "{}"); });
    HttpClient http = client();
    TaskOutcomes::await(http.get(QStringLiteral("/a")));
    TaskOutcomes::await(http.put(QStringLiteral("/b"), QJsonObject{{QStringLiteral("k"), 1}}));
    TaskOutcomes::await(http.del(QStringLiteral("/c")));

    QCOMPARE(m_peer->requests().size(), 3);
    for (const Peer::Request &request : m_peer->requests()) {
        QCOMPARE(request.headers.value("accept"), QByteArray("application/json"));
        QCOMPARE(request.headers.value("content-type"), QByteArray("application/json"));
        // The client adds no Authorization header for any of the three methods.
        QVERIFY(!request.headers.contains("authorization"));
    }
    QCOMPARE(m_peer->requests()[2].method, QByteArray("DELETE"));
}

void TestHttpClient::absoluteAddressesBypassTheBase()
{
    m_peer->setHandler([](const Peer::Request &) { return Peer::json(200, "{}"); });
    // The base points at port 1, where no answer is expected, so a successful result proves the
    // absolute address was used as given and its path reached the peer.
    HttpClient http(*m_transport, m_session, QStringLiteral("http://127.0.0.1:1"));
    const auto outcome =
        TaskOutcomes::await(http.get(m_peer->baseUrl() + QStringLiteral("/api/Config/v1/empresa")));
    QVERIFY2(!outcome.error, qPrintable(outcome.message()));
    QCOMPARE(m_peer->requests().constFirst().path, QByteArray("/api/Config/v1/empresa"));
}

void TestHttpClient::renewedSessionRepeatsTheSameRequestOnce()
{
    // The first answer is 401 and the second 200: the client renews once and repeats the PATCH
    // with the same method, path and body.
    m_peer->answerInOrder({Peer::json(401, "{}"), Peer::json(200, R"({"success":true})")});

    const QJsonObject body{{QStringLiteral("nome"), QStringLiteral("Ana")}, {QStringLiteral("valor"), 12.5}};
    const auto outcome =
        TaskOutcomes::await(client().patch(QStringLiteral("/api/Pedidos/v1/7/status"), body));

    QVERIFY2(!outcome.error, qPrintable(outcome.message()));
    QCOMPARE(m_session.renewals, 1);
    QCOMPARE(m_session.endings, 0);
    QCOMPARE(m_peer->requests().size(), 2);
    const Peer::Request &first = m_peer->requests()[0];
    const Peer::Request &second = m_peer->requests()[1];
    QCOMPARE(second.method, QByteArray("PATCH"));
    QCOMPARE(second.path, first.path);
    QCOMPARE(second.body, first.body);
}

void TestHttpClient::renewedSessionRepeatsAnUploadWithTheSameFile()
{
    m_peer->answerInOrder(
        {Peer::json(401, "{}"), Peer::json(200, R"({"success":true,"data":[{"url":"u"}]})")});

    const UploadFile file{QByteArray("\x89PNG\r\n\x1a\npixels", 14), QStringLiteral("peca.png"),
                          QStringLiteral("image/png")};
    const auto outcome = TaskOutcomes::await(client().upload(QStringLiteral("/api/Storage/upload"), file));

    QVERIFY2(!outcome.error, qPrintable(outcome.message()));
    QCOMPARE(m_peer->requests().size(), 2);
    // The repeated upload must carry the whole multipart form again, including the file part's
    // name and all of its bytes, not just the headers.
    for (const Peer::Request &request : m_peer->requests()) {
        QVERIFY(request.headers.value("content-type").startsWith("multipart/form-data"));
        QCOMPARE(request.headers.value("accept"), QByteArray("application/json"));
        QVERIFY(request.body.contains("name=\"file\"; filename=\"peca.png\""));
        QVERIFY(request.body.contains(file.bytes));
    }
}

void TestHttpClient::secondUnauthorizedAnswerEndsWithoutThirdAttempt()
{
    // Every answer is 401. The client renews after each one, but only the first renewal leads to a
    // repeat, so the call ends as UNAUTHORIZED after exactly two requests. Renewals succeed here,
    // so no sign-out follows.
    m_peer->setHandler([](const Peer::Request &) { return Peer::json(401, "{}"); });

    const auto outcome = TaskOutcomes::await(client().get(QStringLiteral("/api/x")));

    QCOMPARE(outcome.message(), QStringLiteral("UNAUTHORIZED"));
    QCOMPARE(m_peer->requests().size(), 2);
    QCOMPARE(m_session.renewals, 2);
    QCOMPARE(m_session.endings, 0);
}

void TestHttpClient::simultaneousFailedRenewalsSignOutOnce()
{
    m_peer->setHandler([](const Peer::Request &) { return Peer::json(401, "{}"); });
    // Renewals fail and each takes 20 ms, so both requests wait on failing renewals at overlapping
    // times.
    m_session.renewResult = false;
    m_session.renewDelay = std::chrono::milliseconds(20);

    HttpClient http = client();
    // capture starts both tasks before either is awaited, so their 401 answers and renewals
    // overlap.
    auto first = TaskOutcomes::capture(http.get(QStringLiteral("/api/a")));
    auto second = TaskOutcomes::capture(http.get(QStringLiteral("/api/b")));
    const auto firstOutcome = QCoro::waitFor(first);
    const auto secondOutcome = QCoro::waitFor(second);

    QCOMPARE(firstOutcome.message(), QStringLiteral("UNAUTHORIZED"));
    QCOMPARE(secondOutcome.message(), QStringLiteral("UNAUTHORIZED"));
    // Each request tries its own renewal, two in all, yet the session is ended only once.
    QCOMPARE(m_session.renewals, 2);
    QCOMPARE(m_session.endings, 1);

    // Later failures while signed out still fail, without a second sign-out.
    QCOMPARE(TaskOutcomes::await(http.get(QStringLiteral("/api/c"))).message(),
             QStringLiteral("UNAUTHORIZED"));
    QCOMPARE(m_session.endings, 1);
}

void TestHttpClient::requestsFromBeforeARestartNeverSignOut()
{
    m_peer->setHandler([](const Peer::Request &) { return Peer::json(401, "{}"); });
    m_session.renewResult = false;
    HttpClient http = client();
    // The request is already in flight when resetForcedSignOut runs. It still fails, but it
    // neither renews nor signs out, because it predates the reset.
    auto old = TaskOutcomes::capture(http.get(QStringLiteral("/api/old")));
    // The interface restarts while the request is out.
    http.resetForcedSignOut();
    QCOMPARE(QCoro::waitFor(old).message(), QStringLiteral("UNAUTHORIZED"));
    QCOMPARE(m_session.renewals, 0);
    QCOMPARE(m_session.endings, 0);

    // A session that ends while a renewal is being tried (the user signed out)
    // is not signed out a second time.
    m_session.renewDelay = std::chrono::milliseconds(100);
    auto during = TaskOutcomes::capture(http.get(QStringLiteral("/api/during")));
    // QTRY_COMPARE spins the event loop until the renewal has started, so the reset lands inside
    // that 100 ms renewal.
    QTRY_COMPARE(m_session.renewals, 1);
    http.resetForcedSignOut();
    QCOMPARE(QCoro::waitFor(during).message(), QStringLiteral("UNAUTHORIZED"));
    QCOMPARE(m_session.endings, 0);
    // The counter and delay are set back by hand, so the final part counts from zero and does not
    // wait.
    m_session.renewals = 0;
    m_session.renewDelay = std::chrono::milliseconds(0);

    // The new interface's own requests renew and sign out as before.
    QCOMPARE(TaskOutcomes::await(http.get(QStringLiteral("/api/new"))).message(),
             QStringLiteral("UNAUTHORIZED"));
    QCOMPARE(m_session.renewals, 1);
    QCOMPARE(m_session.endings, 1);
}

void TestHttpClient::timeOutIsReported()
{
    m_peer->setHandler([](const Peer::Request &) { return Peer::silence(); });
    // A client timeout of 150 ms against a peer that never answers gives an ApiError of kind
    // Timeout, carrying the fixed slow-server text.
    HttpClient http(*m_transport, m_session, m_peer->baseUrl(), 150);

    const auto outcome = TaskOutcomes::await(http.get(QStringLiteral("/api/slow")));
    QCOMPARE(outcome.message(), kSlow);
    QCOMPARE(outcome.error->kind(), ApiError::Kind::Timeout);

    // The transport itself names the time-out it waited.
    const auto raw = TaskOutcomes::await(
        m_transport->fetchWithTimeout(HttpRequest::make("GET", QUrl(m_peer->baseUrl())), 120));
    // The raw transport error names the milliseconds it waited, whereas the client reports the
    // fixed user-facing text instead.
    QCOMPARE(raw.message(), QStringLiteral("Timeout: A requisição demorou mais de 120ms"));
}

void TestHttpClient::unreachableServerIsReported()
{
    // Listening on port 0 takes a free port from the system. Closing it at once leaves a local
    // port on which connections are refused.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 port = closed.serverPort();
    closed.close();
    HttpClient http(*m_transport, m_session, QStringLiteral("http://127.0.0.1:%1").arg(port));

    const auto outcome = TaskOutcomes::await(http.get(QStringLiteral("/api/x")));
    QCOMPARE(outcome.message(), kUnreachable);
    // Kind::Transport separates a refused connection from a time-out, which has its own kind.
    QCOMPARE(outcome.error->kind(), ApiError::Kind::Transport);
}

QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_httpclient.moc"
