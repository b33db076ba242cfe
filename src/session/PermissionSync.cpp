/*
 * Keeps the signed-in user's module list in step with the server. Three triggers start a sync: a
 * repeating poll, a single-shot timer after each user change, and window focus. Each sync fetches
 * the modules and, when the same session is still signed in and the list differs, writes it to the
 * service and the store. A generation counter that goes up on sign-out, together with the user's
 * id and name captured before the fetch, detects a session change during the await.
 */
#include "session/PermissionSync.h"

#include "api/JsonText.h"
#include "session/AuthService.h"
#include "session/AuthStore.h"
#include "session/SessionLog.h"

#include <QDateTime>
#include <QJsonArray>

PermissionSync::PermissionSync(AuthStore &store, AuthService &service, Timing timing, Clock clock,
                               QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_service(service)
    , m_timing(timing)
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentMSecsSinceEpoch(); }))
{
    m_poll.setInterval(m_timing.pollInterval);
    m_forced.setSingleShot(true);
    m_forced.setInterval(m_timing.afterSignIn);
    connect(&m_poll, &QTimer::timeout, this, [this] { launch(false); });
    connect(&m_forced, &QTimer::timeout, this, [this] { launch(true); });
    connect(&m_store, &AuthStore::userChanged, this, &PermissionSync::restartTriggers);
    connect(&m_store, &AuthStore::signedOut, this, [this] { ++m_sessionGeneration; });
    restartTriggers();
}

void PermissionSync::windowFocused()
{
    if (m_store.isAuthenticated() && !m_store.isLoading())
        launch(false);
}

QCoro::Task<> PermissionSync::sync(bool force)
{
    // Not while a sign-in or sign-out is under way: the session is changing hands.
    if (m_running || m_store.isLoading() || !m_store.isAuthenticated() || !m_store.user())
        co_return;
    const qint64 start = m_clock();
    // For example, with a last start at 100000 and now at 120000, 20000 is less than a throttle of
    // 30000, so the sync is skipped. A forced sync ignores the throttle.
    if (!force && m_lastSyncStart && start - *m_lastSyncStart < m_timing.throttle.count())
        co_return;

    m_running = true;
    // The answer belongs to whoever was signed in when it was asked for.
    const int generation = m_sessionGeneration;
    const QJsonValue askedFor = m_store.user()->idUsuario;
    const QString askedForName = m_store.user()->username;
    try {
        const std::optional<QList<Modulo>> modules = co_await m_service.fetchUpdatedModules();
        const std::optional<SessionUser> &user = m_store.user();
        const bool sameSession = generation == m_sessionGeneration && user && user->idUsuario == askedFor &&
                                 user->username == askedForName;
        // Comparing the serialized JSON text skips writes that would change nothing.
        if (modules && sameSession && m_store.isAuthenticated() &&
            JsonText::serialize(Modulos::toJson(*modules)) !=
                JsonText::serialize(Modulos::toJson(user->lstModulos))) {
            m_service.updateUserModules(*modules);
            SessionUser updated = *user;
            updated.lstModulos = *modules;
            m_store.setUser(updated);
        }
    } catch (const std::exception &error) {
        qCWarning(lcSession) << "Erro ao sincronizar permissões:" << error.what();
    }
    // The start time is recorded even after a failure or no change, so failed attempts count
    // toward the throttle too.
    m_lastSyncStart = start;
    m_running = false;
    Q_EMIT synced();
}

void PermissionSync::restartTriggers()
{
    m_poll.stop();
    m_forced.stop();
    // While signed out, both timers stay stopped.
    if (!m_store.isAuthenticated())
        return;
    m_poll.start();
    m_forced.start();
}

void PermissionSync::launch(bool force)
{
    // The task runs on by itself; it catches its own failures.
    sync(force);
}
