#pragma once

#include <QList>
#include <QString>

class AuthStore;

// The shortcuts of the dashboard and of the start page, each shown only to
// users with the permission for its module and page.
struct InicioShortcut
{
    QString label; // also the page it opens
    QString module;
    QString description;
};

namespace InicioShortcuts {
QList<InicioShortcut> dashboard(const AuthStore &auth);
QList<InicioShortcut> welcome(const AuthStore &auth);
// The first word of the user's name; empty without a name.
QString firstName(const QString &userName);
} // namespace InicioShortcuts
