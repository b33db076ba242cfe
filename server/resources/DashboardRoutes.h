#pragma once

class Clock;
class Database;
class Router;

// /api/Dashboard/v1/resumo: the month's figures and the latest orders.
class DashboardRoutes
{
public:
    DashboardRoutes(Database &database, const Clock &clock);
    void registerRoutes(Router &router);

private:
    Database &m_database;
    const Clock &m_clock;
};
