/*
 * Serves the /api/Auth routes for cookie sessions. A login is split in two. check() runs on the
 * request thread: it reads the body, asks LoginThrottle for both waits, looks the user up and
 * calls takeAddressFailure. The hash then runs as a task on the PasswordHashPool, and finish() in
 * that task records the outcome, sets the cookies and answers through the saved respond callback.
 * returnAddressFailure is called after a successful login and when the pool refuses the task. The
 * validate, refresh and logout routes act only on the access and refresh cookies through
 * SessionManager.
 */
#include "resources/AuthRoutes.h"

#include "auth/LoginThrottle.h"
#include "auth/PasswordHashPool.h"
#include "auth/PasswordHasher.h"
#include "auth/PermissionStore.h"
#include "auth/SessionManager.h"
#include "http/ApiReply.h"
#include "http/Cookies.h"
#include "http/HttpError.h"
#include "http/HttpRequest.h"
#include "http/JsonBody.h"
#include "http/Router.h"
#include "platform/Database.h"
#include "platform/Sql.h"

#include <QJsonObject>

namespace {
// Used as the refresh cookie's path, so the browser sends that cookie only with requests under
// /api/Auth.
const QString kAuthPath = QStringLiteral("/api/Auth");
// One message for an unknown user, an inactive user and a wrong password, so the answer does not
// tell them apart.
const QString kWrongCredentials =
    QStringLiteral("Usuário ou senha incorretos. Verifique suas credenciais e tente novamente.");

struct StoredUser
{
    qint64 id = 0;
    QString passwordHash;
    bool active = false;
};

// The company is matched by its code and the user by the lowercased name against username_key.
// Returns nullopt when no row matches, and active is true only when is_active is "Y".
std::optional<StoredUser> findUser(Database &database, const QString &companyCode, const QString &username)
{
    auto lease = database.lease();
    QSqlQuery query =
        Sql::exec(lease.db(),
                  QStringLiteral("SELECT u.id_usuario, u.senha_hash, u.is_active FROM usuarios u"
                                 " JOIN empresas e ON e.cod_empresa = u.cod_empresa"
                                 " WHERE e.codigo = ? AND u.username_key = ?"),
                  {companyCode, username.toLower()});
    if (!query.next())
        return std::nullopt;
    return StoredUser{query.value(0).toLongLong(), query.value(1).toString(),
                      query.value(2).toString() == u"Y"};
}

// Puts the wait in Retry-After and throws a 429 whose message gives the same number of seconds,
// with the singular word only for 1.
[[noreturn]] void tooManyFailures(HttpResponse &res, qint64 seconds)
{
    res.setHeader("Retry-After", std::to_string(seconds));
    throw HttpError(429,
                    QStringLiteral("Muitas tentativas de login sem sucesso. Aguarde %1 %2 e tente novamente.")
                        .arg(seconds)
                        .arg(seconds == 1 ? QStringLiteral("segundo") : QStringLiteral("segundos")));
}

// Builds the login answer from the user's name, username, email and company code, plus the module
// tree from PermissionStore, all on one leased connection.
QJsonObject sessionUser(Database &database, qint64 userId)
{
    auto lease = database.lease();
    QSqlQuery query =
        Sql::exec(lease.db(),
                  QStringLiteral("SELECT u.nome, u.username, u.email, e.codigo FROM usuarios u"
                                 " JOIN empresas e ON e.cod_empresa = u.cod_empresa WHERE u.id_usuario = ?"),
                  {userId});
    query.next();
    return QJsonObject{{"idUsuario", userId},
                       {"nome", query.value(0).toString()},
                       {"username", query.value(1).toString()},
                       {"email", query.value(2).toString()},
                       {"codigoEmpresa", query.value(3).toString()},
                       {"lstModulos", PermissionStore::moduleTree(lease.db(), userId)}};
}
} // namespace

// A login between its checks and its password hash.
struct AuthRoutes::Attempt
{
    // The per-account throttle key, "COMPANY:username". For example, "acme" and "Maria" give
    // "ACME:maria".
    QString account;
    QString address;
    QString password;
    // Empty when no such user exists. The attempt still goes on to a hash, so the refusal takes
    // the same time.
    std::optional<StoredUser> user;
};

