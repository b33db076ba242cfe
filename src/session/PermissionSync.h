#pragma once

#include <QCoroTask>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

class AuthService;
class AuthStore;

struct PermissionSyncTiming
{
    std::chrono::milliseconds pollInterval{300000};
    std::chrono::milliseconds afterSignIn{2000};
    std::chrono::milliseconds throttle{30000};
};

// Keeps the signed-in user's permissions fresh: every poll interval, when the
// window gains focus, and once shortly after the user record changes. Syncs
// never overlap and, unless forced, run at most once per throttle window.
class PermissionSync final : public QObject
{
    Q_OBJECT

public:
    using Timing = PermissionSyncTiming;
    using Clock = std::function<qint64()>; // milliseconds since the epoch

    PermissionSync(AuthStore &store, AuthService &service, Timing timing = Timing(), Clock clock = {},
                   QObject *parent = nullptr);

    // The window gained focus.
    void windowFocused();
    // One sync, as the triggers run it; finishes when the sync has.
    QCoro::Task<> sync(bool force);

    bool isRunning() const { return m_running; }

Q_SIGNALS:
    void synced();

private:
    void restartTriggers();
    void launch(bool force);

    AuthStore &m_store;
    AuthService &m_service;
    Timing m_timing;
    Clock m_clock;
    QTimer m_poll;
    QTimer m_forced;
    bool m_running = false;
    int m_sessionGeneration = 0;
    std::optional<qint64> m_lastSyncStart;
};
