#pragma once

class Database;
class PasswordHasher;
class Router;
class SessionManager;

// /api/Usuarios: the company's user accounts, and /v1/me, the caller's own.
class UsuariosRoutes
{
public:
    UsuariosRoutes(Database &database, const PasswordHasher &hasher, SessionManager &sessions);
    void registerRoutes(Router &router);

private:
    Database &m_database;
    const PasswordHasher &m_hasher;
    SessionManager &m_sessions;
};
