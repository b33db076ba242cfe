#pragma once

#include <QSqlDatabase>
#include <QString>

// Fills a company with customers and orders the way the API would have
// written them (records, addresses, price-table links, change numbers;
// orders with their lines, delivery, opening change log and payments), in
// bulk: multi-row inserts, and the rows that follow from others written by
// INSERT ... SELECT inside the database. One transaction.
class GrowthSeeder
{
public:
    // `now` in clock seconds: the orders run up to it, over three years.
    GrowthSeeder(QSqlDatabase &db, qint64 companyId, qint64 now);

    void seed(int customers, int orders);

private:
    void seedCustomers(int count);
    void seedOrders(int count);

    QSqlDatabase &m_db;
    qint64 m_companyId;
    qint64 m_now;
};
