/*
 * Serves the user accounts of the caller's company: a paged list, single reads, creation, update
 * and deletion for those with access to the user page, and a profile read and update for any
 * signed-in caller. Passwords are checked by newPassword, hashed by PasswordHasher before any
 * lease is taken, and stored only as the hash. Usernames are compared through a lower-cased
 * username_key so that names differing only in case conflict. A password change, or a deactivation
 * through the admin update, makes SessionManager revoke that user's sessions after the database
 * write, and a created account starts with every page's permission set to N.
 */
#include "resources/UsuariosRoutes.h"

#include "auth/PageCatalog.h"
#include "auth/PasswordHasher.h"
#include "auth/PermissionStore.h"
#include "auth/SessionManager.h"
#include "http/ApiReply.h"
#include "http/HttpError.h"
#include "http/HttpRequest.h"
#include "http/JsonBody.h"
#include "http/ListQuery.h"
#include "http/Router.h"
#include "http/SqlFilter.h"
#include "platform/Database.h"
#include "platform/Sql.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

namespace {
const Access kRead = Access::read({PageCatalog::kUsuarios});
const Access kWrite = Access::write({PageCatalog::kUsuarios});
// Minimum password length, counted on the text as typed, blanks included.
constexpr qsizetype kMinPasswordLength = 6;

// The column order fixes the value indexes that usuarioRow reads, 0 through 7.
const QString kColumns =
    QStringLiteral("id_usuario, nome, email, username, is_active, created_at, updated_at, updated_by");

// Sorting by username uses username_key, the lower-cased copy, so the order ignores case.
const QHash<QString, QString> kSortable{
    {QStringLiteral("idUsuario"), QStringLiteral("id_usuario")},
    {QStringLiteral("nome"), QStringLiteral("LOWER(nome)")},
    {QStringLiteral("email"), QStringLiteral("LOWER(email)")},
    {QStringLiteral("username"), QStringLiteral("username_key")},
    {QStringLiteral("isActive"), QStringLiteral("is_active")},
    {QStringLiteral("createdAt"), QStringLiteral("created_at")},
};

QJsonObject usuarioRow(const QSqlQuery &query)
{
    return QJsonObject{{"idUsuario", query.value(0).toLongLong()}, {"nome", query.value(1).toString()},
                       {"email", query.value(2).toString()},       {"username", query.value(3).toString()},
                       {"isActive", query.value(4).toString()},    {"createdAt", query.value(5).toString()},
                       {"updatedAt", query.value(6).toString()},   {"updatedBy", query.value(7).toString()}};
}

// Matching the company as well makes a user of another company answer the same 404 as a missing
// one.
QJsonObject readUsuario(QSqlDatabase &db, qint64 companyId, qint64 idUsuario)
{
    QSqlQuery query = Sql::exec(
        db, QStringLiteral("SELECT %1 FROM usuarios WHERE id_usuario = ? AND cod_empresa = ?").arg(kColumns),
        {idUsuario, companyId});
    if (!query.next())
        throw HttpError::notFound(QStringLiteral("Usuário não encontrado."));
    return usuarioRow(query);
}

QString checkedEmail(const JsonFields &body)
{
    const QString email = body.requiredText(QStringLiteral("email"));
    static const QRegularExpression form(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"));
    if (!form.match(email).hasMatch())
        throw HttpError::badRequest(QStringLiteral("Email inválido."));
    return email;
}

QString checkedUsername(const JsonFields &body)
{
    const QString username = body.requiredText(QStringLiteral("username"), 50);
    // Only ASCII letters, digits and . _ @ - are accepted, so the lower-cased key built from it is
    // predictable.
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9._@-]+$"));
    if (!form.match(username).hasMatch())
        throw HttpError::badRequest(
            QStringLiteral("O username aceita apenas letras, números, ponto, hífen, arroba e sublinhado."));
    return username;
}

// A new password exactly as typed (blanks count), or empty when none is given.
QString newPassword(const JsonFields &body, const QString &key)
{
    // An absent or null field means no new password, and so does a string of blanks only, e.g. "
    // ". Otherwise the exact text counts: "  abc " has 6 characters and passes, "12345" fails.
    const QJsonValue value = body.object().value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isString())
        throw HttpError::badRequest(QStringLiteral("O campo %1 deve ser um texto.").arg(key));
    const QString password = value.toString();
    if (password.trimmed().isEmpty())
        return {};
    if (password.size() < kMinPasswordLength || password.size() > 256)
        throw HttpError::badRequest(QStringLiteral("A senha deve ter entre 6 e 256 caracteres."));
    return password;
}

// Compares the lower-cased name with username_key, so "Ana" conflicts with an existing "ana".
// Creation passes 0; an update passes the user's own id, so keeping one's own name is not a
// conflict.
void requireFreeUsername(QSqlDatabase &db, qint64 companyId, const QString &username, qint64 exceptUser)
{
    QSqlQuery query = Sql::exec(
        db,
        QStringLiteral(
            "SELECT 1 FROM usuarios WHERE cod_empresa = ? AND username_key = ? AND id_usuario <> ?"),
        {companyId, username.toLower(), exceptUser});
    if (query.next())
        throw HttpError::conflict(QStringLiteral("Já existe um usuário com este username."));
}
} // namespace

