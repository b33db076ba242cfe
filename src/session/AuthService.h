#pragma once

#include "session/Credentials.h"
#include "session/SessionUser.h"

#include <QCoroTask>

#include <optional>

class ApiConfig;
class HttpTransport;
class KeyValueStore;

// The session calls (login, logout, validate, refresh, permission fetch) and
// the stored profile "spinwell_auth". These calls use the transport directly,
// not the request pipeline, so a 401 here never starts a renewal.
class AuthService
{
public:
    static inline const QString storageKey = QStringLiteral("spinwell_auth");

    AuthService(HttpTransport &transport, const ApiConfig &config, KeyValueStore &localStorage, int timeoutMs);

    // Yields the signed-in user and stores the profile; fails with the
    // server's message, else one fitting the status.
    QCoro::Task<SessionUser> login(Credentials credentials);
    // Ends the server session; the stored profile is removed whatever happens.
    QCoro::Task<> logout();
    QCoro::Task<bool> validateToken();
    // The renewed token when the server renewed the session; nobody keeps it,
    // the cookies carry the session.
    QCoro::Task<std::optional<QString>> refreshToken();

    std::optional<SessionUser> getUser() const;
    // The user's current permission rows, grouped into modules.
    QCoro::Task<std::optional<QList<Modulo>>> fetchUpdatedModules();
    void updateUserModules(const QList<Modulo> &modules);

private:
    void storeUser(const SessionUser &user);

    HttpTransport &m_transport;
    const ApiConfig &m_config;
    KeyValueStore &m_storage;
    int m_timeoutMs;
};
