/*
 * Registers the partial updates of an order (status, delivery form, payment situation) and the two
 * reads of its change records. Each write handler validates the JSON body first, then leases a
 * connection, opens one Sql::Transaction and loads the order through a PedidoStore scoped to the
 * caller's company. It checks the request against the order's current state, writes the change and
 * calls store.touch. The status and delivery handlers also add a ChangeLog entry. commit is the
 * last write step, so a check that throws leaves the transaction uncommitted. Both read handlers
 * call PaymentLedger::settleDue before loading the order.
 */
#include "resources/PedidoChangesRoutes.h"

#include "auth/AccessPolicy.h"
#include "auth/PageCatalog.h"
#include "http/ApiReply.h"
#include "http/HttpError.h"
#include "http/HttpRequest.h"
#include "http/JsonBody.h"
#include "http/Router.h"
#include "orders/ChangeLog.h"
#include "orders/EntregaStore.h"
#include "orders/OrderCodes.h"
#include "orders/PedidoStore.h"
#include "payments/PaymentLedger.h"
#include "platform/Clock.h"
#include "platform/Database.h"
#include "platform/Money.h"
#include "platform/Sql.h"

using namespace PageCatalog;
using namespace OrderCodes;

namespace {
// Any of these five pages with read access opens the timeline and history routes.
const Access kRead = Access::read({kPedidos, kNovoPedido, kPainelProducao, kConferencia, kPagamentos});
// The conference hands orders out; cancelling stays with the order pages.
const Access kStatus = Access::write({kPedidos, kConferencia});
// Only the order page may change the delivery form.
const Access kDelivery = Access::write({kPedidos});
// Manual payments may come from the order page or from the payments page.
const Access kPayment = Access::write({kPedidos, kPagamentos});
// The allowed set for formaPagamento at the payment route, where DINHEIRO is the default.
const QSet<QString> kManualMethods{QStringLiteral("DINHEIRO"), QStringLiteral("PIX"),
                                   QStringLiteral("CREDITO"), QStringLiteral("DEBITO")};
} // namespace

PedidoChangesRoutes::PedidoChangesRoutes(Database &database, const Clock &clock, AccessPolicy &policy)
    : m_database(database)
    , m_clock(clock)
    , m_policy(policy)
{
}

