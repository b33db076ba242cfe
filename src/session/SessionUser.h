#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

// A page of a module with the user's access to it: "E" full, "Q" or "Y" view
// only, "N" or empty none (compared without regard to case).
struct Pagina
{
    int codPagina = 0;
    int codModulo = 0;
    QString controllerPagina;
    QString desPagina;
    QString flgAcesso;

    static Pagina fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const Pagina &) const = default;
};

struct Modulo
{
    int codModulo = 0;
    QString desModulo;
    QList<Pagina> lstPaginas;

    static Modulo fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const Modulo &) const = default;
};

// The signed-in user's profile as the login answers it. Only these fields are
// kept: token fields the server may add are never stored.
struct SessionUser
{
    QJsonValue idUsuario; // as the server sends it, number or text
    QString nome;
    QString username;
    QString email;
    QList<Modulo> lstModulos;

    static SessionUser fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const SessionUser &) const = default;
};

namespace Modulos {
QList<Modulo> fromJson(const QJsonValue &json);
QJsonArray toJson(const QList<Modulo> &modules);
} // namespace Modulos
