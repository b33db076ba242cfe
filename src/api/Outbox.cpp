#include "api/Outbox.h"

#include "api/ApiError.h"
#include "api/HttpClient.h"
#include "api/JsonText.h"
#include "api/ServerReach.h"

#include <QPointer>
#include <QTimer>
#include <QUuid>

namespace {

ApiError notKept()
{
    return ApiError::server(
        QStringLiteral("Não foi possível guardar o envio neste computador. Nada foi enviado ao servidor."));
}

} // namespace

Outbox::Outbox(HttpClient &http, Scheduler scheduler, Clock clock, QObject *parent)
    : QObject(parent)
    , m_http(http)
    , m_scheduler(scheduler ? std::move(scheduler)
                            : Scheduler([](std::chrono::milliseconds pause, QObject *context,
                                           std::function<void()> callback) {
                                  QTimer::singleShot(pause, context, std::move(callback));
                              }))
    , m_clock(clock ? std::move(clock) : Clock(&QDateTime::currentDateTimeUtc))
{
}

Outbox::~Outbox() = default;

bool Outbox::open(const QString &file)
{
    close();
    auto store = std::make_shared<OutboxStore>(file.isEmpty() ? QStringLiteral(":memory:") : file);
    if (!store->isOpen())
        return false;
    m_store = std::move(store);
    m_failedRetries = 0;
    Q_EMIT changed();
    if (!m_store->entries().isEmpty())
        flush();
    return true;
}

void Outbox::close()
{
    if (!m_store)
        return;
    m_store.reset();
    m_watched.clear();
    ++m_generation;
    Q_EMIT changed();
}

QByteArray Outbox::newKey()
{
    return QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
}

QCoro::Task<QJsonValue> Outbox::send(QByteArray key, const Write &write)
{
    if (!m_store)
        throw notKept();
    const std::shared_ptr<OutboxStore> store = m_store;
    if (std::optional<OutboxEntry> kept = store->find(key))
        co_return co_await deliver(store, *kept, true);
    OutboxEntry entry;
    entry.key = key;
    entry.kind = write.kind;
    entry.method = "POST";
    entry.path = write.path;
    entry.body = JsonText::serialize(write.body);
    entry.summary = write.summary;
    entry.createdAt = m_clock().toUTC();
    if (!store->add(entry))
        throw notKept();
    Q_EMIT changed();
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
    co_return co_await deliver(store, *kept, true);
}

QCoro::Task<QJsonValue> Outbox::deliver(std::shared_ptr<OutboxStore> store, OutboxEntry entry, bool ownSend)
{
    // Two sends of one key at once would only meet at the server as a conflict.
    if (m_inFlight.contains(entry.key))
        throw ApiError(ApiError::Kind::Timeout,
                       QStringLiteral("Este envio já está a caminho do servidor. Aguarde a resposta."));
    m_inFlight.insert(entry.key);
    const int generation = m_generation;
    QPointer<Outbox> self(this);
    try {
        const QJsonValue body = JsonText::parse(entry.body).value_or(QJsonValue());
        const QJsonValue answer = co_await m_http.request(entry.path, entry.method, body, entry.key);
        // The answer is definitive: the write is done, whoever is signed in now.
        store->remove(entry.key);
        if (!self)
            co_return answer;
        m_inFlight.remove(entry.key);
        if (generation == m_generation) {
            m_failedRetries = 0;
            Q_EMIT changed();
            if (!ownSend)
                Q_EMIT settled(entry, answer, isWatched(entry.key));
        }
        co_return answer;
    } catch (const ApiError &error) {
        const bool unknown = leftUnknown(error);
        if (!unknown)
            store->remove(entry.key);
        if (self) {
            m_inFlight.remove(entry.key);
            if (generation == m_generation) {
                if (unknown) {
                    scheduleRetry();
                } else {
                    Q_EMIT changed();
                    if (!ownSend)
                        Q_EMIT refused(entry, error.message(), isWatched(entry.key));
                }
            }
        }
        throw;
    }
}

QCoro::Task<> Outbox::flush()
{
    if (m_flushing || !m_store)
        co_return;
    m_flushing = true;
    const std::shared_ptr<OutboxStore> store = m_store;
    const int generation = m_generation;
    QPointer<Outbox> self(this);
    QSet<QByteArray> tried;
    for (;;) {
        std::optional<OutboxEntry> next;
        for (const OutboxEntry &entry : store->entries()) {
            if (!m_inFlight.contains(entry.key) && !tried.contains(entry.key)) {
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
            stop = true;
        }
        if (!self)
            co_return;
        if (stop || generation != m_generation)
            break;
    }
    m_flushing = false;
}

QList<OutboxEntry> Outbox::waiting() const
{
    return m_store ? m_store->entries() : QList<OutboxEntry>();
}

bool Outbox::isKept(const QByteArray &key) const
{
    return m_store && m_store->find(key).has_value();
}

void Outbox::scheduleRetry()
{
    if (m_retryScheduled || !m_store)
        return;
    m_retryScheduled = true;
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
    const int status = failure.status();
    const bool refused = status >= 400 && status < 500 && status != 401 && status != 408 && status != 409 &&
                         status != 425 && status != 429;
    return !refused;
}
