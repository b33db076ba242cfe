#pragma once

#include "api/ListQuery.h"
#include "api/PagedResult.h"
#include "components/RequestCache.h"
#include "services/Usuario.h"

#include <QCoroTask>

class ApiConfig;
class HttpClient;

// The user accounts on the server (/api/Usuarios), the signed-in user's own
// record included. Failures end in the service's fixed messages.
class UsuarioService
{
public:
    struct Created
    {
        QString message;
        std::optional<Usuario> usuario;
    };

    UsuarioService(HttpClient &http, const ApiConfig &config, RequestCache &cache);

    QCoro::Task<PagedResult<Usuario>> getAllUsuarios(ListQuery query);
    QCoro::Task<Usuario> getUsuarioById(int idUsuario);
    // Writes; once one succeeds the user lists (and the user) are stale.
    QCoro::Task<Created> createUsuario(NovoUsuario usuario);
    QCoro::Task<QString> updateUsuario(int idUsuario, UsuarioChanges changes);
    QCoro::Task<QString> deleteUsuario(int idUsuario);
    QCoro::Task<Usuario> getMeUsuario();
    QCoro::Task<QString> updateMeUsuario(UsuarioChanges changes);
    QCoro::Task<QList<Usuario>> searchUsuarios(QString nome);

    // The update body: the stored record with the changes over it; the
    // password only when one is given and is not blank.
    static QJsonObject updateBody(const Usuario &current, const UsuarioChanges &changes);
    static QJsonObject createBody(const NovoUsuario &usuario);

    static QJsonArray listsKey() { return {QStringLiteral("usuarios"), QStringLiteral("list")}; }
    static QJsonArray listKey(const ListQuery &query);
    static QJsonArray detailKey(int idUsuario);
    RequestCache::Fetcher listFetcher(const ListQuery &query);

private:
    QString url(const QString &suffix) const;
    QCoro::Task<PagedResult<QJsonObject>> fetchListPage(ListQuery query, const char *logLine, QString message);
    QCoro::Task<Usuario> readRecord(QString path);
    QCoro::Task<QString> putChanges(QString readPath, QString writePath, UsuarioChanges changes);
    QCoro::Task<Created> postUsuario(NovoUsuario usuario);
    QCoro::Task<QString> sendDelete(int idUsuario);

    HttpClient &m_http;
    const ApiConfig &m_config;
    RequestCache &m_cache;
};
