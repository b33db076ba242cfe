#pragma once

class Database;
class Router;

// /api/Clientes: the customer list, records, option rows and screen filters.
class ClientesRoutes
{
public:
    explicit ClientesRoutes(Database &database);
    void registerRoutes(Router &router);

private:
    Database &m_database;
};
