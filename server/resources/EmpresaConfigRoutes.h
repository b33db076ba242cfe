#pragma once

class Database;
class Router;

// /api/Config/v1/empresa: the caller's company details.
class EmpresaConfigRoutes
{
public:
    explicit EmpresaConfigRoutes(Database &database);
    void registerRoutes(Router &router);

private:
    Database &m_database;
};
