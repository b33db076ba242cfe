/*
 * Wraps the user-account endpoints. Each public read or write builds its URL from ApiConfig, sends
 * it through HttpClient, and hands the task to guarded with a log line and a failure message.
 * Updates first read the stored record and lay the changes over it, so each update is a GET
 * followed by a PUT. Creating, updating and deleting other users go through invalidating with the
 * cache keys they make stale; changes to the signed-in user's own record do not. listKey,
 * detailKey and listFetcher let RequestCache keep list pages under keys built from the query.
 */
#include "services/UsuarioService.h"

#include "api/ApiConfig.h"
#include "api/ApiEndpoints.h"
#include "api/FirstRecord.h"
#include "api/HttpClient.h"
#include "services/ListReads.h"
#include "services/ServiceCall.h"

using ServiceCall::guarded;

namespace {
// Path of the signed-in user's own record, used both to read and to write it; no cache key is
// built from it.
const QString kMe = QStringLiteral("/v1/me");
} // namespace

UsuarioService::UsuarioService(HttpClient &http, const ApiConfig &config, RequestCache &cache)
    : m_http(http)
    , m_config(config)
    , m_cache(cache)
{
}

QString UsuarioService::url(const QString &suffix) const
{
    return m_config.getUsuariosUrl(suffix);
}

// Shared by getAllUsuarios, searchUsuarios and listFetcher, so every list read goes to the same
// endpoint and callers choose only the log line and message.
QCoro::Task<PagedResult<QJsonObject>> UsuarioService::fetchListPage(ListQuery query, const char *logLine,
                                                                    QString message)
{
    return guarded(ListReads::fetchPage(m_http, m_config, url(ApiEndpoints::USUARIOS::LIST), query), logLine,
                   std::move(message));
}

QCoro::Task<PagedResult<Usuario>> UsuarioService::getAllUsuarios(ListQuery query)
{
    // Rows are mapped to Usuario only after the guarded fetch returns; a failure leaves through
    // the co_await before any mapping.
    co_return PagedResults::map<Usuario>(co_await fetchListPage(std::move(query), "Erro ao buscar usuários:",
                                                                QStringLiteral("Falha ao carregar usuários")),
                                         &Usuario::fromJson);
}

// Left unguarded so each caller wraps it with its own message. When the picked record is not an
// object, toObject gives an empty one and the result is a default Usuario with idUsuario 0.
QCoro::Task<Usuario> UsuarioService::readRecord(QString path)
{
    const QJsonValue answer = co_await m_http.get(path);
    co_return Usuario::fromJson(firstRecord(answer).toObject());
}

QCoro::Task<Usuario> UsuarioService::getUsuarioById(int idUsuario)
{
    return guarded(readRecord(url(ApiEndpoints::USUARIOS::BY_ID(QString::number(idUsuario)))),
                   "Erro ao buscar usuário:", QStringLiteral("Falha ao buscar usuário"));
}

QCoro::Task<Usuario> UsuarioService::getMeUsuario()
{
    return guarded(readRecord(url(kMe)), "Erro ao buscar o próprio usuário:",
                   QStringLiteral("Falha ao carregar dados do seu usuário"));
}

// The password goes out as desSenha here, while updateBody sends it as senhaHash. roles is
// inserted only when set, so an unset optional sends no key at all instead of null.
QJsonObject UsuarioService::createBody(const NovoUsuario &usuario)
{
    QJsonObject body{{QStringLiteral("nome"), usuario.nome},
                     {QStringLiteral("username"), usuario.username},
                     {QStringLiteral("email"), usuario.email},
                     {QStringLiteral("desSenha"), usuario.password},
                     {QStringLiteral("isActive"), usuario.isActive}};
    if (usuario.roles)
        body.insert(QStringLiteral("roles"), *usuario.roles);
    return body;
}

QJsonObject UsuarioService::updateBody(const Usuario &current, const UsuarioChanges &changes)
{
    QJsonObject body{{QStringLiteral("idUsuario"), current.idUsuario},
                     {QStringLiteral("nome"), changes.nome.value_or(current.nome)},
                     {QStringLiteral("email"), changes.email.value_or(current.email)},
                     {QStringLiteral("username"), changes.username.value_or(current.username)},
                     {QStringLiteral("isActive"), changes.isActive.value_or(current.isActive)}};
    // A password made only of spaces counts as blank: "  " sends no senhaHash and the stored
    // password stays. A kept password is sent untrimmed.
    if (changes.password && !changes.password->trimmed().isEmpty())
        body.insert(QStringLiteral("senhaHash"), *changes.password);
    // Audit values go through toJson, so its non-empty rule applies here too: a record read with
    // an empty updatedBy sends no updatedBy key.
    const QJsonObject audit = current.toJson();
    for (const QString &key :
         {QStringLiteral("createdAt"), QStringLiteral("updatedAt"), QStringLiteral("updatedBy")}) {
        if (audit.contains(key))
            body.insert(key, audit.value(key));
    }
    return body;
}

