#pragma once

class Clock;
class Database;
class Router;

// /api/Pedidos: the order list, records, create, replace, delete, the next
// ROL and the deliveries.
class PedidosRoutes
{
public:
    PedidosRoutes(Database &database, const Clock &clock);
    void registerRoutes(Router &router);

private:
    Database &m_database;
    const Clock &m_clock;
};
