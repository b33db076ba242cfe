/*
 * Tracks whether the server answers, from the transport's answered and unanswered signals, and
 * while it does not, probes it after growing pauses. unanswered() starts the schedule, probe()
 * sets the next one after each failed probe, and answered() ends it. m_generation ties each
 * scheduled or running probe to when it began; probeNow(), a recovery or a new schedule raises it,
 * so older callbacks and results are ignored.
 */
#include "api/ServerReach.h"

#include "api/HttpTransport.h"

#include <QPointer>
#include <QTimer>

#include <array>

ServerReach::ServerReach(HttpTransport &transport, Probe probe, Scheduler scheduler, Clock clock, QObject *parent)
    : QObject(parent)
    , m_probe(std::move(probe))
    , m_scheduler(scheduler ? std::move(scheduler)
                            : Scheduler([](std::chrono::milliseconds pause, QObject *context,
                                           std::function<void()> callback) {
                                  QTimer::singleShot(pause, context, std::move(callback));
                              }))
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{
    connect(&transport, &HttpTransport::answered, this, &ServerReach::answered);
    connect(&transport, &HttpTransport::unanswered, this, &ServerReach::unanswered);
}

std::chrono::milliseconds ServerReach::pauseAfter(int failedProbes)
{
    using namespace std::chrono_literals;
    static constexpr std::array<std::chrono::milliseconds, 5> pauses{2s, 4s, 8s, 15s, 30s};
    // Negative counts act as 0 and counts past the table stay at its last pause: 0 gives 2 s, 7
    // gives 30 s.
    return pauses.at(std::min<size_t>(size_t(std::max(failedProbes, 0)), pauses.size() - 1));
}

void ServerReach::probeNow()
{
    if (m_reachable || m_probing)
        return;
    // Raising the generation drops any probe still scheduled.
    ++m_generation;
    probe(m_generation);
}

void ServerReach::answered()
{
    if (m_reachable)
        return;
    m_reachable = true;
    m_failedProbes = 0;
    ++m_generation;
    m_nextProbe = {};
    Q_EMIT changed();
    Q_EMIT backOnline();
}

void ServerReach::unanswered()
{
    m_lastFailure = m_clock();
    // Already away: only the failure time changes and the running schedule goes on.
    if (!m_reachable) {
        Q_EMIT changed();
        return;
    }
    m_reachable = false;
    m_failedProbes = 0;
    scheduleProbe();
    Q_EMIT changed();
}

void ServerReach::scheduleProbe()
{
    const std::chrono::milliseconds pause = pauseAfter(m_failedProbes);
    m_nextProbe = m_clock().addMSecs(pause.count());
    const int generation = ++m_generation;
    m_scheduler(pause, this, [this, generation] {
        if (generation == m_generation)
            probe(generation);
    });
}

QCoro::Task<> ServerReach::probe(int generation)
{
    QPointer<ServerReach> self(this);
    m_probing = true;
    m_nextProbe = {};
    Q_EMIT changed();
    const bool reached = co_await m_probe();
    // The object may have been destroyed while the probe was awaited.
    if (!self)
        co_return;
    m_probing = false;
    // An answer to anything has already brought the server back.
    if (reached || m_reachable || generation != m_generation)
        co_return;
    ++m_failedProbes;
    scheduleProbe();
    Q_EMIT changed();
}
