#pragma once

#include "api/SessionHandler.h"

#include <functional>

class AuthService;
class AuthStore;

// Connects the request pipeline to the session: a 401 asks the server for a
// renewal; when that fails the user is signed out and the interface restarts.
class SessionRenewal final : public SessionHandler
{
public:
    using Restart = std::function<void()>;

    SessionRenewal(AuthService &service, AuthStore &store, Restart restartInterface);

    QCoro::Task<bool> renewSession() override;
    void endSession() override;

private:
    QCoro::Task<> signOutAndRestart();

    AuthService &m_service;
    AuthStore &m_store;
    Restart m_restart;
};
