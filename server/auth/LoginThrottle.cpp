/*
 * Keeps two tables of failed sign-ins. login_falhas has one row per account and address, with a
 * failure count and a lock time that doubles. login_falhas_endereco has one row per address,
 * holding the time by which all its failures are forgiven. The read methods only look at these
 * times. recordFailure and takeAddressFailure write a row and, in the same transaction, trim their
 * table back to m_capacity, sparing the row just written.
 */
#include "auth/LoginThrottle.h"

#include "platform/Clock.h"
#include "platform/Database.h"
#include "platform/Sql.h"

// Each limit is clamped to at least 1, so a zero or negative setting still gives one failure per
// one-second period and a one-row table.
LoginThrottle::LoginThrottle(Database &database, const Clock &clock, const SignInLimits &limits,
                             qsizetype capacity)
    : m_database(database)
    , m_clock(clock)
    , m_addressFailures(std::max(1, limits.addressFailures))
    , m_addressFailureSeconds(std::max<qint64>(1, limits.addressFailureSeconds))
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
    // No row means nothing is remembered for the pair. A lock that has passed, or a row never
    // locked (its NULL reads as 0), also gives 0.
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
    // Four failures are free. From the fifth on, the lock is 2^(failures-5) seconds, capped at
    // kMaxLockSeconds: the 5th locks 1 s, the 6th 2 s, the 14th 512 s, and the 15th would lock
    // 1024 s but gets 900. The limit of 20 doublings keeps the shift small however high the count
    // grows.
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
        // First pass: rows whose lock ended and whose last failure came more than kMaxLockSeconds
        // ago. What it removed is taken off the excess.
        QSqlQuery stale = Sql::exec(db,
                                    QStringLiteral("DELETE FROM login_falhas WHERE bloqueado_ate < ? AND "
                                                   "ultima_falha < ?"),
                                    {now - kMaxLockSeconds, now - kMaxLockSeconds});
        excess -= stale.numRowsAffected();
    }
    if (excess > 0) {
        // Second pass: the oldest last failures go, but the pair being recorded is skipped so its
        // fresh count and lock survive. conta and endereco break ties so the choice is fixed.
        Sql::exec(db,
                  QStringLiteral("DELETE FROM login_falhas WHERE (conta, endereco) IN (SELECT conta, endereco"
                                 " FROM login_falhas WHERE NOT (conta = ? AND endereco = ?)"
                                 " ORDER BY ultima_falha, conta, endereco LIMIT ?)"),
                  {account, address, excess});
    }
    transaction.commit();
}

// A success forgets the pair entirely, so its next failure counts from one again.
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

// The budget is a leaky bucket kept as one time per address: when all its
// failures are forgiven. Each failure moves it one period later (from now,
// if it lies in the past); a failure is allowed while that time stays
// within the whole budget's periods from now.
qint64 LoginThrottle::addressWait(const QString &address) const
{
    // With a budget of 3 failures per 10 s at now = 100, latestAllowed is 120. A forgiveness time
    // of 130 waits 10; one of 120 or less waits 0.
    const qint64 latestAllowed = m_clock.nowSeconds() + (m_addressFailures - 1) * m_addressFailureSeconds;
    auto lease = m_database.readLease();
    QSqlQuery held = Sql::exec(
        lease.db(), QStringLiteral("SELECT perdoado_em FROM login_falhas_endereco WHERE endereco = ?"),
        {address});
    return held.next() ? std::max<qint64>(0, held.value(0).toLongLong() - latestAllowed) : 0;
}

qint64 LoginThrottle::takeAddressFailure(const QString &address)
{
    const qint64 now = m_clock.nowSeconds();
    const qint64 period = m_addressFailureSeconds;
    const qint64 latestAllowed = now + (m_addressFailures - 1) * period;
    auto lease = m_database.lease();
    QSqlDatabase &db = lease.db();
    Sql::Transaction transaction(db);
    // A new address starts at now + period. A known one moves to max(stored, now) + period, but
    // only while the stored time is no later than latestAllowed; otherwise the WHERE leaves the
    // row as it is and RETURNING gives no row. With 3 per 10 s at now = 100, the times are 110,
    // 120 and 130, and the fourth try is refused with a wait of 10.
    QSqlQuery taken = Sql::exec(
        db,
        QStringLiteral(
            "INSERT INTO login_falhas_endereco (endereco, perdoado_em) VALUES (?, ?)"
            " ON CONFLICT (endereco) DO UPDATE SET perdoado_em = CASE WHEN"
            " login_falhas_endereco.perdoado_em > ? THEN login_falhas_endereco.perdoado_em ELSE ? END + ?"
            " WHERE login_falhas_endereco.perdoado_em <= ? RETURNING perdoado_em"),
        {address, now + period, now, now, period, latestAllowed});
    const bool allowed = taken.next();
    taken.finish();
    // A refusal reports at least 1, as 0 means taken.
    if (!allowed)
        return std::max<qint64>(1, addressWait(address));

    // Invented addresses (IPv6 has plenty) must not grow the table without
    // end: past the capacity, the forgiven go, then those closest to it.
    QSqlQuery total = Sql::exec(db, QStringLiteral("SELECT COUNT(*) FROM login_falhas_endereco"));
    qint64 excess = (total.next() ? total.value(0).toLongLong() : 0) - m_capacity;
    total.finish();
    if (excess > 0) {
        // Rows whose forgiveness time has come hold no failures and go first.
        QSqlQuery forgiven =
            Sql::exec(db, QStringLiteral("DELETE FROM login_falhas_endereco WHERE perdoado_em <= ?"), {now});
        excess -= forgiven.numRowsAffected();
    }
    if (excess > 0) {
        // Then the rows forgiven soonest go, sparing the address that just spent a failure.
        Sql::exec(db,
                  QStringLiteral("DELETE FROM login_falhas_endereco WHERE endereco IN (SELECT endereco FROM"
                                 " login_falhas_endereco WHERE endereco <> ? ORDER BY perdoado_em, endereco"
                                 " LIMIT ?)"),
                  {address, excess});
    }
    transaction.commit();
    return 0;
}

void LoginThrottle::returnAddressFailure(const QString &address)
{
    auto lease = m_database.lease();
    // One period earlier undoes one take. The time may fall before now; takeAddressFailure then
    // counts from now, through its max with now.
    Sql::exec(
        lease.db(),
        QStringLiteral("UPDATE login_falhas_endereco SET perdoado_em = perdoado_em - ? WHERE endereco = ?"),
        {m_addressFailureSeconds, address});
}
