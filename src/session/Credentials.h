/*
 * Plain value bundle of user name, password and company code for signing in.
 */
#pragma once

#include <QString>

struct Credentials
{
    QString username;
    QString password;
    QString codigoEmpresa;
};
