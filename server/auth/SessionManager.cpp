/*
 * Issues and checks cookie sessions kept in the sessoes table. open stores digests of fresh access
 * and refresh tokens with expiry times from the clock. admit and authenticate find a session by
 * its access digest, renew swaps both digests on the row its refresh digest finds, and revoke and
 * revokeAllOf mark rows revoked. Tokens leave here once in clear and are never stored; every
 * lookup hashes the presented token and compares digests.
 */
#include "auth/SessionManager.h"

#include "platform/Clock.h"
#include "platform/Database.h"
#include "platform/Sql.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <sodium.h>

SessionManager::SessionManager(Database &database, const Clock &clock, SessionLifetimes lifetimes)
    : m_database(database)
    , m_clock(clock)
    , m_lifetimes(lifetimes)
{
    // randomToken draws on libsodium, which must be initialised first.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot be initialised");
}

QString SessionManager::randomToken()
{
    QByteArray bytes(32, Qt::Uninitialized);
    randombytes_buf(bytes.data(), static_cast<size_t>(bytes.size()));
    // 32 bytes in unpadded base64url give a 43-character ASCII token, so digest's Latin-1
    // conversion keeps every byte.
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString SessionManager::digest(const QString &token)
{
    // This 64-character hex SHA-256 is what access_hash and refresh_hash hold and what every
    // lookup compares.
    return QString::fromLatin1(
        QCryptographicHash::hash(token.toLatin1(), QCryptographicHash::Sha256).toHex());
}

SessionTokens SessionManager::open(qint64 userId)
{
    // By the order of SessionTokens, the third random token becomes publicId.
    const SessionTokens tokens{randomToken(), randomToken(), randomToken()};
    const qint64 now = m_clock.nowSeconds();
    auto lease = m_database.lease();
    Sql::Transaction transaction(lease.db());
    // Housekeeping: sessions that can no longer be renewed are of no use.
    Sql::exec(lease.db(), QStringLiteral("DELETE FROM sessoes WHERE refresh_expira <= ? OR revogada = 1"),
              {now});
    Sql::exec(
        lease.db(),
        QStringLiteral("INSERT INTO sessoes (public_id, id_usuario, access_hash, access_expira, refresh_hash,"
                       " refresh_expira, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {tokens.publicId, userId, digest(tokens.access), now + m_lifetimes.accessSeconds,
         digest(tokens.refresh), now + m_lifetimes.refreshSeconds,
         QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)});
    transaction.commit();
    return tokens;
}

std::optional<Caller> SessionManager::authenticate(const QString &accessToken)
{
    const std::optional<Admission> admission = admit(accessToken, {});
    if (!admission)
        return std::nullopt;
    return admission->caller;
}

std::optional<SessionManager::Admission> SessionManager::admit(const QString &accessToken,
                                                               const QStringList &pages)
{
    if (accessToken.isEmpty())
        return std::nullopt;
    // One row per named page (its flag, or NULL where the user has none),
    // or one row when no page is named. Every join hangs off the one session
    // row that the access hash finds, each by an index: PostgreSQL then keeps
    // a plan that reads a handful of rows, whatever it knows of the tables'
    // sizes (small tables like these may never be analysed), where joining
    // the rights to every user first made this check, run before every
    // request, cost as much as the request's own work.
    QString statement = QStringLiteral(
        "SELECT s.id_sessao, u.id_usuario, u.cod_empresa, u.username%1 FROM sessoes s"
        " JOIN usuarios u ON u.id_usuario = s.id_usuario%2"
        " WHERE s.access_hash = ? AND s.revogada = 0 AND s.access_expira > ? AND u.is_active = 'Y'");
    // Page names are bound first because their placeholders sit in the JOIN, before the WHERE's
    // digest and time. With pages {A, B}, the join reads IN (?, ?) and the binds are A, B, digest,
    // now.
    QVariantList binds;
    if (pages.isEmpty()) {
        statement = statement.arg(QString(), QString());
    } else {
        statement = statement.arg(
            QStringLiteral(", pm.flg_acesso"),
            QStringLiteral(" LEFT JOIN paginas p ON p.des_pagina IN (%1)"
                           " LEFT JOIN permissoes pm ON pm.id_usuario = s.id_usuario"
                           " AND pm.cod_pagina = p.cod_pagina")
                .arg(QStringLiteral("?, ").repeated(pages.size() - 1) + u'?'));
        for (const QString &page : pages)
            binds << page;
    }
    binds << digest(accessToken) << m_clock.nowSeconds();
    auto lease = m_database.lease();
    // Runs before every protected request: the kept statement spares its parsing.
    QSqlQuery &query = Sql::execCached(lease.db(), statement, binds);
    if (!query.next())
        return std::nullopt;
    // Column 0, the session id, goes third in Caller, after the user and company ids.
    Admission admission{Caller{query.value(1).toLongLong(), query.value(2).toLongLong(),
                               query.value(0).toLongLong(), query.value(3).toString()},
                        {}};
    // The first row is already current from next(), hence do-while. A NULL flag comes from a named
    // page with no permissions row, or from no name matching; it is left out while the caller is
    // still admitted.
    if (!pages.isEmpty()) {
        do {
            if (!query.value(4).isNull())
                admission.pageFlags << query.value(4).toString();
        } while (query.next());
    }
    // finish tells the driver that no more rows will be read from the kept query.
    query.finish();
    return admission;
}

std::optional<SessionTokens> SessionManager::renew(const QString &refreshToken)
{
    if (refreshToken.isEmpty())
        return std::nullopt;
    const qint64 now = m_clock.nowSeconds();
    auto lease = m_database.lease();
    Sql::Transaction transaction(lease.db());
    QSqlQuery query = Sql::exec(
        lease.db(),
        QStringLiteral(
            "SELECT s.id_sessao, s.public_id FROM sessoes s JOIN usuarios u ON u.id_usuario = s.id_usuario"
            " WHERE s.refresh_hash = ? AND s.revogada = 0 AND s.refresh_expira > ?"
            " AND u.is_active = 'Y'"),
        {digest(refreshToken), now});
    // An unknown, revoked or expired refresh token, or an inactive user, finds no row.
    if (!query.next())
        return std::nullopt;
    const qint64 sessionId = query.value(0).toLongLong();
    // Only the two secrets change; the public id stays.
    const SessionTokens tokens{randomToken(), randomToken(), query.value(1).toString()};
    query.finish();
    // Overwriting both digests is what makes the old pair stop matching.
    Sql::exec(
        lease.db(),
        QStringLiteral(
            "UPDATE sessoes SET access_hash = ?, access_expira = ?, refresh_hash = ?, refresh_expira = ?"
            " WHERE id_sessao = ?"),
        {digest(tokens.access), now + m_lifetimes.accessSeconds, digest(tokens.refresh),
         now + m_lifetimes.refreshSeconds, sessionId});
    transaction.commit();
    return tokens;
}

void SessionManager::revoke(const QString &accessToken, const QString &refreshToken)
{
    auto lease = m_database.lease();
    // Either digest may match, and every row that matches is marked.
    Sql::exec(lease.db(),
              QStringLiteral("UPDATE sessoes SET revogada = 1 WHERE access_hash = ? OR refresh_hash = ?"),
              {digest(accessToken), digest(refreshToken)});
}

void SessionManager::revokeAllOf(qint64 userId, qint64 exceptSessionId)
{
    auto lease = m_database.lease();
    Sql::exec(lease.db(),
              QStringLiteral("UPDATE sessoes SET revogada = 1 WHERE id_usuario = ? AND id_sessao <> ?"),
              {userId, exceptSessionId});
}
