#pragma once

#include "session/Credentials.h"
#include "session/SessionUser.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>

#include <optional>

class AuthService;
class KeyValueStore;

// The session state the whole interface reads: who is signed in, whether a
// step is running, the login error and the set of allowed pages. The state
// (but the running flag and the error) is persisted as "auth-storage" on every
// change and restored before anything is shown.
class AuthStore final : public QObject
{
    Q_OBJECT

public:
    static inline const QString storageKey = QStringLiteral("auth-storage");

    AuthStore(AuthService &service, KeyValueStore &localStorage, QObject *parent = nullptr);

    const std::optional<SessionUser> &user() const { return m_user; }
    // The company code the user signed in with; empty for a session stored
    // before it was kept.
    const QString &codigoEmpresa() const { return m_codigoEmpresa; }
    bool isAuthenticated() const { return m_isAuthenticated; }
    bool isLoading() const { return m_isLoading; }
    const QString &error() const { return m_error; }
    const QSet<QString> &allowedPages() const { return m_allowedPages; }

    // Fails with the message it also puts in error().
    QCoro::Task<> login(Credentials credentials);
    QCoro::Task<> logout();
    QCoro::Task<> checkAuth();
    void setUser(const std::optional<SessionUser> &user);
    void clearError();
    // Forgets the state in memory and restores the stored one, as at start.
    void reloadFromStorage();
    void rebuildPermissions(const QList<Modulo> &modules);

    QString userName() const;
    QString userEmail() const;
    bool hasPermission(const QString &module) const;
    bool hasPermission(const QString &module, const QString &page) const;
    bool canAccessModule(const QString &name) const;

    // The key of a page in allowedPages: both names normalised, two colons between.
    static QString pageKey(const QString &module, const QString &page);
    static bool grantsAccess(const QString &flag);

Q_SIGNALS:
    void changed();
    // The signed-in user's record changed: sign-in, new permissions, profile.
    void userChanged();
    // A sign-out finished; the request cache and the notifications go with it.
    void signedOut();

private:
    void signIn(const SessionUser &user);
    void signOutLocally();
    void restore();
    void persist() const;
    void notify(bool userRecordChanged);

    AuthService &m_service;
    KeyValueStore &m_storage;
    std::optional<SessionUser> m_user;
    QString m_codigoEmpresa;
    bool m_isAuthenticated = false;
    bool m_isLoading = false;
    QString m_error;
    QSet<QString> m_allowedPages;
};
