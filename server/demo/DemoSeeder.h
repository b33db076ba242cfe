#pragma once

#include <QSqlDatabase>
#include <QString>

class PasswordHasher;

struct DemoPasswords
{
    QString admin;
    QString balcao;
    QString oficina;
};

// The demo company "DEMO": three users with fitting rights, thirty products,
// three price tables and two dozen customers. Seeding a database that
// already holds the company changes nothing.
class DemoSeeder
{
public:
    inline static const QString kCompanyCode = QStringLiteral("DEMO");

    DemoSeeder(QSqlDatabase &db, const PasswordHasher &hasher, DemoPasswords passwords);

    // True when the company was created, false when it was already there.
    bool seed();

private:
    void seedUsers(qint64 companyId);
    QList<qint64> seedProducts(qint64 companyId);
    QList<qint64> seedPriceTables(qint64 companyId, const QList<qint64> &products);
    void seedCustomers(qint64 companyId, const QList<qint64> &tables);

    QSqlDatabase &m_db;
    const PasswordHasher &m_hasher;
    DemoPasswords m_passwords;
};
