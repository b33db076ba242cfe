#pragma once

#include "api/ListQuery.h"
#include "services/PermissaoPagina.h"

#include <QCoroTask>
#include <QList>

class ApiConfig;
class HttpClient;

// The page permissions of users on the server (/api/Permissoes); not cached.
class PermissaoService
{
public:
    PermissaoService(HttpClient &http, const ApiConfig &config);

    // The list parameters go with IdUsuario.
    QCoro::Task<QList<PermissaoPagina>> getPermissoesByUsuario(int idUsuario, ListQuery query);
    // Writes the given rows only.
    QCoro::Task<> updatePermissoesUsuario(int idUsuario, QList<PermissaoPagina> rows);

private:
    QCoro::Task<QList<PermissaoPagina>> fetch(int idUsuario, ListQuery query);
    QCoro::Task<> put(int idUsuario, QList<PermissaoPagina> rows);

    HttpClient &m_http;
    const ApiConfig &m_config;
};
