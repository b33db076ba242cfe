/*
 * Converts pages, modules and the session user to and from JSON objects, using the same keys in
 * both directions. Lists are converted element by element. A missing or wrongly typed key becomes
 * an empty string or 0. idUsuario is kept as a raw QJsonValue, so a number or a text id passes
 * through unchanged.
 */
#include "session/SessionUser.h"

#include <QJsonArray>

namespace {
QString text(const QJsonObject &json, const char *key)
{
    // A missing or non-string value gives an empty string.
    return json.value(QLatin1String(key)).toString();
}
int number(const QJsonObject &json, const char *key)
{
    // A missing value, or a number sent as text such as "7", reads as 0.
    return json.value(QLatin1String(key)).toInt();
}
} // namespace

Pagina Pagina::fromJson(const QJsonObject &json)
{
    // The brace order must follow Pagina's field order: codPagina, codModulo, controllerPagina,
    // desPagina, flgAcesso.
    return {number(json, "codPagina"), number(json, "codModulo"), text(json, "controllerPagina"),
            text(json, "desPagina"), text(json, "flgAcesso")};
}

QJsonObject Pagina::toJson() const
{
    return {{QStringLiteral("codPagina"), codPagina},
            {QStringLiteral("codModulo"), codModulo},
            {QStringLiteral("controllerPagina"), controllerPagina},
            {QStringLiteral("desPagina"), desPagina},
            {QStringLiteral("flgAcesso"), flgAcesso}};
}

Modulo Modulo::fromJson(const QJsonObject &json)
{
    // Pages start empty. When "lstPaginas" is not an array the module has none.
    Modulo modulo{number(json, "codModulo"), text(json, "desModulo"), {}};
    for (const QJsonValue &page : json.value(QStringLiteral("lstPaginas")).toArray())
        modulo.lstPaginas.append(Pagina::fromJson(page.toObject()));
    return modulo;
}

QJsonObject Modulo::toJson() const
{
    QJsonArray pages;
    for (const Pagina &page : lstPaginas)
        pages.append(page.toJson());
    return {{QStringLiteral("codModulo"), codModulo},
            {QStringLiteral("desModulo"), desModulo},
            {QStringLiteral("lstPaginas"), pages}};
}

SessionUser SessionUser::fromJson(const QJsonObject &json)
{
    // The order must follow SessionUser's fields: idUsuario, nome, username, email, lstModulos.
    return {json.value(QStringLiteral("idUsuario")), text(json, "nome"), text(json, "username"), text(json, "email"),
            Modulos::fromJson(json.value(QStringLiteral("lstModulos")))};
}

QJsonObject SessionUser::toJson() const
{
    return {{QStringLiteral("idUsuario"), idUsuario},
            {QStringLiteral("nome"), nome},
            {QStringLiteral("username"), username},
            {QStringLiteral("email"), email},
            {QStringLiteral("lstModulos"), Modulos::toJson(lstModulos)}};
}

namespace Modulos {

QList<Modulo> fromJson(const QJsonValue &json)
{
    QList<Modulo> modules;
    // A value that is not an array gives an empty list. An element that is not an object gives a
    // module with 0 and empty fields.
    for (const QJsonValue &module : json.toArray())
        modules.append(Modulo::fromJson(module.toObject()));
    return modules;
}

QJsonArray toJson(const QList<Modulo> &modules)
{
    QJsonArray array;
    for (const Modulo &module : modules)
        array.append(module.toJson());
    return array;
}

} // namespace Modulos
