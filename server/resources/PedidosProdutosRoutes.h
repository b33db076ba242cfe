#pragma once

class Clock;
class Database;
class Router;

// /api/PedidosProdutos: the production stage of each piece, its history and
// the stage sequences.
class PedidosProdutosRoutes
{
public:
    PedidosProdutosRoutes(Database &database, const Clock &clock);
    void registerRoutes(Router &router);

private:
    Database &m_database;
    const Clock &m_clock;
};
