#pragma once

#include "platform/OutboxStore.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QJsonValue>
#include <QObject>
#include <QSet>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class ApiError;
class HttpClient;

// Every write that makes a record or moves money goes through here, so that
// it is done exactly once whatever the network does. The user's confirmation
// makes its key (newKey(), never derived from what is sent); the write is kept
// on disk under that key before it leaves, and sent with it as
// "Idempotency-Key". It stays kept until the server answers definitively: a
// 2xx (done) or a 4xx other than 401, 408, 409 and 429 (refused). Anything
// else (no connection, a time-out, a 5xx, a conflict with a send of the same
// key still running, an expired session) leaves the outcome unknown: the
// write stays, is sent again with the same key when the server answers again
// (and with growing pauses meanwhile), and the server, which keeps the keys
// of what it did, answers a repeat with its first answer. While the server is
// away a write can be kept without being sent (keep()); one that needs the
// record of another (an order for a customer made meanwhile) goes after it.
// A write the server refuses in one of the outbox's own sends stays, refused,
// until the user corrects it (correct()) or discards it (discard()).
class Outbox final : public QObject
{
    Q_OBJECT

public:
    struct Write
    {
        QString kind;
        QString path;
        QJsonValue body;
        QString summary;
        // The write whose record this one needs, and the member of body that
        // takes that record's id (OutboxEntry::after, fill).
        QByteArray after = {};
        QString fill = {};
        // Orders get a provisional number to be known by until they are done.
        bool numbered = false;
        // What the user typed, to put back on screen if it is refused.
        QByteArray draft = {};
    };
    // The id of the record a done write made, read from its answer.
    using RecordId = std::function<std::optional<qint64>(const OutboxEntry &done, const QJsonValue &answer)>;
    // Runs callback after the pause unless context is gone.
    using Scheduler = std::function<void(std::chrono::milliseconds, QObject *context, std::function<void()>)>;
    using Clock = std::function<QDateTime()>;

    explicit Outbox(HttpClient &http, Scheduler scheduler = {}, Clock clock = {}, QObject *parent = nullptr);
    ~Outbox() override;

    // The writes of one company and user ("" or ":memory:" keeps them in
    // memory only); those waiting are sent at once. False when the file
    // could not be opened: no write can then be made.
    bool open(const QString &file);
    // Signing out: the writes stay in their file for the same user's next
    // sign-in, and answers still on their way are no longer told.
    void close();
    bool isOpen() const { return m_store != nullptr; }

    static QByteArray newKey();
    // Reads the ids of the records made, for the writes that wait on them;
    // without it the record's own "id", or its member named as fill.
    void setRecordId(RecordId recordId) { m_recordId = std::move(recordId); }

    // Keeps the write under its key, unless that key is kept already (then
    // the kept write goes as it was), and sends it. Yields the answer; a
    // refusal fails with the server's message; an unknown outcome fails with
    // an error for which leftUnknown() is true, the write staying kept.
    // The write is read before the first suspension only, so a temporary
    // given here lives long enough.
    QCoro::Task<QJsonValue> send(QByteArray key, const Write &write);
    // Keeps the write without sending it (the server is away): it goes with
    // the next flush. Yields the entry kept, with its provisional number;
    // throws when it could not be kept.
    OutboxEntry keep(const QByteArray &key, const Write &write);
    // Sends what is kept again, as it was; an unknown outcome as in send().
    QCoro::Task<QJsonValue> resend(QByteArray key);
    // The corrected write, under a key of its own, takes the refused one's
    // place (and number), and is sent as in send().
    QCoro::Task<QJsonValue> correct(QByteArray refused, QByteArray key, const Write &write);
    // Forgets a refused or waiting write and what waits on it; yields what was
    // forgotten. A write on its way cannot be discarded.
    QList<OutboxEntry> discard(const QByteArray &key);
    // The user asked to correct a refused write: the screen that makes such
    // writes takes it (now, or when it opens).
    void requestCorrection(const QByteArray &key);
    QByteArray takeCorrection() { return std::exchange(m_correction, {}); }
    // The writes that wait on this one, directly or through another.
    QList<OutboxEntry> dependents(const QByteArray &key) const;
    // Sends every kept write not on its way, in the order made, one at a time;
    // stops at the first whose outcome stays unknown.
    QCoro::Task<> flush();

    // Every write kept: waiting, refused, and those done in the last day.
    QList<OutboxEntry> entries() const;
    // The writes still to be sent.
    QList<OutboxEntry> waiting() const;
    // Those still to be sent or refused: what the user has to know about.
    int pendingCount() const;
    std::optional<OutboxEntry> find(const QByteArray &key) const;
    // Waiting or refused.
    bool isKept(const QByteArray &key) const;
    bool isSending(const QByteArray &key) const { return m_inFlight.contains(key); }
    // The id of the record a done write made.
    std::optional<qint64> recordId(const OutboxEntry &done) const;

    // A screen showing this write as waiting tells its outcome itself; the
    // outcome of any other is told by whoever listens to settled().
    void watch(const QByteArray &key) { m_watched.insert(key); }
    void unwatch(const QByteArray &key) { m_watched.remove(key); }
    bool isWatched(const QByteArray &key) const { return m_watched.contains(key); }

    // Whether the failure leaves it unknown whether the server did the write.
    static bool leftUnknown(const ApiError &failure);

Q_SIGNALS:
    void correctionRequested(const QByteArray &key);
    // The kept writes changed (one added, on its way, done or refused).
    void changed();
    // A write whose outcome had been left unknown got its definitive answer
    // in a send of the outbox's own: its answer, or the refusal's message;
    // shown tells whether a screen watched it (and so tells it itself).
    void settled(const OutboxEntry &entry, const QJsonValue &answer, bool shown);
    void refused(const OutboxEntry &entry, const QString &message, bool shown);

private:
    enum class Outcome { Done, Refused, Unknown };
    QCoro::Task<QJsonValue> deliver(std::shared_ptr<OutboxStore> store, OutboxEntry entry, bool ownSend);
    OutboxEntry entryFor(const QByteArray &key, const Write &write) const;
    // The body to send: with the id of the record it waits on; none while
    // that record is not made.
    std::optional<QJsonValue> bodyToSend(const OutboxStore &store, const OutboxEntry &entry) const;
    void scheduleRetry();

    HttpClient &m_http;
    Scheduler m_scheduler;
    Clock m_clock;
    RecordId m_recordId;
    std::shared_ptr<OutboxStore> m_store;
    // Answers from before close() belong to the user who was signed in.
    int m_generation = 0;
    QSet<QByteArray> m_inFlight;
    QSet<QByteArray> m_watched;
    QByteArray m_correction;
    bool m_flushing = false;
    bool m_retryScheduled = false;
    int m_failedRetries = 0;
};
