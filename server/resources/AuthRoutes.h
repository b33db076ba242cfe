#pragma once

class Database;
class LoginThrottle;
class PasswordHasher;
class Router;
class SessionManager;
struct SessionTokens;

namespace httplib {
struct Response;
}

// /api/Auth: login, validate, refresh and logout of cookie sessions.
class AuthRoutes
{
public:
    AuthRoutes(Database &database, const PasswordHasher &hasher, SessionManager &sessions,
               LoginThrottle &throttle, bool secureCookies);

    void registerRoutes(Router &router);

private:
    void setSessionCookies(httplib::Response &res, const SessionTokens &tokens) const;
    void clearSessionCookies(httplib::Response &res) const;

    Database &m_database;
    const PasswordHasher &m_hasher;
    SessionManager &m_sessions;
    LoginThrottle &m_throttle;
    bool m_secureCookies;
};
