#pragma once

#include "platform/Clock.h"

#include <QSqlDatabase>

// Orders of the demo company "DEMO" over the current and the previous month:
// every order status, payment situation and production stage, payments of
// every method with a refund and a pending PIX charge, and credit top-ups.
// Seeding a company that already has orders changes nothing.
class DemoOrderSeeder
{
public:
    DemoOrderSeeder(QSqlDatabase &db, const Clock &clock);

    // True when orders were added.
    bool seed();

private:
    // The demo's own time, moved back and forth so that each order and
    // payment is recorded on its day.
    class DemoTime final : public Clock
    {
    public:
        qint64 nowSeconds() const override { return m_now; }
        void set(qint64 seconds) { m_now = seconds; }

    private:
        qint64 m_now = 0;
    };

    void seedOrder(qint64 companyId, int index, qint64 codCliente);
    void moveStages(qint64 idPedido, int index);

    QSqlDatabase &m_db;
    const Clock &m_clock;
    DemoTime m_time;
};
