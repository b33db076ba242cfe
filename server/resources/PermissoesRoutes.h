#pragma once

class AccessPolicy;
class Database;
class Router;

// /api/Permissoes: one row per page of the catalogue with a user's access.
class PermissoesRoutes
{
public:
    PermissoesRoutes(Database &database, AccessPolicy &policy);
    void registerRoutes(Router &router);

private:
    Database &m_database;
    AccessPolicy &m_policy;
};
