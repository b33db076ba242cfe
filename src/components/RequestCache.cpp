/*
 * Keeps one shared Entry per key, found by the compact JSON text of the key array, and runs every
 * server read through it. fetch() and CacheQuery::setKey create the entry. Unless its answer is
 * fresh or a fetch is already running, they call startFetch, which marks the entry running with a
 * FetchDone object and launches the runFetch coroutine. runFetch stores the answer or the last
 * failure, then signals done to waiting fetch() calls and entryChanged to CacheQuery objects.
 * invalidate marks entries stale and fetches the watched ones again, unless a hold defers them to
 * releaseHold; a timer drops unwatched, idle entries.
 */
#include "components/RequestCache.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QPointer>

#include <utility>

// Held through shared_ptr so that a running fetch and its waiters keep using the same entry even
// after clear() or garbage collection takes it out of the map.
struct RequestCache::Entry
{
    QJsonArray key;
    QJsonValue data;
    bool hasData = false;
    // Clock time of the last successful answer; isFresh measures staleTime from it.
    qint64 updatedAt = 0;
    bool stale = false;
    std::optional<ApiError> error;
    // Number of CacheQuery objects on this key: only watched entries are fetched again on
    // invalidation, and only unwatched ones are collected.
    int watchers = 0;
    // Time the last watcher left, or the creation time; gcTime counts from it.
    qint64 unwatchedSince = 0;
    Fetcher fetcher; // the last one given, to fetch again on invalidation
    // Invalidated while a fetch ran: that answer may predate the write.
    bool invalidatedWhileRunning = false;
    // Set while a fetch runs; everybody asking meanwhile waits for its signal.
    std::shared_ptr<QObject> running;
};

namespace {

// Emitted once by a running fetch when it ends.
class FetchDone final : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    void done();

    friend class ::RequestCache;
};

} // namespace

