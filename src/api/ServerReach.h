#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QObject>

#include <chrono>
#include <functional>

class HttpTransport;

// Whether the server answers. Every request through the transport tells:
// an answer of any status means it is there; a time-out or a connection that
// fails means it is not. While it is away a light probe goes out now and then,
// less often the longer it stays away (2 s, 4 s, 8 s, 15 s, then every 30 s),
// instead of a storm of requests; the first answer, to the probe or to
// anything else, brings it back and tells the screens to read again what
// they show. Nothing is ever sent again on its own: writes that failed stay
// failed until the user sends them again.
class ServerReach final : public QObject
{
    Q_OBJECT

public:
    // Runs callback after the pause unless context is gone.
    using Scheduler = std::function<void(std::chrono::milliseconds, QObject *context, std::function<void()>)>;
    using Clock = std::function<QDateTime()>;
    // Sends the light request; true when the server answered it.
    using Probe = std::function<QCoro::Task<bool>()>;

    ServerReach(HttpTransport &transport, Probe probe, Scheduler scheduler = {}, Clock clock = {},
                QObject *parent = nullptr);

    bool isReachable() const { return m_reachable; }
    // When a request last went unanswered.
    const QDateTime &lastFailure() const { return m_lastFailure; }
    // When the next probe goes; invalid while the server answers.
    const QDateTime &nextProbe() const { return m_nextProbe; }
    // Probes at once (the notice's "Tentar novamente").
    void probeNow();

    static std::chrono::milliseconds pauseAfter(int failedProbes);

Q_SIGNALS:
    void changed();
    // The server answers again: what is on screen is read again.
    void backOnline();

private:
    void answered();
    void unanswered();
    void scheduleProbe();
    QCoro::Task<> probe(int generation);

    Probe m_probe;
    Scheduler m_scheduler;
    Clock m_clock;
    bool m_reachable = true;
    bool m_probing = false;
    int m_failedProbes = 0;
    // A scheduled probe from before probeNow() or a recovery does not go.
    int m_generation = 0;
    QDateTime m_lastFailure;
    QDateTime m_nextProbe;
};
