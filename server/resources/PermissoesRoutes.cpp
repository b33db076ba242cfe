/*
 * Serves the per-user page access rows. A GET lists every catalogue page joined to one user's
 * stored flag, and a PUT replaces the flags for a list of pages. Both first check, through
 * requireUserOfCompany, that the target user belongs to the caller's company, and both treat the
 * pages in kAdminPages as the ones that govern rights. The list defaults to the caller's own rows;
 * naming another user needs read access to an admin page, checked through the AccessPolicy. The
 * PUT validates the whole body before opening its transaction, then writes each change and finally
 * checks that the caller has not removed their own edit access.
 */
#include "resources/PermissoesRoutes.h"

#include "auth/AccessPolicy.h"
#include "auth/PageCatalog.h"
#include "auth/PermissionStore.h"
#include "http/ApiReply.h"
#include "http/HttpError.h"
#include "http/HttpRequest.h"
#include "http/JsonBody.h"
#include "http/ListQuery.h"
#include "http/Router.h"
#include "http/SqlFilter.h"
#include "platform/Database.h"
#include "platform/Sql.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

namespace {
// The pages that grant rights: reading another user's rows needs read access to one of them, and
// changing any permissions needs write access.
const QStringList kAdminPages{PageCatalog::kUsuarios, PageCatalog::kPermissoes};

// Client sort keys mapped to SQL expressions; a page with no permission row sorts as 'N', the same
// value it is reported with.
const QHash<QString, QString> kSortable{
    {QStringLiteral("desModulo"), QStringLiteral("m.des_modulo")},
    {QStringLiteral("desPagina"), QStringLiteral("p.des_pagina")},
    {QStringLiteral("codPagina"), QStringLiteral("p.cod_pagina")},
    {QStringLiteral("nome"), QStringLiteral("p.controller")},
    {QStringLiteral("flgAcesso"), QStringLiteral("COALESCE(pm.flg_acesso, 'N')")},
};

// Throws not found both when the user does not exist and when it belongs to another company, so a
// caller cannot tell those two cases apart.
void requireUserOfCompany(QSqlDatabase &db, qint64 idUsuario, qint64 companyId)
{
    QSqlQuery query =
        Sql::exec(db, QStringLiteral("SELECT 1 FROM usuarios WHERE id_usuario = ? AND cod_empresa = ?"),
                  {idUsuario, companyId});
    if (!query.next())
        throw HttpError::notFound(QStringLiteral("Usuário não encontrado."));
}
} // namespace

PermissoesRoutes::PermissoesRoutes(Database &database, AccessPolicy &policy)
    : m_database(database)
    , m_policy(policy)
{
}