RequestCache::RequestCache(RequestCacheSettings settings, Clock clock, Sleep sleep, QObject *parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_clock(clock ? std::move(clock) : Clock([] {
        // Started on its first call and shared by every cache using the default clock, so values
        // are milliseconds since then and only their differences matter.
        static QElapsedTimer started = [] {
            QElapsedTimer timer;
            timer.start();
            return timer;
        }();
        return started.elapsed();
    }))
    , m_sleep(sleep ? std::move(sleep) : Sleep([](std::chrono::milliseconds pause) { return QCoro::sleepFor(pause); }))
{
    // A fifth of gcTime, at least one second: the default 300000 ms gives a 60000 ms tick, so an
    // unwatched entry goes between 300 and 360 seconds after its last watcher left.
    m_collector.setInterval(std::max<std::chrono::milliseconds>(m_settings.gcTime / 5, std::chrono::milliseconds(1000)));
    connect(&m_collector, &QTimer::timeout, this, &RequestCache::collectGarbage);
    m_collector.start();
}

RequestCache::~RequestCache() = default;

QString RequestCache::keyText(const QJsonArray &key)
{
    // Two keys share an entry only when they serialise to the same compact JSON text.
    return QString::fromUtf8(QJsonDocument(key).toJson(QJsonDocument::Compact));
}

// Compares element by element: ["clientes"] matches ["clientes", "list", {...}] but not
// ["client"], and an empty prefix matches every key.
bool RequestCache::hasPrefix(const QJsonArray &key, const QJsonArray &prefix)
{
    if (prefix.size() > key.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        if (key.at(i) != prefix.at(i))
            return false;
    }
    return true;
}

RequestCache::Entry &RequestCache::entry(const QJsonArray &key)
{
    // operator[] inserts a null slot for an unknown key, which is filled here; unwatchedSince
    // starts now so an entry nobody watches is still collected.
    std::shared_ptr<Entry> &slot = m_entries[keyText(key)];
    if (!slot) {
        slot = std::make_shared<Entry>();
        slot->key = key;
        slot->unwatchedSince = m_clock();
    }
    return *slot;
}

const RequestCache::Entry *RequestCache::find(const QString &key) const
{
    const auto it = m_entries.constFind(key);
    return it == m_entries.cend() ? nullptr : it->get();
}

bool RequestCache::contains(const QJsonArray &key) const
{
    return find(keyText(key)) != nullptr;
}

bool RequestCache::isFresh(const Entry &entry) const
{
    // With staleTime 120000 and updatedAt 1000, the answer is fresh until 120999; at 121000 the
    // difference is 120000, which is not below the limit.
    return entry.hasData && !entry.stale && m_clock() - entry.updatedAt < m_settings.staleTime.count();
}

QCoro::Task<QJsonValue> RequestCache::fetch(const QJsonArray &key, Fetcher fetcher)
{
    const QString text = keyText(key);
    {
        Entry &cached = entry(key);
        // Remembered so that invalidate and refetchStaleOnScreen can fetch again without the
        // caller.
        cached.fetcher = fetcher;
        // co_return may move from an lvalue: hand out a copy, keep the cached one.
        if (isFresh(cached))
            co_return QJsonValue(cached.data);
        // A fetch already under way is joined rather than doubled.
        if (!cached.running)
            startFetch(text, std::move(fetcher));
    }
    // The entry may be replaced or dropped meanwhile; keep what we wait on.
    const std::shared_ptr<Entry> waited = m_entries.value(text);
    // When the fetcher finished without suspending, running was already reset inside startFetch
    // and the result is read at once.
    if (waited && waited->running) {
        // This copy keeps the FetchDone object alive while it is awaited, whatever runFetch does
        // with its own.
        const std::shared_ptr<QObject> running = waited->running;
        co_await qCoro(static_cast<FetchDone *>(running.get()), &FetchDone::done);
    }
    // An entry that kept an older answer but carries the last attempt's error still fails here; a
    // missing entry or one without data fails with the generic message.
    if (!waited || !waited->hasData || waited->error)
        throw waited && waited->error ? *waited->error : ApiError::server(QStringLiteral("Resposta da API inválida."));
    co_return QJsonValue(waited->data);
}

bool RequestCache::isPassing(const ApiError &error)
{
    // Asking again helps when the server was out of reach or failed in
    // itself; a refusal (no session, no right, no such record) stays one.
    switch (error.kind()) {
    case ApiError::Kind::Unauthorized:
        return false;
    case ApiError::Kind::Server:
        // Status 0 (no answer) or 500 and above is retried: 503 is, 404 is not.
        return error.status() == 0 || error.status() >= 500;
    default:
        return true;
    }
}

void RequestCache::startFetch(const QString &key, Fetcher fetcher)
{
    // The entry must exist under this key; every caller creates it or reads it from the map first.
    Entry &target = *m_entries.value(key);
    target.running = std::make_shared<FetchDone>();
    // Emitted before the fetch begins so watching queries already see it running.
    Q_EMIT entryChanged(key);
    // The returned task is not awaited: it runs until its first suspension and continues from the
    // event loop.
    runFetch(key, std::move(fetcher));
}

QCoro::Task<> RequestCache::runFetch(QString key, Fetcher fetcher)
{
    // The cache may be gone when a fetch or a pause before a retry ends (the
    // program closing, a test's fixture): what is needed then is copied now,
    // and the cache is touched after a wait only while it is still there.
    const QPointer<RequestCache> self(this);
    const std::shared_ptr<Entry> target = m_entries.value(key);
    const std::shared_ptr<QObject> running = target->running;
    const Sleep sleep = m_sleep;
    const Clock clock = m_clock;
    const QList<std::chrono::milliseconds> retryDelays = m_settings.retryDelays;
    std::optional<ApiError> failure;
    // One attempt more than there are pauses: the default two pauses give three attempts, 1000 ms
    // after the first failure and 2000 ms after the second.
    const qsizetype attempts = retryDelays.size() + 1;
    for (qsizetype attempt = 0; attempt < attempts; ++attempt) {
        bool retry = false;
        try {
            const QJsonValue answer = co_await fetcher();
            target->data = answer;
            target->hasData = true;
            target->updatedAt = clock();
            target->stale = false;
            // A success after a failed attempt leaves no error behind; retry stays false, so the
            // loop ends.
            failure.reset();
        } catch (const ApiError &error) {
            failure = error;
            // The last attempt never retries, so its failure is the one kept.
            retry = isPassing(error) && attempt + 1 < attempts;
        }
        if (!retry || !self)
            break;
        co_await sleep(retryDelays.at(attempt));
        // Cleared meanwhile (a sign-out): nobody wants the answer any more.
        if (!self || m_entries.value(key) != target)
            break;
    }
    // A failure leaves any earlier answer in place, so an entry can have both data and an error.
    target->error = failure;
    target->running.reset();
    const bool fetchAgain = target->invalidatedWhileRunning;
    target->invalidatedWhileRunning = false;
    // The answer may predate the write that invalidated it, so it is kept but marked stale.
    if (fetchAgain)
        target->stale = true;
    // Emitted even when the cache is gone, so waiting fetch() calls resume; they hold the entry
    // through their own shared_ptr.
    Q_EMIT static_cast<FetchDone *>(running.get())->done();
    // Only an entry still in the cache has anybody to tell.
    if (!self || m_entries.value(key) != target)
        co_return;
    Q_EMIT entryChanged(key);
    if (fetchAgain)
        refetchWhenFree(key);
}

void RequestCache::invalidate(const QJsonArray &prefix)
{
    // Keys are collected first and fetched after the loop, because starting a fetch emits
    // entryChanged, whose slots run before the hash walk would go on.
    QStringList refetch;
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        Entry &cached = **it;
        if (!hasPrefix(cached.key, prefix))
            continue;
        // Stale is set on every match, watched or not, so an unwatched entry is fetched when next
        // asked for.
        cached.stale = true;
        if (cached.running)
            cached.invalidatedWhileRunning = true;
        else
            refetch.append(it.key());
    }
    for (const QString &key : std::as_const(refetch))
        refetchWhenFree(key);
}

