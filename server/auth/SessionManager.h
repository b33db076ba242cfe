#pragma once

#include "auth/Caller.h"

#include <QString>
#include <QStringList>
#include <optional>

class Clock;
class Database;

struct SessionLifetimes
{
    qint64 accessSeconds = 15 * 60;
    qint64 refreshSeconds = 7 * 24 * 60 * 60;
};

struct SessionTokens
{
    QString access;
    QString refresh;
    QString publicId; // names the session without granting it
};

// Cookie sessions. Each session has a short-lived access token and a longer
// refresh token, both 256 random bits; only their SHA-256 digests are stored,
// so a copy of the database opens no session.
class SessionManager
{
public:
    SessionManager(Database &database, const Clock &clock, SessionLifetimes lifetimes);

    const SessionLifetimes &lifetimes() const { return m_lifetimes; }

    SessionTokens open(qint64 userId);
    // The caller of a valid, unexpired access token of an active user.
    std::optional<Caller> authenticate(const QString &accessToken);
    // The same, with the caller's access flags on the given pages (those it
    // has rows for), found by the same statement: every protected request
    // asks both, and one round trip to the database is half of two.
    struct Admission
    {
        Caller caller;
        QStringList pageFlags;
    };
    std::optional<Admission> admit(const QString &accessToken, const QStringList &pages);
    // Rotates both tokens of the session a valid refresh token belongs to;
    // the old pair stops working at once.
    std::optional<SessionTokens> renew(const QString &refreshToken);
    // Ends the session either token belongs to.
    void revoke(const QString &accessToken, const QString &refreshToken);
    // Ends every session of a user but the given one (0 for none).
    void revokeAllOf(qint64 userId, qint64 exceptSessionId);

private:
    static QString randomToken();
    static QString digest(const QString &token);

    Database &m_database;
    const Clock &m_clock;
    SessionLifetimes m_lifetimes;
};
