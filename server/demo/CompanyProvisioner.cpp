/*
 * Writes companies and their users straight to the database without a session, and stamps each row
 * with the fixed author "sistema". Company codes are stored and looked up in upper case, so the
 * case the caller uses does not matter. createUser hashes the password, inserts the user as
 * active, then writes one permission row for each page in the catalogue, so a new user has an
 * explicit flag on every page.
 */
#include "demo/CompanyProvisioner.h"

#include "auth/PageCatalog.h"
#include "auth/PasswordHasher.h"
#include "auth/PermissionStore.h"
#include "platform/Sql.h"

namespace {
// Written to updated_by on companies and users and passed as the author of each permission row.
const QString kProvisioner = QStringLiteral("sistema");
} // namespace

CompanyProvisioner::CompanyProvisioner(QSqlDatabase &db, const PasswordHasher &hasher)
    : m_db(db)
    , m_hasher(hasher)
{
}

std::optional<qint64> CompanyProvisioner::findCompany(const QString &code)
{
    QSqlQuery query = Sql::exec(m_db, QStringLiteral("SELECT cod_empresa FROM empresas WHERE codigo = ?"),
                                {code.toUpper()});
    // No matching row means no such company; otherwise the first row's cod_empresa is returned.
    if (!query.next())
        return std::nullopt;
    return query.value(0).toLongLong();
}

qint64 CompanyProvisioner::createCompany(const QString &code, const QString &nome)
{
    QSqlQuery insert = Sql::exec(
        m_db,
        QStringLiteral("INSERT INTO empresas (codigo, nome, created_at, updated_by) VALUES (?, ?, ?, ?) RETURNING cod_empresa"),
        {code.toUpper(), nome, Sql::now(), kProvisioner});
    return Sql::insertedId(insert);
}

qint64 CompanyProvisioner::createUser(qint64 companyId, const User &user)
{
    QSqlQuery insert = Sql::exec(
        m_db,
        QStringLiteral("INSERT INTO usuarios (cod_empresa, nome, email, username, username_key, senha_hash,"
                       " is_active, created_at, updated_by) VALUES (?, ?, ?, ?, ?, ?, 'Y', ?, ?) RETURNING id_usuario"),
        {companyId, user.nome, user.email, user.username, user.username.toLower(),
         m_hasher.hash(user.password), Sql::now(), kProvisioner});
    const qint64 userId = Sql::insertedId(insert);
    // Pages missing from user.rights get "N", so an empty rights map yields "N" on every page.
    for (const PageCatalog::Module &module : PageCatalog::modules()) {
        for (const PageCatalog::Page &page : module.pages) {
            PermissionStore::set(m_db, userId, page.codPagina,
                                 user.rights.value(page.desPagina, QStringLiteral("N")), kProvisioner);
        }
    }
    return userId;
}

QHash<QString, QString> CompanyProvisioner::fullRights()
{
    // Keyed by desPagina, the same key createUser looks up, so passing this map to createUser
    // gives "E" on every catalogue page.
    QHash<QString, QString> rights;
    for (const PageCatalog::Module &module : PageCatalog::modules()) {
        for (const PageCatalog::Page &page : module.pages)
            rights.insert(page.desPagina, QStringLiteral("E"));
    }
    return rights;
}
