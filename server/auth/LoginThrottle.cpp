#include "auth/LoginThrottle.h"

#include "platform/Clock.h"
#include "platform/Database.h"
#include "platform/Sql.h"

LoginThrottle::LoginThrottle(Database &database, const Clock &clock, qsizetype capacity)
    : m_database(database)
    , m_clock(clock)
    , m_capacity(std::max<qsizetype>(1, capacity))
{
}

qint64 LoginThrottle::secondsToWait(const QString &account, const QString &address) const
{
    auto lease = m_database.lease();
    QSqlQuery query =
        Sql::exec(lease.db(),
                  QStringLiteral("SELECT bloqueado_ate FROM login_falhas WHERE conta = ? AND endereco = ?"),
                  {account, address});
    if (!query.next())
        return 0;
    return std::max<qint64>(0, query.value(0).toLongLong() - m_clock.nowSeconds());
}

void LoginThrottle::recordFailure(const QString &account, const QString &address)
{
    const qint64 now = m_clock.nowSeconds();
    auto lease = m_database.lease();
    QSqlDatabase &db = lease.db();
    Sql::Transaction transaction(db);
    QSqlQuery counted = Sql::exec(
        db,
        QStringLiteral("INSERT INTO login_falhas (conta, endereco, falhas, ultima_falha) VALUES (?, ?, 1, ?)"
                       " ON CONFLICT (conta, endereco) DO UPDATE SET falhas = login_falhas.falhas + 1,"
                       " ultima_falha = excluded.ultima_falha RETURNING falhas"),
        {account, address, now});
    const int failures = counted.next() ? counted.value(0).toInt() : 1;
    counted.finish();
    if (failures > kFreeFailures) {
        const int doublings = std::min(failures - kFreeFailures - 1, 20);
        Sql::exec(db,
                  QStringLiteral("UPDATE login_falhas SET bloqueado_ate = ? WHERE conta = ? AND endereco = ?"),
                  {now + std::min<qint64>(qint64(1) << doublings, kMaxLockSeconds), account, address});
    }

    // Failures are remembered for invented names and addresses too: past
    // the capacity, entries whose last wait ended long ago go, and then, if
    // still needed, those with the oldest failures.
    QSqlQuery total = Sql::exec(db, QStringLiteral("SELECT COUNT(*) FROM login_falhas"));
    qint64 excess = (total.next() ? total.value(0).toLongLong() : 0) - m_capacity;
    total.finish();
    if (excess > 0) {
        QSqlQuery stale = Sql::exec(db,
                                    QStringLiteral("DELETE FROM login_falhas WHERE bloqueado_ate < ? AND "
                                                   "ultima_falha < ?"),
                                    {now - kMaxLockSeconds, now - kMaxLockSeconds});
        excess -= stale.numRowsAffected();
    }
    if (excess > 0) {
        Sql::exec(db,
                  QStringLiteral("DELETE FROM login_falhas WHERE (conta, endereco) IN (SELECT conta, endereco"
                                 " FROM login_falhas WHERE NOT (conta = ? AND endereco = ?)"
                                 " ORDER BY ultima_falha, conta, endereco LIMIT ?)"),
                  {account, address, excess});
    }
    transaction.commit();
}

void LoginThrottle::recordSuccess(const QString &account, const QString &address)
{
    auto lease = m_database.lease();
    Sql::exec(lease.db(), QStringLiteral("DELETE FROM login_falhas WHERE conta = ? AND endereco = ?"),
              {account, address});
}

qsizetype LoginThrottle::size() const
{
    auto lease = m_database.lease();
    QSqlQuery query = Sql::exec(lease.db(), QStringLiteral("SELECT COUNT(*) FROM login_falhas"));
    return query.next() ? query.value(0).toLongLong() : 0;
}
