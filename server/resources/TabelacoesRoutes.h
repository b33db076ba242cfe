#pragma once

class Database;
class Router;

// /api/Tabelacoes: price tables and the prices they give their products.
class TabelacoesRoutes
{
public:
    explicit TabelacoesRoutes(Database &database);
    void registerRoutes(Router &router);

private:
    Database &m_database;
};
