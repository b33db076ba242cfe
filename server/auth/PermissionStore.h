#pragma once

#include <QJsonArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The stored page rights of users, in the shapes the client reads them.
namespace PermissionStore {

// The permission tree of the login answer: every module of the catalogue
// with every page and the user's flag on it ("N" where none is stored).
QJsonArray moduleTree(QSqlDatabase &db, qint64 userId);

// Sets the flag of one page for a user, creating the row when missing.
void set(QSqlDatabase &db, qint64 userId, int codPagina, const QString &flag, const QString &by);

// Whether the user may still change rights: edit access on at least one of
// the given pages.
bool editsAnyOf(QSqlDatabase &db, qint64 userId, const QStringList &pages);

} // namespace PermissionStore
