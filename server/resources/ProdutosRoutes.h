#pragma once

class Database;
class Router;

// /api/Produtos: the products and services the shop sells.
class ProdutosRoutes
{
public:
    explicit ProdutosRoutes(Database &database);
    void registerRoutes(Router &router);

private:
    Database &m_database;
};
