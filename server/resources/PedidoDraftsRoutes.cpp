/*
 * Keeps each user's unfinished orders as compact JSON text in pedido_drafts, keyed by user id.
 * Every route needs write access on the new-order page. Read-one, update and delete go through
 * ownDraft, which only matches the caller's own rows, so another user's draft id gives 404.
 * Creating a draft inserts it, then trims that user's drafts to the newest kMaxDraftsPerUser in
 * the same transaction. Reads return the saved JSON with the row's id, draftId, createdAt and
 * updatedAt merged in.
 */
#include "resources/PedidoDraftsRoutes.h"

#include "auth/PageCatalog.h"
#include "http/ApiReply.h"
#include "http/HttpError.h"
#include "http/HttpRequest.h"
#include "http/JsonBody.h"
#include "http/Router.h"
#include "platform/Clock.h"
#include "platform/Database.h"
#include "platform/Sql.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {
const Access kDrafts = Access::write({PageCatalog::kNovoPedido});
// Drafts are scratch work; a user who keeps more has abandoned the oldest.
constexpr int kMaxDraftsPerUser = 20;
// 256 * 1024 = 262144 bytes, measured on the compact text.
constexpr qsizetype kMaxDraftBytes = 256 * 1024;

// The draft as the client sent it, checked only for what the server relies on.
QByteArray draftText(const HttpRequest &req)
{
    const QJsonObject draft = JsonBody::object(req);
    const JsonFields fields(draft);
    // Both results are discarded. These calls exist only for the checks JsonFields applies to
    // codCliente and produtos.
    fields.integer(QStringLiteral("codCliente"), 0);
    fields.list(QStringLiteral("produtos"));
    // The size is taken after re-serializing compactly, so whitespace in the request body does not
    // count toward the limit.
    const QByteArray text = QJsonDocument(draft).toJson(QJsonDocument::Compact);
    if (text.size() > kMaxDraftBytes)
        throw HttpError(413, QStringLiteral("O rascunho excede o tamanho máximo permitido."));
    return text;
}

// Expects the column order of both SELECTs: id, content, created, updated. Text that is not a JSON
// object yields an empty object, and the inserted keys overwrite any same-named keys from the
// client.
QJsonObject stored(QSqlQuery &query)
{
    QJsonObject draft = QJsonDocument::fromJson(query.value(1).toByteArray()).object();
    draft.insert(QStringLiteral("id"), query.value(0).toLongLong());
    draft.insert(QStringLiteral("draftId"), query.value(0).toLongLong());
    draft.insert(QStringLiteral("createdAt"), query.value(2).toString());
    // The COALESCE in the SELECTs makes a never-updated draft report its creation time here.
    draft.insert(QStringLiteral("updatedAt"), query.value(3).toString());
    return draft;
}

// Returns the query positioned on the caller's row. Callers that need only the ownership check
// call finish() to release it before their next statement.
QSqlQuery ownDraft(QSqlDatabase &db, qint64 id, const Caller &caller)
{
    QSqlQuery query =
        Sql::exec(db,
                  QStringLiteral("SELECT id_draft, conteudo, created_at, COALESCE(updated_at, created_at) "
                                 "FROM pedido_drafts WHERE id_draft = ? AND id_usuario = ?"),
                  {id, caller.userId});
    if (!query.next())
        throw HttpError::notFound(QStringLiteral("Rascunho não encontrado."));
    return query;
}
} // namespace

PedidoDraftsRoutes::PedidoDraftsRoutes(Database &database, const Clock &clock)
    : m_database(database)
    , m_clock(clock)
{
}

