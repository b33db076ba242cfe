/*
 * Reads and updates the caller's company row in empresas. The row is always keyed by the caller's
 * companyId, never by an id from the request. The GET needs only a session. The PUT needs write
 * access to the settings page, validates the body and overwrites every editable column in one
 * UPDATE. It then answers with the row read back through the same readCompany the GET uses, so
 * both replies have the same shape.
 */
#include "resources/EmpresaConfigRoutes.h"

#include "auth/PageCatalog.h"
#include "http/ApiReply.h"
#include "http/HttpError.h"
#include "http/HttpRequest.h"
#include "http/JsonBody.h"
#include "http/Router.h"
#include "platform/Database.h"
#include "platform/Sql.h"

#include <QJsonObject>
#include <QRegularExpression>

namespace {
// Maps the company row to the JSON names the client uses. A missing row becomes a 404, so both the
// GET and the read-back after the PUT fail that way when the company is gone.
QJsonObject readCompany(QSqlDatabase &db, qint64 companyId)
{
    QSqlQuery query =
        Sql::exec(db,
                  QStringLiteral("SELECT nome, cnpj, endereco, cidade, uf, telefone, email, logo_url"
                                 " FROM empresas WHERE cod_empresa = ?"),
                  {companyId});
    if (!query.next())
        throw HttpError::notFound(QStringLiteral("Empresa não encontrada."));
    // Values are taken by position, so this list must follow the SELECT's column order.
    return QJsonObject{{"id", companyId},
                       {"nome", query.value(0).toString()},
                       {"cnpj", query.value(1).toString()},
                       {"endereco", query.value(2).toString()},
                       {"cidade", query.value(3).toString()},
                       {"uf", query.value(4).toString()},
                       {"telefone", query.value(5).toString()},
                       {"email", query.value(6).toString()},
                       {"logoUrl", query.value(7).toString()}};
}
} // namespace

EmpresaConfigRoutes::EmpresaConfigRoutes(Database &database)
    : m_database(database)
{
}

void EmpresaConfigRoutes::registerRoutes(Router &router)
{
    // Every signed-in user reads the details: the service receipt is headed
    // with them.
    router.get("/api/Config/v1/empresa", Access::session(),
               [this](const HttpRequest &, HttpResponse &res, const Caller &caller) {
                   auto lease = m_database.lease();
                   ApiReply::ok(res, readCompany(lease.db(), caller.companyId),
                                QStringLiteral("Configurações carregadas com sucesso."));
               });

    router.put(
        "/api/Config/v1/empresa", Access::write({PageCatalog::kConfiguracoes}),
        [this](const HttpRequest &req, HttpResponse &res, const Caller &caller) {
            const JsonFields body(JsonBody::object(req));
            // nome is the only required field; the others go through optionalText with a length
            // limit each.
            const QString nome = body.requiredText(QStringLiteral("nome"));
            // uf is uppercased before the check, so "sp" is stored as "SP"; a one-letter or
            // non-letter value fails the pattern.
            const QString uf = body.optionalText(QStringLiteral("uf"), 2).toUpper();
            if (!uf.isEmpty() && !QRegularExpression(QStringLiteral("^[A-Z]{2}$")).match(uf).hasMatch())
                throw HttpError::badRequest(QStringLiteral("O campo uf deve ter duas letras."));
            const QString logoUrl = body.optionalText(QStringLiteral("logoUrl"), 500);
            // Only absolute http or https addresses pass; an empty logoUrl is allowed and is
            // written as empty.
            if (!logoUrl.isEmpty() && !logoUrl.startsWith(u"http://") && !logoUrl.startsWith(u"https://"))
                throw HttpError::badRequest(
                    QStringLiteral("O campo logoUrl deve ser um endereço http ou https."));

            auto lease = m_database.lease();
            // Every column is overwritten, so a field left out of the body is written with
            // optionalText's value for a missing field instead of keeping the stored one. No row
            // count is checked; a missing company shows up as the 404 from the read-back.
            Sql::exec(
                lease.db(),
                QStringLiteral(
                    "UPDATE empresas SET nome = ?, cnpj = ?, endereco = ?, cidade = ?, uf = ?, telefone = ?,"
                    " email = ?, logo_url = ?, updated_at = ?, updated_by = ? WHERE cod_empresa = ?"),
                {nome, body.optionalText(QStringLiteral("cnpj"), 20),
                 body.optionalText(QStringLiteral("endereco"), 300),
                 body.optionalText(QStringLiteral("cidade"), 100), uf,
                 body.optionalText(QStringLiteral("telefone"), 30),
                 body.optionalText(QStringLiteral("email"), 200), logoUrl, Sql::now(), caller.username,
                 caller.companyId});
            // The reply is read back from the database rather than echoed from the body, so it
            // shows what was actually stored.
            ApiReply::ok(res, readCompany(lease.db(), caller.companyId),
                         QStringLiteral("Configurações atualizadas com sucesso"));
        });
}
