/*
 * Tests for RequestCache, a keyed store of server reads, and for CacheQuery, which watches one key
 * for the screen. A fixture builds the cache with a hand-set clock and a pause callback that
 * records each retry delay instead of sleeping. ScriptedRead supplies fetchers that count their
 * calls, wait 5 ms and then answer either the call number or a scripted ApiError. The tests cover
 * fresh-time reuse, sharing one fetch per key, retry counts and back-off, and which errors end the
 * retries at once. They also cover invalidation by key prefix, refetch holds, dropping unwatched
 * entries, placeholder data on a key change and the focus refetch.
 */
#include "TaskOutcome.h"
#include "components/RequestCache.h"

#include <QCoroTimer>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// A server read that the test scripts: each call counts, waits a moment like
// a real request, then answers the next scripted outcome (the call number when
// nothing is scripted).
struct ScriptedRead
{
    // The count goes up before the wait, so the number returned also tells how many calls have
    // started.
    int calls = 0;
    // One entry is consumed per call, and nullopt means that call succeeds. Once the list is
    // empty, every call succeeds.
    QList<std::optional<ApiError>> failures;

    RequestCache::Fetcher fetcher()
    {
        // The lambda captures this, so the ScriptedRead must outlive any fetch it starts.
        return [this]() -> QCoro::Task<QJsonValue> {
            const int call = ++calls;
            // The real 5 ms wait lets two fetches overlap and keeps isFetching true long enough
            // for the tests to check it.
            co_await QCoro::sleepFor(5ms);
            if (!failures.isEmpty()) {
                const std::optional<ApiError> failure = failures.takeFirst();
                if (failure)
                    throw *failure;
            }
            // Answering with the call number shows which request's answer the cache handed out.
            co_return QJsonValue(call);
        };
    }
};

struct CacheFixture
{
    qint64 now = 0;
    QList<std::chrono::milliseconds> pauses;
    std::function<void()> onPause;
    // The first argument is left default. The clock reads now, and the pause callback records the
    // delay, runs onPause if one is set and returns at once, so retry tests never wait out the
    // real back-off.
    RequestCache cache{{}, [this] { return now; }, [this](std::chrono::milliseconds pause) -> QCoro::Task<> {
                           pauses.append(pause);
                           if (onPause)
                               onPause();
                           co_return;
                       }};

    TaskOutcome<QJsonValue> read(const QJsonArray &key, ScriptedRead &source)
    {
        // TaskOutcomes::await drives the fetch to completion and gives either the value or the
        // error message.
        return TaskOutcomes::await(cache.fetch(key, source.fetcher()));
    }
};

// Keys are JSON arrays that start with the entity name. kList and kPage2 differ only in their
// parameter object, and invalidating the "clientes" prefix matches all three keys.
const QJsonArray kList{QStringLiteral("clientes"), QStringLiteral("list"), QJsonObject{{QStringLiteral("pageNum"), 1}}};
const QJsonArray kPage2{QStringLiteral("clientes"), QStringLiteral("list"), QJsonObject{{QStringLiteral("pageNum"), 2}}};
const QJsonArray kDetail{QStringLiteral("clientes"), QStringLiteral("detail"), 7};

} // namespace

class TestRequestCache : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void freshAnswersComeFromMemory();
    void oneFetchPerKeyIsShared();
    void failedReadsAreTriedTwiceMore();
    void refusalsAreNotRetried_data();
    void refusalsAreNotRetried();
    void aSignOutEndsTheRetries();
    void invalidationRefetchesWhatIsOnScreen();
    void invalidationDuringAFetchFetchesAgain();
    void writesUnderAHoldCauseOneRead();
    void unwatchedAnswersAreDroppedLater();
    void newParametersKeepThePreviousPage();
    void focusRefetchesStaleReadsOnScreen();
};