UsuariosRoutes::UsuariosRoutes(Database &database, const PasswordHasher &hasher, SessionManager &sessions)
    : m_database(database)
    , m_hasher(hasher)
    , m_sessions(sessions)
{
}

void UsuariosRoutes::registerRoutes(Router &router)
{
    router.get("/api/Usuarios/v1", kRead,
               [this](const HttpRequest &req, HttpResponse &res, const Caller &caller) {
                   const ListQuery list = ListQuery::parse(req, kSortable, QStringLiteral("LOWER(nome) ASC"),
                                                           QStringLiteral("id_usuario"));
                   SqlFilter filter;
                   filter.addEquals(QStringLiteral("cod_empresa"), caller.companyId);
                   // The general filter searches name, e-mail and username together; the per-field
                   // parameters below each add their own condition.
                   if (!list.defFilter().isEmpty())
                       filter.addContains(
                           {QStringLiteral("nome"), QStringLiteral("email"), QStringLiteral("username")},
                           list.defFilter());
                   for (const QString &key :
                        {QStringLiteral("nome"), QStringLiteral("email"), QStringLiteral("username")}) {
                       if (!list.param(key).isEmpty())
                           filter.addContains({key}, list.param(key));
                   }
                   if (const QString active = list.flagParam(QStringLiteral("isActive")); !active.isEmpty())
                       filter.addEquals(QStringLiteral("is_active"), active);
                   auto lease = m_database.lease();
                   qint64 total = 0;
                   QSqlQuery query =
                       list.fetch(lease.db(), kColumns, QStringLiteral("usuarios"), filter, &total);
                   QJsonArray rows;
                   while (query.next())
                       rows.append(usuarioRow(query));
                   ApiReply::page(res, rows, list.pagination(total),
                                  QStringLiteral("Usuários carregados com sucesso."));
               });

    // Any signed-in caller may read their own record, found by the session's user id.
    router.get("/api/Usuarios/v1/me", Access::session(),
               [this](const HttpRequest &, HttpResponse &res, const Caller &caller) {
                   auto lease = m_database.lease();
                   ApiReply::ok(res, QJsonArray{readUsuario(lease.db(), caller.companyId, caller.userId)},
                                QStringLiteral("Usuário carregado com sucesso."));
               });

    // The profile changes name, e-mail and password; the sign-in name and
    // the active flag are the administrator's to change.
    router.put("/api/Usuarios/v1/me", Access::session(),
               [this](const HttpRequest &req, HttpResponse &res, const Caller &caller) {
                   const JsonFields body(JsonBody::object(req));
                   const QString nome = body.requiredText(QStringLiteral("nome"));
                   const QString email = checkedEmail(body);
                   // The profile takes the new password from the senhaHash field as plain text; it
                   // is hashed before the database is leased.
                   const QString password = newPassword(body, QStringLiteral("senhaHash"));
                   const QString hash = password.isEmpty() ? QString() : m_hasher.hash(password);
                   {
                       auto lease = m_database.lease();
                       // COALESCE with a null hash keeps the stored hash when no new password was
                       // sent.
                       Sql::exec(
                           lease.db(),
                           QStringLiteral("UPDATE usuarios SET nome = ?, email = ?, senha_hash = COALESCE(?, "
                                          "senha_hash), updated_at = ?,"
                                          " updated_by = ? WHERE id_usuario = ?"),
                           {nome, email, Sql::nullIfEmpty(hash), Sql::now(), caller.username, caller.userId});
                   }
                   // Sessions are revoked only after the update's lease block has closed, and a
                   // fresh lease is taken below for the read-back.
                   if (!hash.isEmpty())
                       m_sessions.revokeAllOf(caller.userId, caller.sessionId);
                   auto lease = m_database.lease();
                   ApiReply::ok(res, QJsonArray{readUsuario(lease.db(), caller.companyId, caller.userId)},
                                QStringLiteral("Dados atualizados com sucesso."));
               });

    router.get(R"(/api/Usuarios/v1/(\d+))", kRead,
               [this](const HttpRequest &req, HttpResponse &res, const Caller &caller) {
                   auto lease = m_database.lease();
                   ApiReply::ok(res,
                                QJsonArray{readUsuario(lease.db(), caller.companyId, Router::idParam(req))},
                                QStringLiteral("Usuário carregado com sucesso."));
               });

    // Creation reads the password from desSenha, while both updates read senhaHash.
    router.post(
        "/api/Usuarios/v1", kWrite,
        [this](const HttpRequest &req, HttpResponse &res, const Caller &caller) {
            const JsonFields body(JsonBody::object(req));
            const QString nome = body.requiredText(QStringLiteral("nome"));
            const QString email = checkedEmail(body);
            const QString username = checkedUsername(body);
            const QString isActive = body.code(
                QStringLiteral("isActive"), {QStringLiteral("Y"), QStringLiteral("N")}, QStringLiteral("Y"));
            const QString password = newPassword(body, QStringLiteral("desSenha"));
            // newPassword answers empty for an absent or blank password, which is an error only
            // when creating.
            if (password.isEmpty())
                throw HttpError::badRequest(QStringLiteral("Senha é obrigatória para novo usuário."));
            const QString hash = m_hasher.hash(password);

            auto lease = m_database.lease();
            // The username check, the insert and the permission rows run in one transaction, so a
            // failure in any of them commits none.
            Sql::Transaction transaction(lease.db());
            requireFreeUsername(lease.db(), caller.companyId, username, 0);
            QSqlQuery insert = Sql::exec(
                lease.db(),
                QStringLiteral(
                    "INSERT INTO usuarios (cod_empresa, nome, email, username, username_key, senha_hash,"
                    " is_active, created_at, updated_by) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id_usuario"),
                {caller.companyId, nome, email, username, username.toLower(), hash, isActive, Sql::now(),
                 caller.username});
            // RETURNING gives the new id that the permission rows and the read-back need.
            const qint64 idUsuario = Sql::insertedId(insert);
            // A new account starts without access; its rights are granted next.
            for (const PageCatalog::Module &module : PageCatalog::modules()) {
                for (const PageCatalog::Page &page : module.pages)
                    PermissionStore::set(lease.db(), idUsuario, page.codPagina, QStringLiteral("N"),
                                         caller.username);
            }
            transaction.commit();
            ApiReply::ok(res, QJsonArray{readUsuario(lease.db(), caller.companyId, idUsuario)},
                         QStringLiteral("Usuário criado com sucesso"), 201);
        });

    router.put(
        R"(/api/Usuarios/v1/(\d+))", kWrite,
        [this](const HttpRequest &req, HttpResponse &res, const Caller &caller) {
            const qint64 idUsuario = Router::idParam(req);
            const JsonFields body(JsonBody::object(req));
            const QString nome = body.requiredText(QStringLiteral("nome"));
            const QString email = checkedEmail(body);
            const QString username = checkedUsername(body);
            const QString isActive = body.code(
                QStringLiteral("isActive"), {QStringLiteral("Y"), QStringLiteral("N")}, QStringLiteral("Y"));
            // The self-deactivation check runs before any hashing or database work.
            if (idUsuario == caller.userId && isActive == u"N")
                throw HttpError::conflict(QStringLiteral("Você não pode desativar o próprio usuário."));
            const QString password = newPassword(body, QStringLiteral("senhaHash"));
            const QString hash = password.isEmpty() ? QString() : m_hasher.hash(password);
            {
                auto lease = m_database.lease();
                // The existence check, the name check and the update run in one transaction;
                // readUsuario answers 404 for a user of another company before anything is
                // written.
                Sql::Transaction transaction(lease.db());
                readUsuario(lease.db(), caller.companyId, idUsuario);
                requireFreeUsername(lease.db(), caller.companyId, username, idUsuario);
                Sql::exec(
                    lease.db(),
                    QStringLiteral("UPDATE usuarios SET nome = ?, email = ?, username = ?, username_key = ?, "
                                   "is_active = ?,"
                                   " senha_hash = COALESCE(?, senha_hash), updated_at = ?, updated_by = ?"
                                   " WHERE id_usuario = ? AND cod_empresa = ?"),
                    {nome, email, username, username.toLower(), isActive, Sql::nullIfEmpty(hash), Sql::now(),
                     caller.username, idUsuario, caller.companyId});
                transaction.commit();
            }
            // A new password or a deactivation ends the sessions opened before it.
            if (!hash.isEmpty() || isActive == u"N")
                m_sessions.revokeAllOf(idUsuario, caller.sessionId);
            auto lease = m_database.lease();
            ApiReply::ok(res, QJsonArray{readUsuario(lease.db(), caller.companyId, idUsuario)},
                         QStringLiteral("Usuário atualizado com sucesso"));
        });

    router.del(R"(/api/Usuarios/v1/(\d+))", kWrite,
               [this](const HttpRequest &req, HttpResponse &res, const Caller &caller) {
                   const qint64 idUsuario = Router::idParam(req);
                   // Refused before the database is touched, so a caller can never delete the
                   // account they are signed in with.
                   if (idUsuario == caller.userId)
                       throw HttpError::conflict(QStringLiteral("Você não pode excluir o próprio usuário."));
                   auto lease = m_database.lease();
                   // Called only for its 404 when the user is not in the caller's company.
                   readUsuario(lease.db(), caller.companyId, idUsuario);
                   Sql::exec(lease.db(),
                             QStringLiteral("DELETE FROM usuarios WHERE id_usuario = ? AND cod_empresa = ?"),
                             {idUsuario, caller.companyId});
                   ApiReply::ok(res, QJsonValue::Null, QStringLiteral("Usuário excluído com sucesso"));
               });
}
