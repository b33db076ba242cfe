#pragma once

#include "http/RouteTable.h"

#include <memory>

class Database;
class LoginThrottle;
class PasswordHasher;
class PasswordHashPool;
class Router;
class SessionManager;
struct SessionTokens;

// /api/Auth: login, validate, refresh and logout of cookie sessions. A login
// is checked (body, both throttles, the user) on the request thread and its
// password hashed on the hashing pool, which answers it.
class AuthRoutes
{
public:
    AuthRoutes(Database &database, const PasswordHasher &hasher, SessionManager &sessions,
               LoginThrottle &throttle, PasswordHashPool &hashing, bool secureCookies);

    void registerRoutes(Router &router);

private:
    struct Attempt;

    void login(const std::shared_ptr<const HttpRequest> &req, const RouteTable::Respond &respond);
    Attempt check(const HttpRequest &req, HttpResponse &res);
    void finish(const Attempt &attempt, bool passwordMatches, HttpResponse &res);
    void setSessionCookies(HttpResponse &res, const SessionTokens &tokens) const;
    void clearSessionCookies(HttpResponse &res) const;

    Database &m_database;
    const PasswordHasher &m_hasher;
    SessionManager &m_sessions;
    LoginThrottle &m_throttle;
    PasswordHashPool &m_hashing;
    bool m_secureCookies;
};