void TestRequestCache::freshAnswersComeFromMemory()
{
    CacheFixture fixture;
    ScriptedRead source;
    QCOMPARE(fixture.read(kList, source).value, QJsonValue(1));
    // At 119 s the entry is still fresh and served from memory, while at 121 s it is stale and
    // fetched again. The fresh time therefore lies between these two ages.
    fixture.now += 119'000;
    QCOMPARE(fixture.read(kList, source).value, QJsonValue(1));
    QCOMPARE(source.calls, 1);
    fixture.now += 2'000;
    QCOMPARE(fixture.read(kList, source).value, QJsonValue(2));
    // A different key has its own entry, so it takes the next call, number 3.
    QCOMPARE(fixture.read(kPage2, source).value, QJsonValue(3));
}

void TestRequestCache::oneFetchPerKeyIsShared()
{
    CacheFixture fixture;
    ScriptedRead source;
    // capture starts both fetches before either finishes, so the second joins the first and both
    // get the answer of call 1.
    auto first = TaskOutcomes::capture(fixture.cache.fetch(kDetail, source.fetcher()));
    auto second = TaskOutcomes::capture(fixture.cache.fetch(kDetail, source.fetcher()));
    QCOMPARE(QCoro::waitFor(first).value, QJsonValue(1));
    QCOMPARE(QCoro::waitFor(second).value, QJsonValue(1));
    QCOMPARE(source.calls, 1);
}

void TestRequestCache::failedReadsAreTriedTwiceMore()
{
    CacheFixture fixture;
    ScriptedRead source;
    const ApiError down(ApiError::Kind::Transport, QStringLiteral("sem rede"));
    // Two transport failures and then a success take three calls. The pauses of 1000 ms and then
    // 2000 ms show the delay doubling between attempts.
    source.failures = {down, down, std::nullopt};
    QCOMPARE(fixture.read(kList, source).value, QJsonValue(3));
    QCOMPARE(fixture.pauses, (QList<std::chrono::milliseconds>{1000ms, 2000ms}));

    fixture.pauses.clear();
    // When all three attempts fail, the outcome carries the last error's message. The calls add up
    // to 3 + 3 = 6, with two pauses in between.
    source.failures = {down, down, ApiError::server(QStringLiteral("Falha ao carregar clientes"))};
    const auto outcome = fixture.read(kDetail, source);
    QCOMPARE(outcome.message(), QStringLiteral("Falha ao carregar clientes"));
    QCOMPARE(source.calls, 6);
    QCOMPARE(fixture.pauses.size(), 2);
}

void TestRequestCache::refusalsAreNotRetried_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("calls");
    // An Unauthorized error, and Server errors with status 400, 403 or 404, are tried once. A 500
    // and a time-out use all three attempts.
    QTest::newRow("expired session") << int(ApiError::Kind::Unauthorized) << 401 << 1;
    QTest::newRow("no right to the page") << int(ApiError::Kind::Server) << 403 << 1;
    QTest::newRow("no such record") << int(ApiError::Kind::Server) << 404 << 1;
    QTest::newRow("refused parameters") << int(ApiError::Kind::Server) << 400 << 1;
    QTest::newRow("server failure") << int(ApiError::Kind::Server) << 500 << 3;
    QTest::newRow("time-out") << int(ApiError::Kind::Timeout) << 0 << 3;
}

void TestRequestCache::refusalsAreNotRetried()
{
    QFETCH(int, kind);
    QFETCH(int, status);
    QFETCH(int, calls);
    CacheFixture fixture;
    ScriptedRead source;
    const ApiError failure(ApiError::Kind(kind), QStringLiteral("recusado"), status);
    source.failures = {failure, failure, failure};
    QCOMPARE(fixture.read(kList, source).message(), QStringLiteral("recusado"));
    QCOMPARE(source.calls, calls);
}

void TestRequestCache::aSignOutEndsTheRetries()
{
    CacheFixture fixture;
    ScriptedRead source;
    const ApiError down(ApiError::Kind::Transport, QStringLiteral("sem rede"));
    source.failures = {down, down, std::nullopt};
    // clear() runs during the first retry pause, standing in for a sign-out. The retry loop then
    // stops after one call and gives no value.
    fixture.onPause = [&fixture] { fixture.cache.clear(); };
    QVERIFY(!fixture.read(kList, source).value);
    QCOMPARE(source.calls, 1);
}

