/*
 * Holds the session state the interface reads and writes it to the key-value store on each change
 * through notify. notify persists first, then emits changed, and also emits userChanged when the
 * user record moved. The constructor restores the stored state. login, logout and checkAuth drive
 * AuthService and raise the loading flag around the wait. Permissions are held twice: the user's
 * module list, searched by name for module checks, and m_allowedPages, a set of normalised
 * "module::page" keys rebuilt from it for page checks.
 */
#include "session/AuthStore.h"

#include "api/ApiError.h"
#include "api/JsonText.h"
#include "platform/KeyValueStore.h"
#include "session/AuthService.h"
#include "session/NameNormalizer.h"
#include "session/SessionLog.h"

#include <QJsonArray>

AuthStore::AuthStore(AuthService &service, KeyValueStore &localStorage, QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_storage(localStorage)
{
    restore();
}

QCoro::Task<> AuthStore::login(Credentials credentials)
{
    // The loading flag and the cleared error are published before the await so the interface can
    // show progress. notify(false) is used because the user record has not changed.
    m_isLoading = true;
    m_error.clear();
    notify(false);
    // The company code is read before the credentials are moved into the service call, and it is
    // kept only on success.
    const QString empresa = credentials.codigoEmpresa.trimmed();
    try {
        const SessionUser user = co_await m_service.login(std::move(credentials));
        m_codigoEmpresa = empresa;
        signIn(user);
    } catch (const ApiError &error) {
        m_isLoading = false;
        // An empty server message is replaced with a fixed text. The rethrown ApiError carries
        // that same text, so the caller and error() agree.
        m_error = error.message().isEmpty() ? QStringLiteral("Erro desconhecido no login") : error.message();
        m_isAuthenticated = false;
        m_user.reset();
        notify(true);
        throw ApiError(error.kind(), m_error, error.status());
    }
}

QCoro::Task<> AuthStore::logout()
{
    m_isLoading = true;
    notify(false);
    // Anything AuthService::logout throws as a std::exception is only logged, so signOutLocally
    // below is still reached.
    try {
        co_await m_service.logout();
    } catch (const std::exception &error) {
        qCWarning(lcSession) << "Erro no logout:" << error.what();
    }
    signOutLocally();
}

QCoro::Task<> AuthStore::checkAuth()
{
    try {
        // Without a stored profile the check ends at once, so nobody sees it
        // running (and the sign-in gate is not asked to check again).
        const std::optional<SessionUser> stored = m_service.getUser();
        if (!stored) {
            m_user.reset();
            m_isAuthenticated = false;
            m_isLoading = false;
            notify(true);
            co_return;
        }
        m_isLoading = true;
        notify(false);
        // A valid token signs in with the profile read from AuthService's storage, not with the
        // copy restored into this store. An invalid token falls through to logout below.
        if (co_await m_service.validateToken()) {
            signIn(*stored);
            co_return;
        }
    } catch (const std::exception &error) {
        qCWarning(lcSession) << "Erro ao verificar autenticação:" << error.what();
        m_user.reset();
        m_isAuthenticated = false;
        m_isLoading = false;
        m_error = QStringLiteral("Erro ao verificar autenticação");
        notify(true);
        co_return;
    }
    // Reached only when validation returned false. The server session is ended and the local state
    // is cleared, which emits signedOut.
    co_await logout();
}

void AuthStore::setUser(const std::optional<SessionUser> &user)
{
    // Permissions are rebuilt before the user is replaced. Passing nullopt clears every allowed
    // page and marks the store signed out, without emitting signedOut.
    rebuildPermissions(user ? user->lstModulos : QList<Modulo>());
    m_user = user;
    m_isAuthenticated = user.has_value();
    notify(true);
}

void AuthStore::clearError()
{
    // Returning early avoids a persist and a changed signal when there is nothing to clear.
    if (m_error.isEmpty())
        return;
    m_error.clear();
    notify(false);
}

void AuthStore::reloadFromStorage()
{
    // Every field restore may set is reset first, because restore only assigns what it finds. The
    // signals are emitted directly, so the state just read is not persisted again.
    m_user.reset();
    m_codigoEmpresa.clear();
    m_isAuthenticated = false;
    m_isLoading = false;
    m_error.clear();
    m_allowedPages.clear();
    restore();
    Q_EMIT changed();
    Q_EMIT userChanged();
}

void AuthStore::rebuildPermissions(const QList<Modulo> &modules)
{
    m_allowedPages.clear();
    for (const Modulo &module : modules) {
        for (const Pagina &page : module.lstPaginas) {
            // Only pages with a granting flag and a non-empty name enter the set. A module whose
            // pages are all denied adds nothing here, though hasPermission(module) still matches
            // it by name.
            if (grantsAccess(page.flgAcesso) && !page.desPagina.isEmpty())
                m_allowedPages.insert(pageKey(module.desModulo, page.desPagina));
        }
    }
}

QString AuthStore::userName() const
{
    if (!m_user)
        return {};
    return m_user->nome.isEmpty() ? m_user->username : m_user->nome;
}

QString AuthStore::userEmail() const
{
    return m_user ? m_user->email : QString();
}

// Matches the module name only and ignores page flags, so a module whose pages are all denied
// still returns true.
bool AuthStore::hasPermission(const QString &module) const
{
    if (module.isEmpty() || !m_user)
        return false;
    const QString wanted = normalizeName(module);
    return std::any_of(m_user->lstModulos.cbegin(), m_user->lstModulos.cend(),
                       [&](const Modulo &m) { return normalizeName(m.desModulo) == wanted; });
}

bool AuthStore::hasPermission(const QString &module, const QString &page) const
{
    if (module.isEmpty())
        return false;
    // Checks only the precomputed set and never looks at m_user. An empty module name is rejected
    // before any key is built.
    return m_allowedPages.contains(pageKey(module, page));
}

bool AuthStore::canAccessModule(const QString &name) const
{
    if (!m_user)
        return false;
    const QString wanted = normalizeName(name);
    // True when the module's name matches regardless of flags, or when a granted page matches by
    // its name or its controller.
    for (const Modulo &module : m_user->lstModulos) {
        if (normalizeName(module.desModulo) == wanted)
            return true;
        for (const Pagina &page : module.lstPaginas) {
            if (grantsAccess(page.flgAcesso)
                && (normalizeName(page.desPagina) == wanted || normalizeName(page.controllerPagina) == wanted))
                return true;
        }
    }
    return false;
}

QString AuthStore::pageKey(const QString &module, const QString &page)
{
    return normalizeName(module) + QStringLiteral("::") + normalizeName(page);
}

bool AuthStore::grantsAccess(const QString &flag)
{
    // The check ignores case, so "y", "e" and "q" also grant. Any other flag, the empty one
    // included, denies.
    const QString upper = flag.toUpper();
    return upper == QLatin1String("Y") || upper == QLatin1String("E") || upper == QLatin1String("Q");
}

// Used by login and by a successful checkAuth. The page set is rebuilt before the user is stored,
// so persist writes a user and pages that match.
void AuthStore::signIn(const SessionUser &user)
{
    rebuildPermissions(user.lstModulos);
    m_user = user;
    m_isAuthenticated = true;
    m_isLoading = false;
    m_error.clear();
    notify(true);
}

void AuthStore::signOutLocally()
{
    m_user.reset();
    m_codigoEmpresa.clear();
    m_isAuthenticated = false;
    m_isLoading = false;
    m_error.clear();
    m_allowedPages.clear();
    notify(true);
    // signedOut comes after notify, so listeners see the cleared state already persisted.
    Q_EMIT signedOut();
}

void AuthStore::restore()
{
    // A missing key leaves the defaults. Unreadable JSON or a missing state object gives an empty
    // object, so every field below falls back to its default.
    const std::optional<QString> stored = m_storage.value(storageKey);
    if (!stored)
        return;
    const QJsonObject state =
        JsonText::parse(stored->toUtf8()).value_or(QJsonValue()).toObject().value(QStringLiteral("state")).toObject();
    if (const QJsonValue user = state.value(QStringLiteral("user")); user.isObject())
        m_user = SessionUser::fromJson(user.toObject());
    // The stored flag counts only when a user object was restored: {isAuthenticated: true} without
    // a user restores as signed out.
    m_isAuthenticated = state.value(QStringLiteral("isAuthenticated")).toBool() && m_user.has_value();
    m_codigoEmpresa = state.value(QStringLiteral("codigoEmpresa")).toString();
    // Stored page keys are taken as they stand, not rebuilt from the user's modules.
    for (const QJsonValue &key : state.value(QStringLiteral("allowedPages")).toArray())
        m_allowedPages.insert(key.toString());
}

void AuthStore::persist() const
{
    QJsonArray pages;
    // Sorting makes the written JSON independent of QSet's iteration order, so an unchanged state
    // serialises to the same text.
    QStringList sorted(m_allowedPages.cbegin(), m_allowedPages.cend());
    sorted.sort();
    for (const QString &key : sorted)
        pages.append(key);
    const QJsonObject state{{QStringLiteral("user"), m_user ? QJsonValue(m_user->toJson()) : QJsonValue()},
                            {QStringLiteral("isAuthenticated"), m_isAuthenticated},
                            {QStringLiteral("allowedPages"), pages},
                            {QStringLiteral("codigoEmpresa"), m_codigoEmpresa}};
    const QJsonObject document{{QStringLiteral("state"), state}, {QStringLiteral("version"), 0}};
    if (!m_storage.setValue(storageKey, QString::fromUtf8(JsonText::serialize(document))))
        qCWarning(lcSession) << "Erro ao salvar dados de autenticação:" << storageKey;
}

void AuthStore::notify(bool userRecordChanged)
{
    // Persisting before emitting lets a slot that reads the storage see the new state.
    persist();
    Q_EMIT changed();
    if (userRecordChanged)
        Q_EMIT userChanged();
}
