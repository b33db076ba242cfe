#include "auth/AccessPolicy.h"

#include "platform/Database.h"
#include "platform/Sql.h"

AccessPolicy::AccessPolicy(Database &database)
    : m_database(database)
{
}

AccessLevel AccessPolicy::levelOfFlag(const QString &flag)
{
    const QString upper = flag.trimmed().toUpper();
    if (upper == u"E")
        return AccessLevel::Write;
    if (upper == u"Q" || upper == u"Y")
        return AccessLevel::Read;
    return AccessLevel::None;
}

AccessLevel AccessPolicy::levelOn(qint64 userId, const QString &page)
{
    auto lease = m_database.lease();
    QSqlQuery &query =
        Sql::execCached(lease.db(),
                  QStringLiteral(
                      "SELECT pm.flg_acesso FROM permissoes pm JOIN paginas p ON p.cod_pagina = pm.cod_pagina"
                      " WHERE pm.id_usuario = ? AND p.des_pagina = ?"),
                  {userId, page});
    const AccessLevel level = query.next() ? levelOfFlag(query.value(0).toString()) : AccessLevel::None;
    query.finish();
    return level;
}

bool AccessPolicy::allows(qint64 userId, const Access &access)
{
    if (access.pages.isEmpty())
        return true;
    for (const QString &page : access.pages) {
        if (levelOn(userId, page) >= access.level)
            return true;
    }
    return false;
}
