#pragma once

#include "session/Credentials.h"

#include <QString>

// The checks of the sign-in form, all at once, and the credentials they let through.
struct LoginForm
{
    QString codigoEmpresa;
    QString username;
    QString password;

    struct Errors
    {
        QString codigoEmpresa;
        QString username;
        QString password;

        bool any() const { return !codigoEmpresa.isEmpty() || !username.isEmpty() || !password.isEmpty(); }
    };

    Errors validate() const;
    // Trimmed user name, the password exactly as typed, the company code
    // trimmed and in upper case.
    Credentials credentials() const;
};
