#pragma once

class Clock;
class Database;
class Router;

// /api/Clientes: the customer list, records, option rows and screen filters.
class ClientesRoutes
{
public:
    ClientesRoutes(Database &database, const Clock &clock);
    void registerRoutes(Router &router);

private:
    Database &m_database;
    const Clock &m_clock;
};