void PedidoChangesRoutes::registerRoutes(Router &router)
{
    router.patch(
        R"(/api/Pedidos/v1/(\d+)/status)", kStatus,
        [this](const HttpRequest &req, HttpResponse &res, const Caller &caller) {
            // rol is the order number from the URL. The order is found by it, but every write
            // below uses the internal order.id.
            const qint64 rol = Router::idParam(req);
            const JsonFields body(JsonBody::object(req));
            // Given an empty default, a missing novoStatus comes back empty and is refused just
            // below.
            const QString target =
                body.code(QStringLiteral("novoStatus"), {kEstoque, kSaida, kCancelado}, QString());
            if (target.isEmpty())
                throw HttpError::badRequest(QStringLiteral("Informe o novo status."));
            const QString note = body.optionalText(QStringLiteral("observacao"), 1000);
            if (target == kCancelado && note.isEmpty())
                throw HttpError::badRequest(QStringLiteral("Observação é obrigatória para cancelamento"));
            // kStatus also admits a caller who can write only on the conference page. This extra
            // check refuses cancelling unless the caller has Write on kPedidos itself.
            if (target == kCancelado && m_policy.levelOn(caller.userId, kPedidos) != AccessLevel::Write)
                throw HttpError::forbidden();

            // The lease is taken only after every body check, so a malformed request never holds a
            // connection.
            auto lease = m_database.lease();
            PedidoStore store(lease.db(), caller.companyId, m_clock);
            PaymentLedger ledger(lease.db(), caller.companyId, m_clock);
            Sql::Transaction transaction(lease.db());
            const PedidoStore::Order order = store.find(rol);
            // Only an order in Estoque may change, so Saida and Cancelado are final. The message
            // shows the current status in lower case.
            if (order.status != kEstoque)
                throw HttpError::conflict(QStringLiteral("O pedido está %1: essa situação é final.")
                                              .arg(statusText(order.status).toLower()));
            // After this check, only Saida or Cancelado can reach the update.
            if (target == kEstoque)
                throw HttpError::conflict(QStringLiteral("O pedido já está em Estoque."));
            if (target == kCancelado) {
                // Any approved amount blocks cancelling. Pending entries are cancelled in the same
                // transaction as the status change.
                if (ledger.paid(rol) > 0)
                    throw HttpError::conflict(
                        QStringLiteral("O pedido tem pagamentos aprovados; estorne-os antes de cancelar."));
                ledger.cancelPending(rol);
            }
            // dta_conclusao gets the current time for Saida and is bound as null (an empty
            // QVariant) for Cancelado.
            Sql::exec(
                lease.db(),
                QStringLiteral(
                    "UPDATE pedidos SET flg_situacao_pedido = ?, dta_conclusao = ? WHERE id_pedido = ?"),
                {target, target == kSaida ? QVariant(m_clock.nowIso()) : QVariant(), order.id});
            store.touch(order.id, caller.username);
            // Records the old and new status with the note, which is mandatory for cancelling and
            // optional for Saida.
            ChangeLog(lease.db(), m_clock)
                .record(order.id, kChangeStatus, order.status, target, note, caller.username);
            transaction.commit();
            ApiReply::ok(res, QJsonValue::Null, QStringLiteral("Status atualizado com sucesso"));
        });

    router.patch(
        R"(/api/Pedidos/v1/(\d+)/delivery)", kDelivery,
        [this](const HttpRequest &req, HttpResponse &res, const Caller &caller) {
            const qint64 rol = Router::idParam(req);
            const JsonFields body(JsonBody::object(req));
            const QString forma = body.code(QStringLiteral("novaForma"), {kRetirada, kEntrega}, QString());
            if (forma.isEmpty())
                throw HttpError::badRequest(QStringLiteral("Informe a nova forma de entrega."));
            // codEndereco is read only for Entrega. For Retirada the address is stored as 0.
            const qint64 address = forma == kEntrega ? body.integer(QStringLiteral("codEndereco"), 0) : 0;
            if (forma == kEntrega && address <= 0)
                throw HttpError::badRequest(QStringLiteral("Selecione um endereço para entrega"));
            const QString note = body.optionalText(QStringLiteral("observacao"), 1000);

            auto lease = m_database.lease();
            PedidoStore store(lease.db(), caller.companyId, m_clock);
            EntregaStore entregas(lease.db());
            Sql::Transaction transaction(lease.db());
            const PedidoStore::Order order = store.find(rol);
            // The delivery form is frozen once the order leaves Estoque, unlike the status check,
            // which also rejects an unchanged target.
            if (order.status != kEstoque)
                throw HttpError::conflict(
                    QStringLiteral("A forma de entrega só muda enquanto o pedido está em Estoque."));
            if (forma == kEntrega)
                entregas.requireAddressOf(order.codCliente, address);
            // A delivery row is added on every change, including a switch to Retirada, which
            // carries address 0.
            entregas.add(order.id, forma, address, note, caller.username, m_clock.nowIso());
            Sql::exec(lease.db(),
                      QStringLiteral("UPDATE pedidos SET flg_forma_entrega = ? WHERE id_pedido = ?"),
                      {forma, order.id});
            store.touch(order.id, caller.username);
            ChangeLog(lease.db(), m_clock)
                .record(order.id, kChangeDelivery, order.delivery, forma, note, caller.username);
            transaction.commit();
            ApiReply::ok(res, QJsonValue::Null, QStringLiteral("Forma de entrega atualizada com sucesso"));
        });

    router.patch(
        R"(/api/Pedidos/v1/(\d+)/payment)", kPayment,
        [this](const HttpRequest &req, HttpResponse &res, const Caller &caller) {
            const qint64 rol = Router::idParam(req);
            const JsonFields body(JsonBody::object(req));
            const QString target =
                body.code(QStringLiteral("novoStatus"), {kPendente, kConcluido, kIncompleto}, QString());
            if (target.isEmpty())
                throw HttpError::badRequest(QStringLiteral("Informe a nova situação de pagamento."));
            const std::optional<qint64> amount = body.money(QStringLiteral("valorPago"));
            // Pendente needs no amount. Concluído and Incompleto need a positive valorPago.
            if (target != kPendente && (!amount || *amount <= 0))
                throw HttpError::badRequest(QStringLiteral("Informe o valor pago"));
            const QString reference = body.optionalText(QStringLiteral("comprovantePagamento"), 500);
            const QString method =
                body.code(QStringLiteral("formaPagamento"), kManualMethods, QStringLiteral("DINHEIRO"));

            auto lease = m_database.lease();
            PedidoStore store(lease.db(), caller.companyId, m_clock);
            PaymentLedger ledger(lease.db(), caller.companyId, m_clock);
            Sql::Transaction transaction(lease.db());
            const PedidoStore::Order order = store.find(rol);
            // Example: a total of 10000 with 4000 already paid gives pending 6000.
            const qint64 pending = order.valorTotal - ledger.paid(rol);
            // The situation follows the recorded payments: the amount typed
            // is recorded as a payment, and the situation asked for must be
            // the one that payment leads to.
            if (target == kPendente) {
                // A pending amount below the total means some payment is approved. Otherwise
                // Pendente is already the state, nothing is written, and the reply is still ok.
                if (pending < order.valorTotal)
                    throw HttpError::conflict(QStringLiteral(
                        "O pedido tem pagamentos aprovados; estorne-os para voltar a Pendente."));
            } else {
                if (order.status == kCancelado)
                    throw HttpError::conflict(QStringLiteral("Pedido cancelado não recebe pagamentos."));
                // With pending 6000: 7000 fails here, Concluído with 5000 fails next, and
                // Incompleto with 6000 fails after that. Concluído with 6000 and Incompleto with
                // 5000 both pass.
                if (*amount > pending)
                    throw HttpError::badRequest(
                        QStringLiteral("O valor pago (%1) é maior que o que falta pagar no pedido (%2).")
                            .arg(Money::toDisplay(*amount), Money::toDisplay(pending)));
                if (target == kConcluido && *amount < pending)
                    throw HttpError::badRequest(
                        QStringLiteral("O valor pago (%1) não quita o pedido (pendente %2): use Incompleto.")
                            .arg(Money::toDisplay(*amount), Money::toDisplay(pending)));
                if (target == kIncompleto && *amount == pending)
                    throw HttpError::badRequest(
                        QStringLiteral("O valor pago quita o pedido: use Concluído."));
                PaymentLedger::Payment payment;
                payment.rol = rol;
                payment.codCliente = order.codCliente;
                payment.valor = *amount;
                payment.forma = method;
                // A manual payment is recorded as approved at once. The order's situation is not
                // updated in this handler but left to ledger.refresh, called with the order as
                // loaded before this payment.
                payment.status = PaymentLedger::kAprovado;
                payment.observacao = reference;
                payment.user = caller.username;
                ledger.record(payment);
                ledger.refresh(order, caller.username, reference);
            }
            transaction.commit();
            ApiReply::ok(res, QJsonValue::Null,
                         QStringLiteral("Situação de pagamento atualizada com sucesso"));
        });

    router.get(R"(/api/Pedidos/v1/obterTimelineResumida/(\d+))", kRead,
               [this](const HttpRequest &req, HttpResponse &res, const Caller &caller) {
                   auto lease = m_database.lease();
                   // settleDue runs before the order is read, on its own, outside any transaction.
                   PaymentLedger(lease.db(), caller.companyId, m_clock).settleDue();
                   const PedidoStore::Order order =
                       PedidoStore(lease.db(), caller.companyId, m_clock).find(Router::idParam(req));
                   // The timeline is keyed by the internal id of an order found through the
                   // company-scoped store.
                   ApiReply::ok(res, ChangeLog(lease.db(), m_clock).timeline(order.id),
                                QStringLiteral("Timeline carregada com sucesso."));
               });

    router.get(
        R"(/api/Pedidos/v1/obterHistoricoPedido/(\d+))", kRead,
        [this](const HttpRequest &req, HttpResponse &res, const Caller &caller) {
            // tipoAlteracao is an optional filter. Empty means every change type; any other value
            // must be in changeTypes().
            const QString type = QString::fromStdString(req.param("tipoAlteracao")).trimmed();
            if (!type.isEmpty() && !changeTypes().contains(type))
                throw HttpError::badRequest(QStringLiteral("Tipo de alteração desconhecido: %1.").arg(type));
            auto lease = m_database.lease();
            PaymentLedger(lease.db(), caller.companyId, m_clock).settleDue();
            const PedidoStore::Order order =
                PedidoStore(lease.db(), caller.companyId, m_clock).find(Router::idParam(req));
            // history receives both the internal id and the rol.
            ApiReply::ok(res, ChangeLog(lease.db(), m_clock).history(order.id, order.rol, type),
                         QStringLiteral("Histórico carregado com sucesso."));
        });
}
