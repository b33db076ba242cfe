/*
 * Converts a user account between its server JSON and the struct. Reading fills every field, and
 * isActive falls back to "Y" when it is absent or not a string. Writing always sends the five
 * identity fields but leaves out any audit timestamp that is empty.
 */
#include "services/Usuario.h"

Usuario Usuario::fromJson(const QJsonObject &json)
{
    Usuario usuario;
    usuario.idUsuario = json.value(QStringLiteral("idUsuario")).toInt();
    usuario.nome = json.value(QStringLiteral("nome")).toString();
    usuario.email = json.value(QStringLiteral("email")).toString();
    usuario.username = json.value(QStringLiteral("username")).toString();
    usuario.isActive = json.value(QStringLiteral("isActive")).toString(QStringLiteral("Y"));
    usuario.createdAt = json.value(QStringLiteral("createdAt")).toString();
    usuario.updatedAt = json.value(QStringLiteral("updatedAt")).toString();
    usuario.updatedBy = json.value(QStringLiteral("updatedBy")).toString();
    return usuario;
}

QJsonObject Usuario::toJson() const
{
    QJsonObject json{{QStringLiteral("idUsuario"), idUsuario},
                     {QStringLiteral("nome"), nome},
                     {QStringLiteral("email"), email},
                     {QStringLiteral("username"), username},
                     {QStringLiteral("isActive"), isActive}};
    // Audit fields are added only when non-empty, so an account never read from the server sends
    // no createdAt, updatedAt or updatedBy keys; UsuarioService::updateBody copies only the keys
    // found here.
    for (const auto &[key, value] : {std::pair(QStringLiteral("createdAt"), createdAt),
                                     std::pair(QStringLiteral("updatedAt"), updatedAt),
                                     std::pair(QStringLiteral("updatedBy"), updatedBy)}) {
        if (!value.isEmpty())
            json.insert(key, value);
    }
    return json;
}
