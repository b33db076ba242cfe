#pragma once

#include <QtGlobal>

class Clock;
class Database;
class Router;

// /api/Pagamentos: PIX charges with the simulated provider, manual
// payments, refunds, an order's totals and the transaction list.
class PagamentosRoutes
{
public:
    // pixApprovalSeconds: how long after a PIX charge the simulated provider
    // approves it; 0: never.
    PagamentosRoutes(Database &database, const Clock &clock, qint64 pixApprovalSeconds);
    void registerRoutes(Router &router);

private:
    Database &m_database;
    const Clock &m_clock;
    qint64 m_pixApprovalSeconds;
};
