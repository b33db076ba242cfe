#pragma once

class AccessPolicy;
class Clock;
class Database;
class Router;

// The partial updates of an order (status, delivery form, payment
// situation) and the change timeline and histories they leave.
class PedidoChangesRoutes
{
public:
    PedidoChangesRoutes(Database &database, const Clock &clock, AccessPolicy &policy);
    void registerRoutes(Router &router);

private:
    Database &m_database;
    const Clock &m_clock;
    AccessPolicy &m_policy;
};
