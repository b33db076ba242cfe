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

bool AccessPolicy::grants(const QStringList &flags, AccessLevel level)
{
    for (const QString &flag : flags) {
        if (levelOfFlag(flag) >= level)
            return true;
    }
    return false;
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
    // Every route accepts a few pages (customers are read from four screens);
    // one statement asks for all of them, where one per page made a user
    // with rights on the last page pay for all the others on every request.
    QVariantList binds{userId};
    for (const QString &page : access.pages)
        binds << page;
    auto lease = m_database.lease();
    QSqlQuery &query = Sql::execCached(
        lease.db(),
        QStringLiteral("SELECT pm.flg_acesso FROM permissoes pm JOIN paginas p ON p.cod_pagina = pm.cod_pagina"
                       " WHERE pm.id_usuario = ? AND p.des_pagina IN (%1)")
            .arg(QStringLiteral("?, ").repeated(access.pages.size() - 1) + u'?'),
        binds);
    bool allowed = false;
    while (!allowed && query.next())
        allowed = levelOfFlag(query.value(0).toString()) >= access.level;
    query.finish();
    return allowed;
}