// Reads the current record before the PUT so that fields with no change keep their stored values.
// If the read throws, the PUT is never sent.
QCoro::Task<QString> UsuarioService::putChanges(QString readPath, QString writePath, UsuarioChanges changes)
{
    const Usuario current = co_await readRecord(readPath);
    const QJsonValue answer = co_await m_http.put(writePath, updateBody(current, changes));
    co_return ServiceCall::processMessage(answer);
}

QCoro::Task<UsuarioService::Created> UsuarioService::postUsuario(NovoUsuario usuario)
{
    const QJsonValue answer = co_await guarded(m_http.post(url(ApiEndpoints::USUARIOS::CREATE), createBody(usuario)),
                                               "Erro ao criar usuário:", QStringLiteral("Falha ao criar usuário"));
    Created created;
    created.message = ServiceCall::processMessage(answer);
    const QJsonValue data = answer.toObject().value(QStringLiteral("data"));
    const QJsonArray list = data.toArray();
    // data may be an array or a single value: [] gives no record, [{…}, …] gives its first
    // element, and an object is used as it is. Anything that is not an object leaves usuario
    // empty, while message is still set.
    const QJsonValue record = data.isArray() ? (list.isEmpty() ? QJsonValue() : list.first()) : data;
    if (record.isObject())
        created.usuario = Usuario::fromJson(record.toObject());
    co_return created;
}

QCoro::Task<QString> UsuarioService::sendDelete(int idUsuario)
{
    const QJsonValue answer =
        co_await guarded(m_http.del(url(ApiEndpoints::USUARIOS::BY_ID(QString::number(idUsuario)))),
                         "Erro ao deletar usuário:", QStringLiteral("Falha ao deletar usuário"));
    co_return ServiceCall::processMessage(answer);
}

QCoro::Task<UsuarioService::Created> UsuarioService::createUsuario(NovoUsuario usuario)
{
    // Only the list key is named, since no detail entry can exist for an account before it is
    // created.
    return ServiceCall::invalidating(postUsuario(std::move(usuario)), m_cache, {listsKey()});
}

QCoro::Task<QString> UsuarioService::updateUsuario(int idUsuario, UsuarioChanges changes)
{
    const QString path = url(ApiEndpoints::USUARIOS::BY_ID(QString::number(idUsuario)));
    // Both the list pages and this user's detail entry are named, because the PUT can change
    // fields shown in either.
    return ServiceCall::invalidating(guarded(putChanges(path, path, std::move(changes)), "Erro ao atualizar usuário:",
                                             QStringLiteral("Falha ao atualizar usuário")),
                                     m_cache, {listsKey(), detailKey(idUsuario)});
}

QCoro::Task<QString> UsuarioService::deleteUsuario(int idUsuario)
{
    return ServiceCall::invalidating(sendDelete(idUsuario), m_cache, {listsKey(), detailKey(idUsuario)});
}

// Not wrapped in invalidating, so cached lists or detail entries holding the signed-in user are
// left as they are.
QCoro::Task<QString> UsuarioService::updateMeUsuario(UsuarioChanges changes)
{
    return guarded(putChanges(url(kMe), url(kMe), std::move(changes)), "Erro ao atualizar o próprio usuário:",
                   QStringLiteral("Falha ao atualizar seus dados"));
}

QCoro::Task<QList<Usuario>> UsuarioService::searchUsuarios(QString nome)
{
    // One first page of up to 50 matches filtered by nome. Paging data is dropped and only the
    // items come back, so a 51st match is never returned.
    ListQuery query;
    query.pageNum = 1;
    query.itemsPerPage = 50;
    query.filters = {{QStringLiteral("nome"), nome}};
    co_return PagedResults::map<Usuario>(
        co_await fetchListPage(query, "Erro ao buscar usuários:", QStringLiteral("Falha ao buscar usuários")),
        &Usuario::fromJson)
        .items;
}

QJsonArray UsuarioService::listKey(const ListQuery &query)
{
    // The query's parameters form the third element, so each distinct page or filter gets its own
    // entry. listsKey holds the same first two elements.
    return {QStringLiteral("usuarios"), QStringLiteral("list"), ListReads::keyParameters(query)};
}

QJsonArray UsuarioService::detailKey(int idUsuario)
{
    return {QStringLiteral("usuarios"), QStringLiteral("detail"), idUsuario};
}

RequestCache::Fetcher UsuarioService::listFetcher(const ListQuery &query)
{
    // The lambda captures this and a copy of the query, so the service must outlive every refetch
    // that runs it. The page is turned back into JSON for the cache.
    return [this, query]() -> QCoro::Task<QJsonValue> {
        co_return PagedResults::toJson(
            co_await fetchListPage(query, "Erro ao buscar usuários:", QStringLiteral("Falha ao carregar usuários")));
    };
}