void PermissoesRoutes::registerRoutes(Router &router)
{
    // Every user reads their own rows (the client keeps its menus current
    // with them); reading another user's takes a right on the user pages.
    router.get(
        "/api/Permissoes/v1", Access::session(),
        [this](const HttpRequest &req, HttpResponse &res, const Caller &caller) {
            const ListQuery list = ListQuery::parse(req, kSortable, QStringLiteral("m.cod_modulo ASC"),
                                                    QStringLiteral("p.cod_pagina"));
            // With no IdUsuario parameter, the caller's own rows are listed.
            qint64 idUsuario = caller.userId;
            if (const QString given = list.param(QStringLiteral("IdUsuario")); !given.isEmpty()) {
                bool ok = false;
                // Any text that is not a whole number, such as "12a", gives a bad request instead
                // of falling back to the caller.
                idUsuario = given.toLongLong(&ok);
                if (!ok)
                    throw HttpError::badRequest(QStringLiteral("O filtro IdUsuario deve ser um número."));
            }
            // The right is checked only when the target differs from the caller, so every session
            // can read its own rows without admin rights.
            if (idUsuario != caller.userId && !m_policy.allows(caller.userId, Access::read(kAdminPages)))
                throw HttpError::forbidden();

            SqlFilter filter;
            if (!list.defFilter().isEmpty())
                filter.addContains({QStringLiteral("p.des_pagina"), QStringLiteral("m.des_modulo")},
                                   list.defFilter());
            auto lease = m_database.lease();
            // The company check runs after the rights check, so a caller without admin rights is
            // refused before learning whether that user exists.
            requireUserOfCompany(lease.db(), idUsuario, caller.companyId);
            qint64 total = 0;
            // The LEFT JOIN keeps every catalogue page, with null permission columns where the
            // user has no row. The user id is bound inside the join condition through the extra
            // bind list rather than through the filter, so those pages are not dropped.
            QSqlQuery query = list.fetch(
                lease.db(),
                QStringLiteral(
                    "p.cod_pagina, COALESCE(pm.flg_acesso, 'N'), p.controller, p.des_pagina, m.des_modulo,"
                    " pm.created_at, pm.updated_at, pm.updated_by"),
                QStringLiteral(
                    "paginas p JOIN modulos m ON m.cod_modulo = p.cod_modulo"
                    " LEFT JOIN permissoes pm ON pm.cod_pagina = p.cod_pagina AND pm.id_usuario = ?"),
                filter, &total, {idUsuario});
            QJsonArray rows;
            while (query.next()) {
                QJsonObject row{{"idUsuario", idUsuario},
                                {"codPagina", query.value(0).toInt()},
                                {"flgAcesso", query.value(1).toString()},
                                {"nome", query.value(2).toString()},
                                {"desPagina", query.value(3).toString()},
                                {"desModulo", query.value(4).toString()}};
                // A null created_at marks a page with no stored permission; its audit fields are
                // then left out, and flgAcesso already came through as 'N' from the COALESCE.
                if (!query.value(5).isNull()) {
                    row.insert(QStringLiteral("createdAt"), query.value(5).toString());
                    row.insert(QStringLiteral("updatedAt"), query.value(6).toString());
                    row.insert(QStringLiteral("updatedBy"), query.value(7).toString());
                }
                rows.append(row);
            }
            ApiReply::page(res, rows, list.pagination(total),
                           QStringLiteral("Permissões carregadas com sucesso."));
        });

    router.put(
        R"(/api/Permissoes/v1/(\d+))", Access::write(kAdminPages),
        [this](const HttpRequest &req, HttpResponse &res, const Caller &caller) {
            // The id in the path is the target user.
            const qint64 idUsuario = Router::idParam(req);
            // The valid page codes come from the in-code catalogue, not from the database.
            QSet<int> knownPages;
            for (const PageCatalog::Module &module : PageCatalog::modules()) {
                for (const PageCatalog::Page &page : module.pages)
                    knownPages.insert(page.codPagina);
            }
            QList<QPair<int, QString>> changes;
            // Every item is validated before any lease or transaction is taken, so a single bad
            // item rejects the whole list and nothing is written.
            for (const QJsonValue &value : JsonBody::array(req)) {
                if (!value.isObject())
                    throw HttpError::badRequest(QStringLiteral("Cada item da lista deve ser um objeto."));
                const JsonFields row(value.toObject());
                // A missing codPagina becomes 0, which is refused unless the catalogue has a page
                // 0.
                const qint64 codPagina = row.integer(QStringLiteral("codPagina"), 0);
                if (!knownPages.contains(static_cast<int>(codPagina)))
                    throw HttpError::badRequest(QStringLiteral("Página %1 não encontrada.").arg(codPagina));
                // The accepted codes are E, Q, Y and N, with N when the field is absent.
                const QString flag = row.code(
                    QStringLiteral("flgAcesso"),
                    {QStringLiteral("E"), QStringLiteral("Q"), QStringLiteral("Y"), QStringLiteral("N")},
                    QStringLiteral("N"));
                changes.append({static_cast<int>(codPagina), flag});
            }
            auto lease = m_database.lease();
            requireUserOfCompany(lease.db(), idUsuario, caller.companyId);
            Sql::Transaction transaction(lease.db());
            // Items are written in the order given, so later items for the same page are written
            // after earlier ones.
            for (const auto &[codPagina, flag] : std::as_const(changes))
                PermissionStore::set(lease.db(), idUsuario, codPagina, flag, caller.username);
            // Nobody locks themselves out: the caller keeps edit access to at
            // least one page that grants rights (the transaction rolls back).
            if (idUsuario == caller.userId && !PermissionStore::editsAnyOf(lease.db(), idUsuario, kAdminPages))
                throw HttpError::conflict(
                    QStringLiteral("Você não pode remover o seu último acesso de administração."));
            transaction.commit();
            ApiReply::ok(res, QJsonValue::Null, QStringLiteral("Permissões atualizadas com sucesso"));
        });
}