void RequestCache::refetchWhenFree(const QString &key)
{
    const std::shared_ptr<Entry> cached = m_entries.value(key);
    // A running entry was already flagged by invalidate and is fetched again by runFetch when it
    // ends.
    if (!cached || cached->watchers == 0 || !cached->fetcher || cached->running)
        return;
    if (m_holds > 0) {
        if (!m_heldRefetches.contains(key))
            m_heldRefetches.append(key);
        return;
    }
    startFetch(key, cached->fetcher);
}

RequestCache::Hold RequestCache::holdRefetches()
{
    // Holds nest: each call adds one and each dropped Hold removes one.
    ++m_holds;
    QPointer<RequestCache> self(this);
    // A shared_ptr to null with a deleter: the deleter runs when the last copy of this Hold goes,
    // and the QPointer skips it if the cache is already gone.
    return Hold(nullptr, [self](void *) {
        if (self)
            self->releaseHold();
    });
}

void RequestCache::releaseHold()
{
    // Only the release of the last hold fetches anything.
    if (--m_holds > 0)
        return;
    // Taken out before the loop, so the list starts empty for the next hold.
    const QStringList held = std::exchange(m_heldRefetches, {});
    for (const QString &key : held) {
        // Fetched meanwhile after the writes: that answer is already current.
        const std::shared_ptr<Entry> cached = m_entries.value(key);
        // Only entries still stale: an entry fetched after the writes is already current.
        if (cached && cached->stale)
            refetchWhenFree(key);
    }
}

void RequestCache::refetchStaleOnScreen()
{
    QStringList refetch;
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        const Entry &cached = **it;
        // A read that failed is tried again too: its answer is the one missing.
        if (cached.watchers > 0 && !cached.running && cached.fetcher && (!isFresh(cached) || cached.error))
            refetch.append(it.key());
    }
    for (const QString &key : std::as_const(refetch))
        startFetch(key, m_entries.value(key)->fetcher);
}

