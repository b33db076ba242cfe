/*
 * Moves order pieces through production stages and reads their stage history. Which stage follows
 * which, per service type, comes from OrderCodes' nextStage, stageSequence and stageText. A piece
 * may only advance to the stage nextStage gives for its service and current stage, and only while
 * its order is in Estoque. Each move updates pedido_itens.flg_etapa and appends an audit row to
 * pedido_etapas inside one transaction. The config route needs no database and lists per-service
 * stage sequences and labels in pt or en.
 */
#include "resources/PedidosProdutosRoutes.h"

#include "auth/PageCatalog.h"
#include "http/ApiReply.h"
#include "http/HttpError.h"
#include "http/HttpRequest.h"
#include "http/JsonBody.h"
#include "http/Router.h"
#include "orders/OrderCodes.h"
#include "orders/PedidoStore.h"
#include "platform/Clock.h"
#include "platform/Database.h"
#include "platform/Sql.h"

#include <QJsonArray>

using namespace PageCatalog;
using namespace OrderCodes;

namespace {
// The order page may read stage history but cannot move pieces.
const Access kRead = Access::read({kPainelProducao, kConferencia, kPedidos});
const Access kWrite = Access::write({kPainelProducao, kConferencia});

struct StageChange
{
    QString stage;
    QString note;
};

StageChange parseChange(const HttpRequest &req)
{
    const JsonFields body(JsonBody::object(req));
    // The allowed set is built from every known stage. Whether the stage fits a given piece is
    // checked later against nextStage.
    const QString stage =
        body.code(QStringLiteral("novaEtapa"), QSet<QString>(stages().begin(), stages().end()), QString());
    if (stage.isEmpty())
        throw HttpError::badRequest(QStringLiteral("Informe a nova etapa."));
    // The note is capped at 500 characters here, against 1000 on the order-change routes.
    return {stage, body.optionalText(QStringLiteral("observacao"), 500)};
}

// Shared by both PATCH routes so a finished or cancelled order's pieces never move. rol is used
// only for the message.
PedidoStore::Order orderInProduction(PedidoStore &store, qint64 rol)
{
    const PedidoStore::Order order = store.find(rol);
    if (order.status != kEstoque)
        throw HttpError::conflict(QStringLiteral("O pedido %1 está %2: suas peças não mudam mais de etapa.")
                                      .arg(rol)
                                      .arg(statusText(order.status).toLower()));
    return order;
}

// from is stored as the previous stage so the history can show both ends of the move. The time is
// written as clock.nowSeconds() and turned back into ISO text when read.
void moveItem(QSqlDatabase &db, const Clock &clock, qint64 idPedido, int item, const QString &from,
              const StageChange &change, const QString &user)
{
    Sql::exec(db, QStringLiteral("UPDATE pedido_itens SET flg_etapa = ? WHERE id_pedido = ? AND item = ?"),
              {change.stage, idPedido, item});
    Sql::exec(
        db,
        QStringLiteral("INSERT INTO pedido_etapas (id_pedido, item, etapa_anterior, etapa_nova, observacao, "
                       "usuario, alterado_em) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {idPedido, item, from, change.stage, change.note, user, clock.nowSeconds()});
}

QJsonArray stageHistory(QSqlDatabase &db, qint64 idPedido, qint64 rol, int item)
{
    QString statement =
        QStringLiteral("SELECT item, etapa_anterior, etapa_nova, observacao, usuario, alterado_em "
                       "FROM pedido_etapas WHERE id_pedido = ?");
    QVariantList binds{idPedido};
    // An item of 0 means no item filter, so the whole order's changes are returned.
    if (item > 0) {
        statement += QStringLiteral(" AND item = ?");
        binds << item;
    }
    // Newest change first.
    QSqlQuery query = Sql::exec(db, statement + QStringLiteral(" ORDER BY id_etapa DESC"), binds);
    QJsonArray changes;
    while (query.next()) {
        changes.append(QJsonObject{{"rol", rol},
                                   {"item", query.value(0).toInt()},
                                   {"etapaAnterior", query.value(1).toString()},
                                   {"etapaNova", query.value(2).toString()},
                                   {"desEtapaAnterior", stageText(query.value(1).toString())},
                                   {"desEtapaNova", stageText(query.value(2).toString())},
                                   {"observacao", query.value(3).toString()},
                                   {"usuario", query.value(4).toString()},
                                   {"dataAlteracao", Clock::iso(query.value(5).toLongLong())}});
    }
    return changes;
}
} // namespace

PedidosProdutosRoutes::PedidosProdutosRoutes(Database &database, const Clock &clock)
    : m_database(database)
    , m_clock(clock)
{
}

void PedidosProdutosRoutes::registerRoutes(Router &router)
{
    router.patch(
        R"(/api/PedidosProdutos/v1/(\d+)/item/(\d+)/etapa)", kWrite,
        [this](const HttpRequest &req, HttpResponse &res, const Caller &caller) {
            const qint64 rol = Router::idParam(req, 1);
            // The second captured group of the URL is the item number within the order.
            const int item = static_cast<int>(Router::idParam(req, 2));
            const StageChange change = parseChange(req);
            auto lease = m_database.lease();
            PedidoStore store(lease.db(), caller.companyId, m_clock);
            Sql::Transaction transaction(lease.db());
            const PedidoStore::Order order = orderInProduction(store, rol);
            QSqlQuery piece = Sql::exec(
                lease.db(),
                QStringLiteral(
                    "SELECT flg_etapa, flg_tipo_servico FROM pedido_itens WHERE id_pedido = ? AND item = ?"),
                {order.id, item});
            if (!piece.next())
                throw HttpError::notFound(
                    QStringLiteral("Item %1 não encontrado no pedido %2.").arg(item).arg(rol));
            const QString current = piece.value(0).toString();
            const QString service = piece.value(1).toString();
            // The read is closed before the UPDATE and INSERT on the same connection.
            piece.finish();
            const QString next = nextStage(service, current);
            // An empty next stage means the piece has finished its sequence.
            if (next.isEmpty())
                throw HttpError::conflict(QStringLiteral("A peça já está pronta."));
            // Only the exact next stage is accepted, so no step can be skipped or undone. The
            // message names the current stage, the service, the expected next stage and the one
            // asked for.
            if (change.stage != next)
                throw HttpError::conflict(
                    QStringLiteral("A peça está em %1: a próxima etapa de %2 é %3, não %4.")
                        .arg(stageText(current), serviceText(service), stageText(next),
                             stageText(change.stage)));
            moveItem(lease.db(), m_clock, order.id, item, current, change, caller.username);
            store.touch(order.id, caller.username);
            transaction.commit();
            ApiReply::ok(res, QJsonObject{{"rol", rol}, {"item", item}, {"flgEtapa", change.stage}},
                         QStringLiteral("Etapa atualizada para %1.").arg(stageText(change.stage)));
        });

    // The whole order moves one step: every piece whose next stage is the one
    // asked for; the others stay where they are.
    router.patch(
        R"(/api/PedidosProdutos/v1/(\d+)/etapa)", kWrite,
        [this](const HttpRequest &req, HttpResponse &res, const Caller &caller) {
            const qint64 rol = Router::idParam(req);
            const StageChange change = parseChange(req);
            auto lease = m_database.lease();
            PedidoStore store(lease.db(), caller.companyId, m_clock);
            Sql::Transaction transaction(lease.db());
            const PedidoStore::Order order = orderInProduction(store, rol);
            QSqlQuery pieces =
                Sql::exec(lease.db(),
                          QStringLiteral(
                              "SELECT item, flg_etapa, flg_tipo_servico FROM pedido_itens WHERE id_pedido = ?"
                              " ORDER BY item"),
                          {order.id});
            QList<QPair<int, QString>> moving;
            while (pieces.next()) {
                // A finished piece gives an empty next stage, which never equals change.stage
                // because parseChange rejects an empty stage.
                if (nextStage(pieces.value(2).toString(), pieces.value(1).toString()) == change.stage)
                    moving.append({pieces.value(0).toInt(), pieces.value(1).toString()});
            }
            // Pieces are collected first and the cursor closed before any of them is updated.
            pieces.finish();
            // If no piece can take this step, the request is refused rather than reporting zero
            // moved.
            if (moving.isEmpty())
                throw HttpError::conflict(QStringLiteral("Nenhuma peça do pedido tem %1 como próxima etapa.")
                                              .arg(stageText(change.stage)));
            for (const auto &[item, from] : moving)
                moveItem(lease.db(), m_clock, order.id, item, from, change, caller.username);
            store.touch(order.id, caller.username);
            transaction.commit();
            ApiReply::ok(res, QJsonObject{{"rol", rol}, {"itensAtualizados", moving.size()}},
                         QStringLiteral("%1 peça(s) movida(s) para %2.")
                             .arg(moving.size())
                             .arg(stageText(change.stage)));
        });

    router.get(R"(/api/PedidosProdutos/v1/(\d+)/item/(\d+)/historico)", kRead,
               [this](const HttpRequest &req, HttpResponse &res, const Caller &caller) {
                   const qint64 rol = Router::idParam(req, 1);
                   const int item = static_cast<int>(Router::idParam(req, 2));
                   auto lease = m_database.lease();
                   const PedidoStore::Order order =
                       PedidoStore(lease.db(), caller.companyId, m_clock).find(rol);
                   ApiReply::ok(res, stageHistory(lease.db(), order.id, rol, item),
                                QStringLiteral("Histórico carregado com sucesso."));
               });

    router.get(R"(/api/PedidosProdutos/v1/(\d+)/historico)", kRead,
               [this](const HttpRequest &req, HttpResponse &res, const Caller &caller) {
                   const qint64 rol = Router::idParam(req);
                   auto lease = m_database.lease();
                   const PedidoStore::Order order =
                       PedidoStore(lease.db(), caller.companyId, m_clock).find(rol);
                   ApiReply::ok(res, stageHistory(lease.db(), order.id, rol, 0),
                                QStringLiteral("Histórico carregado com sucesso."));
               });

    router.get(
        "/api/PedidosProdutos/v1/etapas/config", kRead,
        [](const HttpRequest &req, HttpResponse &res, const Caller &) {
            // idioma defaults to pt. Case and surrounding spaces are ignored.
            QString language = QString::fromStdString(req.param("idioma")).trimmed().toLower();
            if (language.isEmpty())
                language = QStringLiteral("pt");
            if (language != u"pt" && language != u"en")
                throw HttpError::badRequest(QStringLiteral("Idioma não suportado: use pt ou en."));
            QJsonObject perService;
            // Sequences are listed for these four service codes only.
            for (const QString &service :
                 {QStringLiteral("LS"), QStringLiteral("SE"), QStringLiteral("AP"), QStringLiteral("LP")})
                perService.insert(service, QJsonArray::fromStringList(stageSequence(service)));
            QJsonArray all;
            for (const QString &stage : stages())
                all.append(QJsonObject{{"codigo", stage}, {"label", stageText(stage, language)}});
            // The configuration is sent as a one-element array.
            ApiReply::ok(res,
                         QJsonArray{QJsonObject{
                             {"idioma", language}, {"etapasPorServico", perService}, {"todasEtapas", all}}},
                         QStringLiteral("Configuração de etapas carregada."));
        });
}
