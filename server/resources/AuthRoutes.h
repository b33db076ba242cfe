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

    void login(const std::shared_ptr<const httplib::Request> &req, const RouteTable::Respond &respond);
    Attempt check(const httplib::Request &req, httplib::Response &res);
    void finish(const Attempt &attempt, bool passwordMatches, httplib::Response &res);
    void setSessionCookies(httplib::Response &res, const SessionTokens &tokens) const;
    void clearSessionCookies(httplib::Response &res) const;

    Database &m_database;
    const PasswordHasher &m_hasher;
    SessionManager &m_sessions;
    LoginThrottle &m_throttle;
    PasswordHashPool &m_hashing;
    bool m_secureCookies;
};