void PedidoDraftsRoutes::registerRoutes(Router &router)
{
    router.get(
        "/api/PedidoDrafts/v1", kDrafts,
        [this](const HttpRequest &, HttpResponse &res, const Caller &caller) {
            auto lease = m_database.lease();
            QSqlQuery query = Sql::exec(
                lease.db(),
                QStringLiteral("SELECT id_draft, conteudo, created_at, COALESCE(updated_at, created_at) FROM "
                               "pedido_drafts WHERE id_usuario = ? ORDER BY id_draft DESC"),
                {caller.userId});
            QJsonArray drafts;
            while (query.next())
                drafts.append(stored(query));
            ApiReply::ok(res, drafts, QStringLiteral("Rascunhos carregados com sucesso."));
        });

    router.get(R"(/api/PedidoDrafts/v1/(\d+))", kDrafts,
               [this](const HttpRequest &req, HttpResponse &res, const Caller &caller) {
                   auto lease = m_database.lease();
                   QSqlQuery query = ownDraft(lease.db(), Router::idParam(req), caller);
                   ApiReply::ok(res, stored(query), QStringLiteral("Rascunho carregado com sucesso."));
               });

    router.post(
        "/api/PedidoDrafts/v1", kDrafts,
        [this](const HttpRequest &req, HttpResponse &res, const Caller &caller) {
            const QByteArray text = draftText(req);
            auto lease = m_database.lease();
            Sql::Transaction transaction(lease.db());
            QSqlQuery insert = Sql::exec(
                lease.db(),
                QStringLiteral(
                    "INSERT INTO pedido_drafts (cod_empresa, id_usuario, conteudo, created_at) VALUES "
                    "(?, ?, ?, ?) RETURNING id_draft"),
                {caller.companyId, caller.userId, QString::fromUtf8(text), m_clock.nowIso()});
            // The id comes from the RETURNING clause of the insert.
            const qint64 id = Sql::insertedId(insert);
            // Keeps the user's 20 highest ids. Example: saving a 21st draft deletes the one with
            // the lowest id. Running it inside the transaction commits insert and trim together.
            Sql::exec(lease.db(),
                      QStringLiteral("DELETE FROM pedido_drafts WHERE id_usuario = ? AND id_draft NOT IN"
                                     " (SELECT id_draft FROM pedido_drafts WHERE id_usuario = ? ORDER BY "
                                     "id_draft DESC LIMIT ?)"),
                      {caller.userId, caller.userId, kMaxDraftsPerUser});
            transaction.commit();
            ApiReply::ok(res, QJsonObject{{"draftId", id}, {"id", id}},
                         QStringLiteral("Rascunho salvo com sucesso."), 201);
        });

    router.put(R"(/api/PedidoDrafts/v1/(\d+))", kDrafts,
               [this](const HttpRequest &req, HttpResponse &res, const Caller &caller) {
                   const qint64 id = Router::idParam(req);
                   const QByteArray text = draftText(req);
                   auto lease = m_database.lease();
                   // Ownership is checked first, so the UPDATE can match on id_draft alone.
                   // created_at is left untouched.
                   ownDraft(lease.db(), id, caller).finish();
                   Sql::exec(lease.db(),
                             QStringLiteral(
                                 "UPDATE pedido_drafts SET conteudo = ?, updated_at = ? WHERE id_draft = ?"),
                             {QString::fromUtf8(text), m_clock.nowIso(), id});
                   ApiReply::ok(res, QJsonObject{{"draftId", id}, {"id", id}},
                                QStringLiteral("Rascunho atualizado com sucesso."));
               });

    router.del(R"(/api/PedidoDrafts/v1/(\d+))", kDrafts,
               [this](const HttpRequest &req, HttpResponse &res, const Caller &caller) {
                   const qint64 id = Router::idParam(req);
                   auto lease = m_database.lease();
                   // Same ownership check as the update, after which the row is deleted by id
                   // alone.
                   ownDraft(lease.db(), id, caller).finish();
                   Sql::exec(lease.db(), QStringLiteral("DELETE FROM pedido_drafts WHERE id_draft = ?"),
                             {id});
                   ApiReply::ok(res, QJsonValue::Null, QStringLiteral("Rascunho removido"));
               });
}
