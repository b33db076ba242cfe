/*
 * Keeps POST writes in a persistent OutboxStore under an idempotency key and sends them through
 * HttpClient, so a write whose fate is unknown can be sent again without being applied twice.
 * send() and correct() deliver a write the caller awaits. flush() walks the waiting entries in
 * store order and retries on a growing pause while the server is unreachable. A write may wait on
 * another (after) and gets that write's record id filled into its body before it leaves.
 * m_inFlight stops two deliveries of one key at once, and m_generation, raised by close(), keeps
 * deliveries begun under an earlier store from emitting signals or scheduling retries.
 */
#include "api/Outbox.h"

#include "api/ApiError.h"
#include "api/FirstRecord.h"
#include "api/HttpClient.h"
#include "api/JsonText.h"
#include "api/ServerReach.h"

#include <QJsonObject>
#include <QPointer>
#include <QTimer>
#include <QUuid>

#include <algorithm>

namespace {

// Raised when there is no store or it refuses the write, before anything is sent.
ApiError notKept()
{
    return ApiError::server(
        QStringLiteral("Não foi possível guardar o envio neste computador. Nada foi enviado ao servidor."));
}

// The writes that wait on key, directly or through another. Made after what
// they wait on: one pass in order finds them all.
QList<OutboxEntry> dependentsIn(const QList<OutboxEntry> &all, const QByteArray &key)
{
    QList<OutboxEntry> found;
    QSet<QByteArray> reached{key};
    for (const OutboxEntry &entry : all) {
        // reached grows as dependents are found, so a chain is caught in one pass; done entries
        // neither count nor pass the chain on. Example: key A with entries B (after A) and C
        // (after B) gives [B, C].
        if (!entry.after.isEmpty() && reached.contains(entry.after) && entry.state != OutboxEntry::State::Done) {
            reached.insert(entry.key);
            found.append(entry);
        }
    }
    return found;
}

} // namespace

Outbox::Outbox(HttpClient &http, Scheduler scheduler, Clock clock, QObject *parent)
    : QObject(parent)
    , m_http(http)
    , m_scheduler(scheduler ? std::move(scheduler)
                            : Scheduler([](std::chrono::milliseconds pause, QObject *context,
                                           std::function<void()> callback) {
                                  // The default scheduler uses a single-shot QTimer with the
                                  // outbox as context, so a pending retry is dropped if the outbox
                                  // is destroyed; the default clock is UTC now.
                                  QTimer::singleShot(pause, context, std::move(callback));
                              }))
    , m_clock(clock ? std::move(clock) : Clock(&QDateTime::currentDateTimeUtc))
{
}

Outbox::~Outbox() = default;

bool Outbox::open(const QString &file)
{
    // Closing first raises the generation, so deliveries still running against the old store stay
    // silent.
    close();
    auto store = std::make_shared<OutboxStore>(file.isEmpty() ? QStringLiteral(":memory:") : file);
    // A failed open leaves the outbox with no store, because close() has already run.
    if (!store->isOpen())
        return false;
    m_store = std::move(store);
    m_failedRetries = 0;
    // Done entries older than a day are forgotten; younger ones stay so resend() can still answer
    // from them.
    m_store->forgetDone(m_clock().addDays(-1));
    Q_EMIT changed();
    // flush() is not awaited; writes waiting from before start going at once.
    if (!waiting().isEmpty())
        flush();
    return true;
}

void Outbox::close()
{
    if (!m_store)
        return;
    // Deliveries holding their own shared_ptr still finish against the old store.
    m_store.reset();
    m_watched.clear();
    ++m_generation;
    Q_EMIT changed();
}

QByteArray Outbox::newKey()
{
    // A random UUID text, used both as the store key and as the Idempotency-Key header.
    return QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
}

OutboxEntry Outbox::entryFor(const QByteArray &key, const Write &write) const
{
    OutboxEntry entry;
    entry.key = key;
    entry.kind = write.kind;
    entry.method = "POST";
    entry.path = write.path;
    // Every kept write is a POST; its body is stored as JSON text, keys in FieldOrder order, and
    // parsed again before each send.
    entry.body = JsonText::serialize(write.body);
    entry.summary = write.summary;
    entry.createdAt = m_clock().toUTC();
    entry.after = write.after;
    entry.fill = write.fill;
    entry.draft = write.draft;
    return entry;
}