void RequestCache::collectGarbage()
{
    const qint64 now = m_clock();
    m_entries.removeIf([&](const auto &item) {
        const Entry &cached = *item.value();
        // Running entries are kept whatever their age, as is anything watched.
        return cached.watchers == 0 && !cached.running && now - cached.unwatchedSince >= m_settings.gcTime.count();
    });
}

void RequestCache::clear()
{
    // Running fetches keep their entries through shared_ptr; runFetch then sees another or no
    // entry under the key, stops retrying and emits no entryChanged.
    m_entries.clear();
}

void RequestCache::watch(const QString &key)
{
    // Watching a key with no entry does nothing.
    if (const std::shared_ptr<Entry> cached = m_entries.value(key))
        ++cached->watchers;
}

void RequestCache::unwatch(const QString &key)
{
    const std::shared_ptr<Entry> cached = m_entries.value(key);
    // More unwatch calls than watch calls leave the count at zero.
    if (!cached || cached->watchers == 0)
        return;
    if (--cached->watchers == 0)
        cached->unwatchedSince = m_clock();
}

CacheQuery::CacheQuery(RequestCache &cache, QObject *parent)
    : QObject(parent)
    , m_cache(cache)
{
    // Every query hears every key's change; update ignores the others.
    connect(&cache, &RequestCache::entryChanged, this, &CacheQuery::update);
}

CacheQuery::~CacheQuery()
{
    // Releases this query's watch so garbage collection can count from now.
    if (!m_key.isEmpty())
        m_cache.unwatch(m_key);
}

void CacheQuery::setKey(const QJsonArray &key, RequestCache::Fetcher fetcher)
{
    const QString text = RequestCache::keyText(key);
    // The same key text changes nothing, not even the fetcher.
    if (text == m_key)
        return;
    if (!m_key.isEmpty())
        m_cache.unwatch(m_key);
    m_key = text;
    m_fetcher = std::move(fetcher);
    // The entry is created before watching, since watch ignores keys without an entry.
    RequestCache::Entry &cached = m_cache.entry(key);
    cached.fetcher = m_fetcher;
    m_cache.watch(text);
    m_placeholder = m_hasData; // the previous answer stays until the new one
    m_error.reset();
    // A fresh answer or a running fetch needs no new fetch.
    if (!m_cache.isFresh(cached) && !cached.running)
        m_cache.startFetch(text, m_fetcher);
    // Called even when nothing was fetched, so a fresh cached answer shows at once.
    update(text);
}

void CacheQuery::clearKey()
{
    if (!m_key.isEmpty())
        m_cache.unwatch(m_key);
    m_key.clear();
    // The data already shown stays; only the watch and the fetcher go.
    m_fetcher = {};
}

void CacheQuery::refetch()
{
    // Ignores freshness; does nothing without an entry, such as before setKey or after clear().
    const std::shared_ptr<RequestCache::Entry> cached = m_cache.m_entries.value(m_key);
    if (cached && !cached->running)
        m_cache.startFetch(m_key, m_fetcher);
}

bool CacheQuery::isFetching() const
{
    const RequestCache::Entry *cached = m_cache.find(m_key);
    return cached && cached->running;
}

void CacheQuery::update(const QString &key)
{
    if (key != m_key)
        return;
    const RequestCache::Entry *cached = m_cache.find(m_key);
    if (!cached)
        return;
    // A finished answer always shows and ends the placeholder; during a fetch, the entry's older
    // data shows only when it belongs to this key, otherwise the previous key's answer stays.
    if (cached->hasData && !cached->running) {
        m_data = cached->data;
        m_hasData = true;
        m_placeholder = false;
    } else if (cached->hasData && !m_placeholder) {
        m_data = cached->data;
        m_hasData = true;
    }
    // An error is hidden while a new attempt is running.
    m_error = cached->running ? std::nullopt : cached->error;
    Q_EMIT changed();
}

#include "RequestCache.moc"