void TestRequestCache::invalidationRefetchesWhatIsOnScreen()
{
    CacheFixture fixture;
    ScriptedRead list;
    ScriptedRead detail;
    // setKey starts the fetch at once. isLoading is true while the query has no data at all.
    CacheQuery onScreen(fixture.cache);
    onScreen.setKey(kList, list.fetcher());
    QVERIFY(onScreen.isLoading());
    QTRY_COMPARE(onScreen.data(), QJsonValue(1));
    QCOMPARE(fixture.read(kDetail, detail).value, QJsonValue(1));

    // A write to the entity: the list on screen is fetched again at once, the
    // record nobody watches only on its next read.
    fixture.cache.invalidate({QStringLiteral("clientes")});
    // It is fetching rather than loading: data() still shows call 1's answer until call 2 arrives.
    QVERIFY(onScreen.isFetching());
    QCOMPARE(onScreen.data(), QJsonValue(1));
    QTRY_COMPARE(onScreen.data(), QJsonValue(2));
    QCOMPARE(detail.calls, 1);
    // The unwatched detail entry was only marked stale, so this read makes its second call.
    QCOMPARE(fixture.read(kDetail, detail).value, QJsonValue(2));

    // No key starts with "pedidos", so nothing on screen is refetched.
    fixture.cache.invalidate({QStringLiteral("pedidos")});
    QVERIFY(!onScreen.isFetching());
}

void TestRequestCache::invalidationDuringAFetchFetchesAgain()
{
    CacheFixture fixture;
    ScriptedRead source;
    CacheQuery onScreen(fixture.cache);
    onScreen.setKey(kList, source.fetcher());
    QTRY_COMPARE(onScreen.data(), QJsonValue(1));

    // A refresh is under way when a write invalidates the list: the answer
    // it brings may predate the write, so the list is fetched once more.
    onScreen.refetch();
    QVERIFY(onScreen.isFetching());
    fixture.cache.invalidate({QStringLiteral("clientes")});
    // The list takes three calls in all: the first load, the manual refresh, and the fetch forced
    // by the invalidation during it.
    QTRY_COMPARE(onScreen.data(), QJsonValue(3));
    QTRY_VERIFY(!onScreen.isFetching());
    QCOMPARE(source.calls, 3);
}

void TestRequestCache::writesUnderAHoldCauseOneRead()
{
    CacheFixture fixture;
    ScriptedRead source;
    CacheQuery onScreen(fixture.cache);
    onScreen.setKey(kList, source.fetcher());
    QTRY_COMPARE(onScreen.data(), QJsonValue(1));

    // Two writes answered apart, the first read long done before the second
    // write: still one read, after both.
    RequestCache::Hold hold = fixture.cache.holdRefetches();
    // Holds nest, so refetches wait until no hold remains. Releasing the inner hold while the
    // outer one lives starts nothing, as the check after the second invalidate shows.
    RequestCache::Hold inner = fixture.cache.holdRefetches();
    fixture.cache.invalidate({QStringLiteral("clientes")});
    QVERIFY(!onScreen.isFetching());
    inner.reset();
    fixture.cache.invalidate({QStringLiteral("clientes")});
    QVERIFY(!onScreen.isFetching());
    // Releasing the last hold runs a single refetch covering both invalidations, which makes call
    // 2.
    hold.reset();
    QVERIFY(onScreen.isFetching());
    QTRY_COMPARE(onScreen.data(), QJsonValue(2));
    QCOMPARE(source.calls, 2);

    // A hold that outlives its cache does no harm.
    auto cache = std::make_unique<RequestCache>();
    // A default-constructed cache is destroyed before its hold is released.
    RequestCache::Hold late = cache->holdRefetches();
    cache.reset();
    late.reset();
}