OutboxEntry Outbox::keep(const QByteArray &key, const Write &write)
{
    if (!m_store)
        throw notKept();
    // An existing key returns what is stored, so keeping a write twice neither duplicates it nor
    // replaces its body.
    if (std::optional<OutboxEntry> kept = m_store->find(key))
        return *kept;
    OutboxEntry entry = entryFor(key, write);
    if (!m_store->add(entry, write.numbered))
        throw notKept();
    Q_EMIT changed();
    return entry;
}

QCoro::Task<QJsonValue> Outbox::send(QByteArray key, const Write &write)
{
    if (!m_store)
        throw notKept();
    // The local copy keeps the store alive through the awaits even if close() runs meanwhile.
    const std::shared_ptr<OutboxStore> store = m_store;
    if (std::optional<OutboxEntry> kept = store->find(key)) {
        // A key sent again after its write was done goes as a new request:
        // the server answers it (its first answer, or a refusal).
        if (kept->state != OutboxEntry::State::Done)
            co_return co_await deliver(store, *kept, true);
        // The done entry is dropped so keep() stores this write fresh instead of returning the old
        // one.
        store->remove(key);
    }
    const OutboxEntry entry = keep(key, write);
    co_return co_await deliver(store, entry, true);
}

QCoro::Task<QJsonValue> Outbox::resend(QByteArray key)
{
    if (!m_store)
        throw notKept();
    const std::shared_ptr<OutboxStore> store = m_store;
    std::optional<OutboxEntry> kept = store->find(key);
    if (!kept)
        throw ApiError::server(QStringLiteral("Este envio não está mais guardado neste computador."));
    // A done write is not sent again: its stored answer is returned, or undefined if that text no
    // longer parses.
    if (kept->state == OutboxEntry::State::Done)
        co_return JsonText::parse(kept->answer).value_or(QJsonValue());
    co_return co_await deliver(store, *kept, true);
}

QCoro::Task<QJsonValue> Outbox::correct(QByteArray refused, QByteArray key, const Write &write)
{
    if (!m_store)
        throw notKept();
    const std::shared_ptr<OutboxStore> store = m_store;
    OutboxEntry entry = entryFor(key, write);
    // The refused entry is replaced by the new one; if that fails, the failure is reported before
    // anything is sent.
    if (!store->replace(refused, entry))
        throw notKept();
    Q_EMIT changed();
    // self tells whether the outbox still exists after the await.
    QPointer<Outbox> self(this);
    const QJsonValue answer = co_await deliver(store, entry, true);
    // What waited on the refused write goes now.
    if (self)
        flush();
    co_return answer;
}

void Outbox::requestCorrection(const QByteArray &key)
{
    // Only records the key and announces it; the correction itself is left to whoever listens.
    m_correction = key;
    Q_EMIT correctionRequested(key);
}

QList<OutboxEntry> Outbox::dependents(const QByteArray &key) const
{
    return m_store ? dependentsIn(m_store->entries(), key) : QList<OutboxEntry>();
}


QList<OutboxEntry> Outbox::discard(const QByteArray &key)
{
    QList<OutboxEntry> gone;
    // Nothing is discarded while the key is in flight; the empty list tells the caller so.
    if (!m_store || m_inFlight.contains(key))
        return gone;
    const std::optional<OutboxEntry> entry = m_store->find(key);
    // Unknown and done keys also give an empty list, and done writes stay stored.
    if (!entry || entry->state == OutboxEntry::State::Done)
        return gone;
    gone.append(*entry);
    gone.append(dependents(key));
    // Dependents that are in flight are listed as gone but stay in the store while their delivery
    // goes on.
    for (const OutboxEntry &each : gone) {
        if (!m_inFlight.contains(each.key))
            m_store->remove(each.key);
    }
    Q_EMIT changed();
    return gone;
}

