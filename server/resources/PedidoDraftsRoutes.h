#pragma once

class Clock;
class Database;
class Router;

// /api/PedidoDrafts: unfinished orders kept for their author only.
class PedidoDraftsRoutes
{
public:
    PedidoDraftsRoutes(Database &database, const Clock &clock);
    void registerRoutes(Router &router);

private:
    Database &m_database;
    const Clock &m_clock;
};