void TestRequestCache::unwatchedAnswersAreDroppedLater()
{
    CacheFixture fixture;
    ScriptedRead source;
    // The query is kept in a unique_ptr so that destroying it stops the watching.
    auto watched = std::make_unique<CacheQuery>(fixture.cache);
    watched->setKey(kList, source.fetcher());
    QTRY_VERIFY(watched->hasData());
    // The detail read has no watcher, so its entry becomes collectable.
    fixture.read(kDetail, source);

    // 300 s after both fetches, collection drops the unwatched detail but keeps the list that is
    // still watched.
    fixture.now += 300'000;
    fixture.cache.collectGarbage();
    QVERIFY(fixture.cache.contains(kList));
    QVERIFY(!fixture.cache.contains(kDetail));

    // After the watcher is gone, the list survives 299 s and is dropped at 300 s. The count runs
    // from when it stopped being watched, not from its fetch.
    watched.reset();
    fixture.now += 299'000;
    fixture.cache.collectGarbage();
    QVERIFY(fixture.cache.contains(kList));
    fixture.now += 1'000;
    fixture.cache.collectGarbage();
    QVERIFY(!fixture.cache.contains(kList));
}

void TestRequestCache::newParametersKeepThePreviousPage()
{
    CacheFixture fixture;
    ScriptedRead source;
    CacheQuery query(fixture.cache);
    QSignalSpy changes(&query, &CacheQuery::changed);
    query.setKey(kList, source.fetcher());
    QTRY_COMPARE(query.data(), QJsonValue(1));

    query.setKey(kPage2, source.fetcher());
    // While page 2 loads, the query keeps showing page 1's data as a placeholder, and isLoading
    // stays false so the view is not blanked.
    QVERIFY(query.isPlaceholder());
    QVERIFY(!query.isLoading());
    QCOMPARE(query.data(), QJsonValue(1));
    QTRY_COMPARE(query.data(), QJsonValue(2));
    QVERIFY(!query.isPlaceholder());

    // Back to the first page within its fresh time: no request.
    query.setKey(kList, source.fetcher());
    // The page 1 entry is still fresh, so its data is served at once without a third call.
    QCOMPARE(query.data(), QJsonValue(1));
    QCOMPARE(source.calls, 2);
    // Only a lower bound is checked, because the exact number of changed signals is not fixed by
    // this test.
    QVERIFY(changes.size() >= 3);
}

void TestRequestCache::focusRefetchesStaleReadsOnScreen()
{
    CacheFixture fixture;
    ScriptedRead source;
    CacheQuery query(fixture.cache);
    query.setKey(kList, source.fetcher());
    QTRY_VERIFY(query.hasData());

    // The entry was just fetched, so it is not stale and nothing is refetched.
    fixture.cache.refetchStaleOnScreen();
    QVERIFY(!query.isFetching());
    // At 121 s the entry is past its fresh time, so refetchStaleOnScreen fetches it again.
    fixture.now += 121'000;
    fixture.cache.refetchStaleOnScreen();
    QVERIFY(query.isFetching());
    QTRY_COMPARE(query.data(), QJsonValue(2));
    QCOMPARE(source.calls, 2);

    // A refresh that failed (the server was away) is tried again even
    // though the answer still shown is young.
    source.failures = {ApiError(ApiError::Kind::Transport, QStringLiteral("x")),
                       ApiError(ApiError::Kind::Transport, QStringLiteral("x")),
                       ApiError(ApiError::Kind::Transport, QStringLiteral("x"))};
    // Calls 3, 4 and 5 all fail, which uses up every attempt of this refresh.
    query.refetch();
    QTRY_VERIFY(!query.isFetching());
    QVERIFY(query.error());
    // The error is set, but the data from call 2 stays visible.
    QCOMPARE(query.data(), QJsonValue(2));
    fixture.cache.refetchStaleOnScreen();
    QVERIFY(query.isFetching());
    // Call 6 succeeds, and a successful answer clears the error.
    QTRY_COMPARE(query.data(), QJsonValue(6));
    QVERIFY(!query.error());

    // clear removes every entry, including the one still watched on screen.
    fixture.cache.clear();
    QVERIFY(!fixture.cache.contains(kList));
}

QTEST_GUILESS_MAIN(TestRequestCache)
#include "tst_requestcache.moc"
