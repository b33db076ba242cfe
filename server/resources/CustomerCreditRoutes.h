#pragma once

class Clock;
class Database;
class Router;

// POST /api/Clientes/v1/{id}/adicionar-saldo: a customer's credit top-up. It
// is a payment: the credit grows and an approved transaction without order
// records how the shop received the money.
class CustomerCreditRoutes
{
public:
    CustomerCreditRoutes(Database &database, const Clock &clock);
    void registerRoutes(Router &router);

private:
    Database &m_database;
    const Clock &m_clock;
};
