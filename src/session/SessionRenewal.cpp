/*
 * A renewal succeeds when the service's token refresh yields a value. Ending a session signs out,
 * logs any failure and then calls the restart callback.
 */
#include "session/SessionRenewal.h"

#include "session/AuthService.h"
#include "session/AuthStore.h"
#include "session/SessionLog.h"

SessionRenewal::SessionRenewal(AuthService &service, AuthStore &store, Restart restartInterface)
    : m_service(service)
    , m_store(store)
    , m_restart(std::move(restartInterface))
{
}

QCoro::Task<bool> SessionRenewal::renewSession()
{
    co_return (co_await m_service.refreshToken()).has_value();
}

void SessionRenewal::endSession()
{
    // The task is not kept; sign-out and restart run on by themselves.
    signOutAndRestart();
}

QCoro::Task<> SessionRenewal::signOutAndRestart()
{
    try {
        co_await m_store.logout();
    } catch (const std::exception &error) {
        qCWarning(lcSession) << "Erro no logout:" << error.what();
    }
    // Whatever happened, the interface starts over from its start state.
    m_restart();
}
