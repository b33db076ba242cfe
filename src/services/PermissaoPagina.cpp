/*
 * Converts a permission row between the server's JSON and the shape a write sends. On the way out,
 * the access flag is narrowed to one of three levels.
 */
#include "services/PermissaoPagina.h"

PermissaoPagina PermissaoPagina::fromJson(const QJsonObject &json)
{
    PermissaoPagina row;
    row.codPagina = json.value(QStringLiteral("codPagina")).toInt();
    row.flgAcesso = json.value(QStringLiteral("flgAcesso")).toString();
    row.nome = json.value(QStringLiteral("nome")).toString();
    row.desPagina = json.value(QStringLiteral("desPagina")).toString();
    row.desModulo = json.value(QStringLiteral("desModulo")).toString();
    row.createdAt = json.value(QStringLiteral("createdAt")).toString();
    row.updatedAt = json.value(QStringLiteral("updatedAt")).toString();
    row.updatedBy = json.value(QStringLiteral("updatedBy")).toString();
    return row;
}

QString PermissaoPagina::levelOf(const QString &flag)
{
    // The flag is trimmed and upper-cased before comparing, so " y" and "q" both give "Q". An
    // empty or unknown flag falls through to "N".
    const QString upper = flag.trimmed().toUpper();
    if (upper == u"E")
        return QStringLiteral("E");
    if (upper == u"Q" || upper == u"Y")
        return QStringLiteral("Q");
    return QStringLiteral("N");
}

QJsonObject PermissaoPagina::toWriteJson() const
{
    // flgAcesso is written as level(), never as read, so a row read with "y" goes back as "Q".
    // When nome is empty, desPagina is sent in its place.
    QJsonObject json{{QStringLiteral("codPagina"), codPagina},
                     {QStringLiteral("flgAcesso"), level()},
                     {QStringLiteral("nome"), nome.isEmpty() ? desPagina : nome},
                     {QStringLiteral("desPagina"), desPagina},
                     {QStringLiteral("desModulo"), desModulo}};
    for (const auto &[key, value] : {std::pair(QStringLiteral("createdAt"), createdAt),
                                     std::pair(QStringLiteral("updatedAt"), updatedAt),
                                     std::pair(QStringLiteral("updatedBy"), updatedBy)}) {
        // Empty audit strings are left out of the body entirely rather than sent as empty values.
        if (!value.isEmpty())
            json.insert(key, value);
    }
    return json;
}