std::optional<qint64> Outbox::recordId(const OutboxEntry &done) const
{
    if (done.state != OutboxEntry::State::Done)
        return std::nullopt;
    const QJsonValue answer = JsonText::parse(done.answer).value_or(QJsonValue());
    // A custom reader, when set, decides alone, even when it returns nothing.
    if (m_recordId)
        return m_recordId(done, answer);
    try {
        // Default: the id of the answer's first record; a missing record or a non-numeric id gives
        // nothing. Example: {"data":[{"id":42}]} gives 42.
        const QJsonValue id = firstRecord(answer).toObject().value(QStringLiteral("id"));
        if (id.isDouble())
            return id.toInteger();
    } catch (const ApiError &) {
    }
    return std::nullopt;
}

std::optional<QJsonValue> Outbox::bodyToSend(const OutboxStore &store, const OutboxEntry &entry) const
{
    const QJsonValue body = JsonText::parse(entry.body).value_or(QJsonValue());
    if (entry.after.isEmpty())
        return body;
    const std::optional<OutboxEntry> before = store.find(entry.after);
    const std::optional<qint64> id = before ? recordId(*before) : std::nullopt;
    // Nothing comes back while the write this one waits on is missing, not done, or gave no id;
    // flush() skips such entries and deliver() refuses them.
    if (!id)
        return std::nullopt;
    QJsonObject filled = body.toObject();
    // The id goes under the key named by fill and replaces any value already there; a non-object
    // body becomes an object holding only that key.
    filled.insert(entry.fill, *id);
    return QJsonValue(filled);
}

QCoro::Task<QJsonValue> Outbox::deliver(std::shared_ptr<OutboxStore> store, OutboxEntry entry, bool ownSend)
{
    // Two sends of one key at once would only meet at the server as a conflict.
    if (m_inFlight.contains(entry.key))
        throw ApiError(ApiError::Kind::Timeout,
                       QStringLiteral("Este envio já está a caminho do servidor. Aguarde a resposta."));
    const std::optional<QJsonValue> body = bodyToSend(*store, entry);
    if (!body)
        throw ApiError(ApiError::Kind::Transport,
                       QStringLiteral("Este envio vai ao servidor depois daquele de que depende."));
    // From here every path removes the key again, unless the outbox itself is gone.
    m_inFlight.insert(entry.key);
    Q_EMIT changed();
    const int generation = m_generation;
    QPointer<Outbox> self(this);
    try {
        // The entry key is the Idempotency-Key, the same on every delivery of this write.
        const QJsonValue answer = co_await m_http.request(entry.path, entry.method, *body, entry.key);
        // The answer is definitive: the write is done, whoever is signed in now.
        store->markDone(entry.key, JsonText::serialize(answer), m_clock());
        // The outbox was destroyed while waiting: the store keeps the result, but no member is
        // touched.
        if (!self)
            co_return answer;
        m_inFlight.remove(entry.key);
        // A delivery begun before close() or a reopen resets no counter and emits nothing.
        if (generation == m_generation) {
            m_failedRetries = 0;
            Q_EMIT changed();
            // A write sent directly gets its answer from the await; only flush()'s deliveries
            // announce it through settled().
            if (!ownSend)
                Q_EMIT settled(entry, answer, isWatched(entry.key));
        }
        co_return answer;
    } catch (const ApiError &error) {
        // An unknown outcome leaves the stored entry as it was, for a later round.
        const bool unknown = leftUnknown(error);
        if (!unknown) {
            // Refused on screen, the user corrects it there; otherwise it
            // stays for the user to correct or discard, as does one that
            // others wait on.
            if (ownSend && dependentsIn(store->entries(), entry.key).isEmpty())
                store->remove(entry.key);
            else
                store->markRefused(entry.key, error.message(), m_clock());
        }
        if (self) {
            m_inFlight.remove(entry.key);
            if (generation == m_generation) {
                Q_EMIT changed();
                // Only an unknown outcome schedules a retry; a refusal waits for the user.
                if (unknown) {
                    scheduleRetry();
                } else if (!ownSend) {
                    Q_EMIT refused(entry, error.message(), isWatched(entry.key));
                }
            }
        }
        // Rethrown so send(), resend(), correct() and flush() all see the same error.
        throw;
    }
}