AuthRoutes::AuthRoutes(Database &database, const PasswordHasher &hasher, SessionManager &sessions,
                       LoginThrottle &throttle, PasswordHashPool &hashing, bool secureCookies)
    : m_database(database)
    , m_hasher(hasher)
    , m_sessions(sessions)
    , m_throttle(throttle)
    , m_hashing(hashing)
    , m_secureCookies(secureCookies)
{
}

// Everything up to the hash runs here and refuses what it can; a hash runs
// only within both throttles' budgets.
AuthRoutes::Attempt AuthRoutes::check(const HttpRequest &req, HttpResponse &res)
{
    const JsonFields body(JsonBody::object(req));
    // Uppercased, so the company code matches in any case. The username stays as typed here and is
    // lowercased for the lookup.
    const QString companyCode = body.optionalText(QStringLiteral("codigoEmpresa"), 40).toUpper();
    const QString username = body.optionalText(QStringLiteral("username"), 100);
    const QJsonValue passwordValue = body.object().value(QStringLiteral("password"));
    // The password is taken exactly as typed: blanks may belong to it.
    const QString password = passwordValue.toString();
    // Checking isString refuses a number or an object, which toString would turn into an empty
    // string. The 1024 cap bounds the work of the hash.
    if (companyCode.isEmpty() || username.isEmpty() || !passwordValue.isString() || password.isEmpty() ||
        password.size() > 1024)
        throw HttpError::badRequest(QStringLiteral("Informe o código da empresa, o usuário e a senha."));

    Attempt attempt{companyCode + u':' + username.toLower(), QString::fromStdString(req.remoteAddress),
                    password, std::nullopt};
    // Both waits are checked before the database lookup, so a throttled attempt costs no query.
    if (const qint64 wait = m_throttle.addressWait(attempt.address); wait > 0)
        tooManyFailures(res, wait);
    if (const qint64 wait = m_throttle.secondsToWait(attempt.account, attempt.address); wait > 0)
        tooManyFailures(res, wait);
    // Runs for unknown users too. Whether the user exists only becomes visible at finish().
    attempt.user = findUser(m_database, companyCode, username);
    // Last, as it commits: a retry of what came before must not take twice.
    if (const qint64 wait = m_throttle.takeAddressFailure(attempt.address); wait > 0)
        tooManyFailures(res, wait);
    return attempt;
}

// attempt.user can be empty only when passwordMatches is false, so the short-circuit reaches
// user->active only when a user exists.
void AuthRoutes::finish(const Attempt &attempt, bool passwordMatches, HttpResponse &res)
{
    if (!passwordMatches || !attempt.user->active) {
        // An inactive user with the right password is counted as a failure and gets the same 401
        // as a wrong password.
        m_throttle.recordFailure(attempt.account, attempt.address);
        throw HttpError(401, kWrongCredentials);
    }
    m_throttle.recordSuccess(attempt.account, attempt.address);
    setSessionCookies(res, m_sessions.open(attempt.user->id));
    ApiReply::bare(res, sessionUser(m_database, attempt.user->id));
    // On success the address failure that check() took is given back. On a refusal it stays taken,
    // and recordFailure adds to it.
    m_throttle.returnAddressFailure(attempt.address);
}

void AuthRoutes::login(const std::shared_ptr<const HttpRequest> &req, const RouteTable::Respond &respond)
{
    std::optional<Attempt> checked;
    // RouteTable::run and Router::guarded turn anything check() throws into the refusal reply.
    // checked is set only if check() returns.
    RouteTable::Reply refusal = RouteTable::run(*req, [&](const HttpRequest &r, HttpResponse &res) {
        Router::guarded(r, res, [&](const HttpRequest &, HttpResponse &) { checked = check(r, res); });
    });
    if (!checked) {
        respond(std::move(refusal));
        return;
    }
    // Copied before the attempt is moved into the task, because the 503 path below still needs the
    // address.
    const QString address = checked->address;
    // The task holds the request's shared pointer and a copy of respond, so both outlive this
    // call. The task answers the client itself when the hash is done.
    const bool queued = m_hashing.trySubmit([this, req, respond, attempt = std::move(*checked)] {
        // Unknown users take as long to refuse as wrong passwords.
        const bool matches = attempt.user ? m_hasher.verify(attempt.user->passwordHash, attempt.password)
                                          : (m_hasher.verifyNothing(attempt.password), false);
        respond(RouteTable::run(*req, [&](const HttpRequest &r, HttpResponse &res) {
            Router::guarded(r, res,
                            [&](const HttpRequest &, HttpResponse &out) { finish(attempt, matches, out); });
        }));
    });
    if (queued)
        return;
    // The pool refused the task and no hash will run. The address failure is returned, and the
    // client is told to retry in one second.
    respond(RouteTable::run(*req, [&](const HttpRequest &r, HttpResponse &res) {
        Router::guarded(r, res, [&](const HttpRequest &, HttpResponse &) {
            m_throttle.returnAddressFailure(address);
            throw HttpError(503,
                            QStringLiteral("Muitos logins ao mesmo tempo. Tente novamente em instantes."));
        });
        // Set on res after guarded has dealt with the 503 thrown above.
        res.setHeader("Retry-After", "1");
    }));
}

