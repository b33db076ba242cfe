/*
 * Reads and writes the permissoes rows holding each user's flag per page, on a connection the
 * caller supplies. moduleTree joins every page to its module and to the user's row, with 'N' where
 * the user has no row. set updates one flag or inserts it, and editsAnyOf looks for an 'E' among
 * several pages.
 */
#include "auth/PermissionStore.h"

#include "platform/Sql.h"

#include <QDateTime>
#include <QJsonObject>

namespace PermissionStore {

QJsonArray moduleTree(QSqlDatabase &db, qint64 userId)
{
    QSqlQuery query = Sql::exec(
        db,
        QStringLiteral("SELECT m.cod_modulo, m.des_modulo, p.cod_pagina, p.controller, p.des_pagina,"
                       " COALESCE(pm.flg_acesso, 'N') FROM paginas p"
                       " JOIN modulos m ON m.cod_modulo = p.cod_modulo"
                       " LEFT JOIN permissoes pm ON pm.cod_pagina = p.cod_pagina AND pm.id_usuario = ?"
                       " ORDER BY m.cod_modulo, p.cod_pagina"),
        {userId});
    // The rows come sorted by module, so each module's pages arrive together. A new module code
    // closes the current object, attaches its pages and opens the next.
    QJsonArray modules;
    QJsonObject module;
    QJsonArray pages;
    while (query.next()) {
        const int codModulo = query.value(0).toInt();
        if (module.value(QStringLiteral("codModulo")).toInt() != codModulo) {
            if (!module.isEmpty()) {
                module.insert(QStringLiteral("lstPaginas"), pages);
                modules.append(module);
            }
            module = QJsonObject{{"codModulo", codModulo}, {"desModulo", query.value(1).toString()}};
            pages = QJsonArray();
        }
        pages.append(QJsonObject{{"codPagina", query.value(2).toInt()},
                                 {"codModulo", codModulo},
                                 {"controllerPagina", query.value(3).toString()},
                                 {"desPagina", query.value(4).toString()},
                                 {"flgAcesso", query.value(5).toString()}});
    }
    // The last module has no successor to close it. With no rows, the result stays an empty array.
    if (!module.isEmpty()) {
        module.insert(QStringLiteral("lstPaginas"), pages);
        modules.append(module);
    }
    return modules;
}

void set(QSqlDatabase &db, qint64 userId, int codPagina, const QString &flag, const QString &by)
{
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    QSqlQuery updated =
        Sql::exec(db,
                  QStringLiteral("UPDATE permissoes SET flg_acesso = ?, updated_at = ?, updated_by = ?"
                                 " WHERE id_usuario = ? AND cod_pagina = ?"),
                  {flag, now, by, userId, codPagina});
    // An update that matched no row means the user has none for this page yet, so one is inserted
    // with the same time and author.
    if (updated.numRowsAffected() > 0)
        return;
    Sql::exec(
        db,
        QStringLiteral("INSERT INTO permissoes (id_usuario, cod_pagina, flg_acesso, created_at, updated_by)"
                       " VALUES (?, ?, ?, ?, ?)"),
        {userId, codPagina, flag, now, by});
}

bool editsAnyOf(QSqlDatabase &db, qint64 userId, const QStringList &pages)
{
    for (const QString &page : pages) {
        QSqlQuery query = Sql::exec(
            db,
            QStringLiteral("SELECT pm.flg_acesso FROM permissoes pm JOIN paginas p ON p.cod_pagina = pm.cod_pagina"
                           " WHERE pm.id_usuario = ? AND p.des_pagina = ?"),
            {userId, page});
        // The flag is trimmed and upper-cased as levelOfFlag does it, so " e" also edits. The
        // first page found with it ends the search; an empty list gives false.
        if (query.next() && query.value(0).toString().trimmed().toUpper() == u"E")
            return true;
    }
    return false;
}

} // namespace PermissionStore
