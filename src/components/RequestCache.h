#pragma once

#include "api/ApiError.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonArray>
#include <QJsonValue>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class CacheQuery;

struct RequestCacheSettings
{
    std::chrono::milliseconds staleTime{120'000};
    std::chrono::milliseconds gcTime{300'000};
    QList<std::chrono::milliseconds> retryDelays{std::chrono::milliseconds(1000), std::chrono::milliseconds(2000)};
};

// The one cache of server reads for the whole interface. Answers are kept
// under keys such as ["clientes", "list", {parameters}]: a read of a fresh key
// (younger than the stale time) is answered from memory, one fetch per key
// is shared by everybody asking meanwhile, a failed read is tried again after
// growing pauses, and answers nobody watches are dropped after a while.
// Writes never go through it; after a write, services invalidate a key prefix
// so that what screens show is fetched again.
class RequestCache final : public QObject
{
    Q_OBJECT

public:
    using Fetcher = std::function<QCoro::Task<QJsonValue>()>;
    using Clock = std::function<qint64()>; // milliseconds, monotonic
    using Sleep = std::function<QCoro::Task<>(std::chrono::milliseconds)>;

    explicit RequestCache(RequestCacheSettings settings = {}, Clock clock = {}, Sleep sleep = {},
                          QObject *parent = nullptr);
    ~RequestCache() override;

    // The answer for the key: cached while fresh, else fetched (joining a
    // fetch already under way). Fails with the last attempt's error.
    QCoro::Task<QJsonValue> fetch(const QJsonArray &key, Fetcher fetcher);

    // Marks every answer under the prefix stale; those on screen are fetched again.
    void invalidate(const QJsonArray &prefix);
    // While a hold is kept, invalidations mark answers stale and fetch nothing;
    // when the last hold goes, what they left stale on screen is fetched once.
    // Writes that belong together (one save of several changes) so cause one
    // read instead of one per write.
    using Hold = std::shared_ptr<void>;
    Hold holdRefetches();
    // The window regained focus or the server answers again: what screens
    // show and is no longer fresh, or failed to load, is fetched again.
    void refetchStaleOnScreen();
    // Drops answers that nobody has watched for the collection time.
    void collectGarbage();
    // Forgets everything (sign-out).
    void clear();

    bool contains(const QJsonArray &key) const;
    const RequestCacheSettings &settings() const { return m_settings; }

Q_SIGNALS:
    // An entry got a new answer, a failure, or started or ended a fetch.
    void entryChanged(const QString &key);

private:
    friend class CacheQuery;
    struct Entry;

    static QString keyText(const QJsonArray &key);
    // A failure that asking again may mend.
    static bool isPassing(const ApiError &error);
    static bool hasPrefix(const QJsonArray &key, const QJsonArray &prefix);
    Entry &entry(const QJsonArray &key);
    const Entry *find(const QString &key) const;
    bool isFresh(const Entry &entry) const;
    void startFetch(const QString &key, Fetcher fetcher);
    QCoro::Task<> runFetch(QString key, Fetcher fetcher);
    void watch(const QString &key);
    void unwatch(const QString &key);
    // Fetches what is stale and on screen now, or after the last hold.
    void refetchWhenFree(const QString &key);
    void releaseHold();

    RequestCacheSettings m_settings;
    Clock m_clock;
    Sleep m_sleep;
    QHash<QString, std::shared_ptr<Entry>> m_entries;
    QTimer m_collector;
    int m_holds = 0;
    QStringList m_heldRefetches;
};

// A screen's view of one key: its answer (the previous key's answer stays
// while a new key loads), whether it is loading, and the last failure. Kept
// up to date as the cache changes and fetched again when invalidated.
class CacheQuery final : public QObject
{
    Q_OBJECT

public:
    CacheQuery(RequestCache &cache, QObject *parent = nullptr);
    ~CacheQuery() override;

    // Watches a key; keeps showing the current answer until the new one comes.
    void setKey(const QJsonArray &key, RequestCache::Fetcher fetcher);
    // Stops watching: nothing is fetched for this query until the next setKey.
    void clearKey();
    void refetch();

    const QJsonValue &data() const { return m_data; }
    bool hasData() const { return m_hasData; }
    // True while the shown answer belongs to a previous key.
    bool isPlaceholder() const { return m_placeholder; }
    bool isLoading() const { return isFetching() && !m_hasData; }
    bool isFetching() const;
    const std::optional<ApiError> &error() const { return m_error; }

Q_SIGNALS:
    void changed();

private:
    void update(const QString &key);

    RequestCache &m_cache;
    QString m_key;
    RequestCache::Fetcher m_fetcher;
    QJsonValue m_data;
    bool m_hasData = false;
    bool m_placeholder = false;
    std::optional<ApiError> m_error;
};