void AuthRoutes::setSessionCookies(HttpResponse &res, const SessionTokens &tokens) const
{
    // The access cookie goes to every path and lasts as long as the access lifetime.
    res.setHeader("Set-Cookie",
                  Cookies::sessionCookie(Router::kAccessCookie, tokens.access, QStringLiteral("/"),
                                         m_sessions.lifetimes().accessSeconds, m_secureCookies)
                      .toStdString());
    // The refresh token is only ever needed by the session calls.
    res.setHeader("Set-Cookie", Cookies::sessionCookie(Router::kRefreshCookie, tokens.refresh, kAuthPath,
                                                       m_sessions.lifetimes().refreshSeconds, m_secureCookies)
                                    .toStdString());
}

// Empty values with a lifetime of 0, on the same names and paths as setSessionCookies, so both
// cookies are replaced.
void AuthRoutes::clearSessionCookies(HttpResponse &res) const
{
    res.setHeader("Set-Cookie",
                  Cookies::sessionCookie(Router::kAccessCookie, {}, QStringLiteral("/"), 0, m_secureCookies)
                      .toStdString());
    res.setHeader(
        "Set-Cookie",
        Cookies::sessionCookie(Router::kRefreshCookie, {}, kAuthPath, 0, m_secureCookies).toStdString());
}

void AuthRoutes::registerRoutes(Router &router)
{
    // publicPostLater hands over respond, so the login can answer after this handler returns.
    router.publicPostLater("/api/Auth/v1/login",
                           [this](const std::shared_ptr<const HttpRequest> &req,
                                  const RouteTable::Respond &respond) { login(req, respond); });

    // Checks only the access cookie. A missing or rejected session gets a 401.
    router.publicGet("/api/Auth/v1/validate", [this](const HttpRequest &req, HttpResponse &res) {
        const std::optional<Caller> caller =
            m_sessions.authenticate(Cookies::value(req, Router::kAccessCookie));
        if (!caller)
            throw HttpError(401, QStringLiteral("Sessão expirada ou inválida. Faça login novamente."));
        ApiReply::ok(res, QJsonObject{{"idUsuario", caller->userId}, {"username", caller->username}},
                     QStringLiteral("Sessão válida."));
    });

    router.publicPost("/api/Auth/v1/refresh", [this](const HttpRequest &req, HttpResponse &res) {
        const std::optional<SessionTokens> tokens =
            m_sessions.renew(Cookies::value(req, Router::kRefreshCookie));
        // A refused renewal also clears both cookies, so the client stops sending a refresh token
        // that no longer works.
        if (!tokens) {
            clearSessionCookies(res);
            throw HttpError(401, QStringLiteral("Sessão expirada. Faça login novamente."));
        }
        setSessionCookies(res, *tokens);
        // The client only checks that a renewal names its session; the
        // credentials themselves travel in the HttpOnly cookies alone.
        const QJsonObject renewal{{"accessToken", tokens->publicId},
                                  {"expiresIn", m_sessions.lifetimes().accessSeconds}};
        // The session's public id appears both inside data and at the top level of the answer.
        ApiReply::bare(res, QJsonObject{{"success", true},
                                        {"data", renewal},
                                        {"accessToken", tokens->publicId},
                                        {"processMessage", QStringLiteral("Sessão renovada.")}});
    });

    router.publicPost("/api/Auth/v1/logout", [this](const HttpRequest &req, HttpResponse &res) {
        // Both tokens are passed to revoke, and both cookies are cleared afterwards.
        m_sessions.revoke(Cookies::value(req, Router::kAccessCookie),
                          Cookies::value(req, Router::kRefreshCookie));
        clearSessionCookies(res);
        ApiReply::ok(res, QJsonValue::Null, QStringLiteral("Logout realizado com sucesso."));
    });
}
