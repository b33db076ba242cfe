/*
 * Handles the customer credit top-up in a fixed order: the body is checked first, then one leased
 * connection runs a replay check, opens a transaction, adds the amount to the customer's creditos,
 * records an approved ledger payment with no order, reads back the new balance and replies. The
 * reply is remembered and the transaction committed last. A repeated request can then be answered
 * by WriteReplay::answered, which returns before any write. Each request leases its own
 * connection; the class keeps only its two references.
 */
#include "resources/CustomerCreditRoutes.h"

#include "auth/PageCatalog.h"
#include "http/ApiReply.h"
#include "http/HttpError.h"
#include "http/HttpRequest.h"
#include "http/JsonBody.h"
#include "http/Router.h"
#include "payments/PaymentLedger.h"
#include "platform/Clock.h"
#include "platform/Database.h"
#include "platform/Money.h"
#include "platform/Sql.h"
#include "resources/ClienteStore.h"
#include "resources/WriteReplay.h"

#include <QSet>

namespace {
// SALDO is absent from this set, so stored credit cannot be used to buy more credit.
const QSet<QString> kMethods{QStringLiteral("DINHEIRO"), QStringLiteral("PIX"), QStringLiteral("CREDITO"),
                             QStringLiteral("DEBITO")};
// Card brands; a brand is accepted only together with CREDITO or DEBITO, as checked in the
// handler.
const QSet<QString> kBrands{QStringLiteral("VISA"), QStringLiteral("MASTERCARD"), QStringLiteral("ELO"),
                            QStringLiteral("AMEX"), QStringLiteral("HIPERCARD")};
// A single top-up above this is far more likely a typing slip than a deposit.
constexpr qint64 kMaxTopUpCents = 100000000;
} // namespace

CustomerCreditRoutes::CustomerCreditRoutes(Database &database, const Clock &clock)
    : m_database(database)
    , m_clock(clock)
{
}

void CustomerCreditRoutes::registerRoutes(Router &router)
{
    router.post(R"(/api/Clientes/v1/(\d+)/adicionar-saldo)",
                Access::write({PageCatalog::kClientes, PageCatalog::kPagamentos}),
                [this](const HttpRequest &req, HttpResponse &res, const Caller &caller) {
                    // The customer id comes from the (\d+) capture in the path.
                    const qint64 codCliente = Router::idParam(req);
                    const JsonFields body(JsonBody::object(req));
                    // valor is read as integer cents; a missing or unreadable value and a zero or
                    // negative amount all end in the same 400.
                    const std::optional<qint64> cents = body.money(QStringLiteral("valor"));
                    if (!cents || *cents <= 0)
                        throw HttpError::badRequest(QStringLiteral("Informe um valor maior que zero."));
                    // An amount exactly at the cap passes; only a larger one fails.
                    if (*cents > kMaxTopUpCents)
                        throw HttpError::badRequest(
                            QStringLiteral("O valor informado excede o limite de uma recarga."));
                    // An empty result means no usable method was given, so forma is mandatory for
                    // a top-up.
                    const QString method = body.code(QStringLiteral("formaPagamento"), kMethods, QString());
                    if (method.isEmpty())
                        throw HttpError::badRequest(QStringLiteral("Informe a forma de pagamento."));
                    const QString brand = body.code(QStringLiteral("bandeira"), kBrands, QString());
                    // Example: forma PIX with bandeira VISA is refused, while CREDITO with no
                    // bandeira is accepted.
                    if (!brand.isEmpty() && method != u"CREDITO" && method != u"DEBITO")
                        throw HttpError::badRequest(
                            QStringLiteral("A bandeira só se aplica a pagamentos com cartão."));

                    auto lease = m_database.lease();
                    ClienteStore store(lease.db(), caller.companyId);
                    // The replay check runs before the transaction opens, so a repeated request
                    // returns the stored answer without touching the customer or the ledger.
                    WriteReplay replay(lease.db(), m_clock, caller, req);
                    if (replay.answered(res))
                        return;
                    // Everything from the existence check to the balance read runs in this one
                    // transaction, so the credit increase and its ledger row are committed
                    // together or not at all.
                    Sql::Transaction transaction(lease.db());
                    // ClienteStore is scoped to the caller's company. The UPDATE below filters
                    // only by cod_cliente, so this check is what ties the top-up to a customer of
                    // the caller's company.
                    store.requireExists(codCliente);
                    // Adding in SQL with creditos + ?, rather than writing a value read earlier,
                    // keeps concurrent changes to the same balance.
                    Sql::exec(lease.db(),
                              QStringLiteral("UPDATE clientes SET creditos = creditos + ?, updated_at = ?, "
                                             "updated_by = ? WHERE cod_cliente = ?"),
                              {*cents, m_clock.nowIso(), caller.username, codCliente});
                    // The payment gets no rol; the refund route treats a payment without an order
                    // as a top-up and takes the credit back.
                    PaymentLedger::Payment payment;
                    payment.codCliente = codCliente;
                    payment.valor = *cents;
                    payment.forma = method;
                    payment.bandeira = brand;
                    payment.status = PaymentLedger::kAprovado;
                    payment.observacao = QStringLiteral("Recarga de saldo");
                    payment.user = caller.username;
                    const QString transactionId =
                        PaymentLedger(lease.db(), caller.companyId, m_clock).record(payment);
                    QSqlQuery balance = Sql::exec(
                        lease.db(), QStringLiteral("SELECT creditos FROM clientes WHERE cod_cliente = ?"),
                        {codCliente});
                    // The row was checked to exist above, so next() is expected to find it.
                    // finish() releases the result before later statements on the same connection.
                    balance.next();
                    const qint64 newBalance = balance.value(0).toLongLong();
                    balance.finish();
                    ApiReply::ok(res,
                                 QJsonObject{{"codCliente", codCliente},
                                             {"transacaoId", transactionId},
                                             {"valorAdicionado", Money::toJson(*cents)},
                                             {"creditos", Money::toJson(newBalance)}},
                                 QStringLiteral("Saldo adicionado com sucesso!"));
                    // remember runs before commit, on the same connection inside the open
                    // transaction, so any write it makes shares the transaction's outcome.
                    replay.remember(res);
                    transaction.commit();
                });
}
