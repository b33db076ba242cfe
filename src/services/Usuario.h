#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// A user account of the company. Passwords are never part of it: they only
// travel towards the server, in the bodies the service builds.
struct Usuario
{
    int idUsuario = 0;
    QString nome;
    QString email;
    QString username;
    QString isActive = QStringLiteral("Y");
    QString createdAt;
    QString updatedAt;
    QString updatedBy;

    static Usuario fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

// A new account as the editor creates it.
struct NovoUsuario
{
    QString nome;
    QString username;
    QString email;
    QString password;
    QString isActive = QStringLiteral("Y");
    std::optional<QJsonValue> roles;
};

// The fields an update changes; the others keep the stored values. A blank
// password leaves the password as it is.
struct UsuarioChanges
{
    std::optional<QString> nome;
    std::optional<QString> email;
    std::optional<QString> username;
    std::optional<QString> isActive;
    std::optional<QString> password;
};