QCoro::Task<> Outbox::flush()
{
    // One flush at a time; a call made during a flush returns at once.
    if (m_flushing || !m_store)
        co_return;
    m_flushing = true;
    const std::shared_ptr<OutboxStore> store = m_store;
    const int generation = m_generation;
    QPointer<Outbox> self(this);
    // The list is scanned from its start after each delivery, so a write waiting on the one just
    // done is found in the same round; tried keeps an entry that is still Waiting from being
    // picked twice.
    QSet<QByteArray> tried;
    for (;;) {
        std::optional<OutboxEntry> next;
        for (const OutboxEntry &entry : store->entries()) {
            if (entry.state == OutboxEntry::State::Waiting && !m_inFlight.contains(entry.key) &&
                !tried.contains(entry.key) && bodyToSend(*store, entry)) {
                next = entry;
                break;
            }
        }
        if (!next)
            break;
        tried.insert(next->key);
        bool stop = false;
        try {
            co_await deliver(store, *next, false);
        } catch (const ApiError &error) {
            // The server is away or busy: the rest waits for the next round.
            stop = leftUnknown(error);
        } catch (const std::exception &) {
            // Any other exception also ends the round.
            stop = true;
        }
        // Destroyed while awaiting: no member is touched.
        if (!self)
            co_return;
        // A generation change ends the round so the old store is not walked further.
        if (stop || generation != m_generation)
            break;
    }
    m_flushing = false;
    // Old done entries are pruned only while the store this round started on is still current.
    if (generation == m_generation)
        store->forgetDone(m_clock().addDays(-1));
}

QList<OutboxEntry> Outbox::entries() const
{
    return m_store ? m_store->entries() : QList<OutboxEntry>();
}

QList<OutboxEntry> Outbox::waiting() const
{
    QList<OutboxEntry> found = entries();
    found.removeIf([](const OutboxEntry &entry) { return entry.state != OutboxEntry::State::Waiting; });
    return found;
}

int Outbox::pendingCount() const
{
    const QList<OutboxEntry> all = entries();
    // Every entry that is not Done counts, refused ones included.
    return int(std::count_if(all.cbegin(), all.cend(), [](const OutboxEntry &entry) {
        return entry.state != OutboxEntry::State::Done;
    }));
}

std::optional<OutboxEntry> Outbox::find(const QByteArray &key) const
{
    return m_store ? m_store->find(key) : std::nullopt;
}

bool Outbox::isKept(const QByteArray &key) const
{
    const std::optional<OutboxEntry> entry = find(key);
    // A done write no longer counts as kept, though its answer stays stored for a day.
    return entry && entry->state != OutboxEntry::State::Done;
}

void Outbox::scheduleRetry()
{
    // At most one retry waits at a time; failures before it fires add no further pause.
    if (m_retryScheduled || !m_store)
        return;
    m_retryScheduled = true;
    // Each scheduled retry lengthens the next pause by raising m_failedRetries; a delivered write
    // resets it to 0.
    m_scheduler(ServerReach::pauseAfter(m_failedRetries++), this, [this] {
        m_retryScheduled = false;
        flush();
    });
}

bool Outbox::leftUnknown(const ApiError &failure)
{
    switch (failure.kind()) {
    case ApiError::Kind::Transport:
    case ApiError::Kind::Timeout:
    // Kept until the session is renewed or the same user signs in again.
    case ApiError::Kind::Unauthorized:
    // Nothing was sent: sending it again later is safe, and losing it is not.
    case ApiError::Kind::Certificate:
        return true;
    case ApiError::Kind::Server:
        break;
    }
    // A Server error is a refusal only for a 4xx status other than 401, 408, 409, 425 and 429;
    // those, any 5xx and status 0 may succeed later. Example: 422 is refused and handed to the
    // user, while 503 or 429 keeps the write for a retry.
    const int status = failure.status();
    const bool refused = status >= 400 && status < 500 && status != 401 && status != 408 && status != 409 &&
                         status != 425 && status != 429;
    return !refused;
}
