/*
 * Handles payments on orders and on credit. A PIX charge creates a pending ledger row with a QR
 * code, and manual payments are recorded as approved, with SALDO ones also spending the customer's
 * credit. Refunds turn approved rows into refunded ones and move credit back; status, per-order
 * summaries and a filtered, paginated list are read back. Every handler leases a connection and
 * calls PaymentLedger::settleDue before its reads and writes. The manual payment and the refund
 * lock the order row inside a transaction before checking amounts.
 */
#include "resources/PagamentosRoutes.h"
#include "resources/WriteReplay.h"

#include "auth/PageCatalog.h"
#include "http/ApiReply.h"
#include "http/HttpError.h"
#include "http/HttpRequest.h"
#include "http/JsonBody.h"
#include "http/ListQuery.h"
#include "http/Router.h"
#include "http/SqlFilter.h"
#include "orders/OrderCodes.h"
#include "orders/PedidoStore.h"
#include "payments/PagamentoRequest.h"
#include "payments/PaymentLedger.h"
#include "payments/PixPayload.h"
#include "payments/QrCodeImage.h"
#include "platform/Clock.h"
#include "platform/Database.h"
#include "platform/Money.h"
#include "platform/Sql.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace PageCatalog;

namespace {
// The charging dialog opens from order entry and from the order pages.
const Access kRead = Access::read({kPagamentos, kPedidos, kNovoPedido});
// Charging and manual payments need write access to payments or order entry; refunds need write
// access to payments only; the list needs read access to payments.
const Access kCharge = Access::write({kPagamentos, kNovoPedido});
const Access kRefund = Access::write({kPagamentos});
const Access kList = Access::read({kPagamentos});
// Path capture for a transaction id: 36 hex digits and dashes in any case, which the handlers
// lowercase before lookup.
const std::string kTransactionId = "([0-9a-fA-F-]{36})";
constexpr qsizetype kMinIdFragment = 4;

// Maps the API's sort field names to SQL expressions and is given to ListQuery as the sortable
// fields; updatedBy sorts without regard to case through LOWER.
const QHash<QString, QString> kSortable{
    {QStringLiteral("rol"), QStringLiteral("rol")},
    {QStringLiteral("valorPago"), QStringLiteral("valor")},
    {QStringLiteral("formaPagamento"), QStringLiteral("forma_pagamento")},
    {QStringLiteral("bandeira"), QStringLiteral("bandeira")},
    {QStringLiteral("parcelas"), QStringLiteral("parcelas")},
    {QStringLiteral("status"), QStringLiteral("status")},
    {QStringLiteral("dtaTransacao"), QStringLiteral("dta_transacao")},
    {QStringLiteral("dtaConfirmacao"), QStringLiteral("dta_confirmacao")},
    {QStringLiteral("updatedBy"), QStringLiteral("LOWER(updated_by)")},
};

// Turns a method code into its display text; an unknown code is returned unchanged, so a new
// method still shows as its code.
QString methodText(const QString &code)
{
    static const QHash<QString, QString> texts{
        {QStringLiteral("CREDITO"), QStringLiteral("Cartão de Crédito")},
        {QStringLiteral("DEBITO"), QStringLiteral("Cartão de Débito")},
        {QStringLiteral("PIX"), QStringLiteral("PIX")},
        {QStringLiteral("DINHEIRO"), QStringLiteral("Dinheiro")},
        {QStringLiteral("SALDO"), QStringLiteral("Saldo/Crédito")}};
    return texts.value(code, code);
}

// As with methodText, an unknown status code is shown as itself.
QString statusText(const QString &code)
{
    static const QHash<QString, QString> texts{{QStringLiteral("PENDENTE"), QStringLiteral("Aguardando")},
                                               {QStringLiteral("PROCESSANDO"), QStringLiteral("Processando")},
                                               {QStringLiteral("APROVADO"), QStringLiteral("Aprovado")},
                                               {QStringLiteral("CANCELADO"), QStringLiteral("Cancelado")},
                                               {QStringLiteral("ESTORNADO"), QStringLiteral("Estornado")},
                                               {QStringLiteral("TIMEOUT"), QStringLiteral("Tempo Esgotado")},
                                               {QStringLiteral("ERRO"), QStringLiteral("Erro")}};
    return texts.value(code, code);
}

// The order a payment is for, checked: it takes payments and the amount
// fits in what is still to pay.
PedidoStore::Order payableOrder(QSqlDatabase &db, const Caller &caller, const Clock &clock,
                                const PagamentoRequest &request, PaymentLedger &ledger)
{
    // find is scoped to the caller's company; the order's total minus what the ledger counts as
    // paid gives the pending amount.
    const PedidoStore::Order order = PedidoStore(db, caller.companyId, clock).find(request.rol);
    if (order.status == OrderCodes::kCancelado)
        throw HttpError::conflict(QStringLiteral("Pedido cancelado não recebe pagamentos."));
    // Example: valorTotal 10000 with 7500 paid leaves 2500. A request of 3000 gets the 400 below
    // and 2500 passes; once paid reaches 10000, any further payment gets the 409.
    const qint64 pending = order.valorTotal - ledger.paid(order.rol);
    if (pending <= 0)
        throw HttpError::conflict(QStringLiteral("O pedido %1 já está pago.").arg(order.rol));
    if (request.valor > pending)
        throw HttpError::badRequest(
            QStringLiteral("O valor informado (%1) é maior que o que falta pagar no pedido %2 (%3).")
                .arg(Money::toDisplay(request.valor))
                .arg(order.rol)
                .arg(Money::toDisplay(pending)));
    return order;
}

// Builds the PIX receiver for the company. The key is the cnpj with punctuation removed when
// exactly 14 digits remain, otherwise the company email, otherwise an address built from the
// lowercased company code. The name falls back to the code when empty.
PixPayload::Receiver receiverOf(QSqlDatabase &db, qint64 companyId)
{
    QSqlQuery query = Sql::exec(db,
                                QStringLiteral("SELECT codigo, nome, cnpj, email, cidade FROM empresas WHERE "
                                               "cod_empresa = ?"),
                                {companyId});
    query.next();
    QString key;
    for (const QChar c : query.value(2).toString()) {
        if (c.isDigit())
            key += c;
    }
    if (key.size() != 14)
        key = query.value(3).toString();
    if (key.isEmpty())
        key = query.value(0).toString().toLower() + QStringLiteral("@pix.spinwell.example");
    const QString name = query.value(1).toString();
    return {key, name.isEmpty() ? query.value(0).toString() : name, query.value(4).toString()};
}

void addSearch(SqlFilter &filter, const QString &text)
{
    // The always-false seed keeps the OR list non-empty, so text that fits none of the forms below
    // matches no row instead of leaving an empty condition.
    QStringList alternatives{QStringLiteral("0 = 1")};
    QVariantList binds;
    // A fragment of fewer than four characters would match nearly every
    // GUID; short texts are ROLs or amounts.
    if (text.size() >= kMinIdFragment) {
        alternatives << QStringLiteral("LOWER(id) LIKE ? ESCAPE '\\'")
                     << QStringLiteral("LOWER(COALESCE(nsu_transacao, '')) LIKE ? ESCAPE '\\'");
        binds << SqlFilter::likePattern(text) << SqlFilter::likePattern(text);
    }
    // Example: "1250" is long enough for the id and NSU LIKE tests, is a rol and is an amount,
    // giving four alternatives besides the seed. "12,50" gets the two LIKE tests and a valor test
    // with the cents Money::centsFromJson gives for 12.50.
    bool isRol = false;
    const qint64 rol = text.toLongLong(&isRol);
    if (isRol) {
        alternatives << QStringLiteral("rol = ?");
        binds << rol;
    }
    // An amount typed the Brazilian way ("12,50") or with a point.
    bool isAmount = false;
    // The comma is replaced on a copy, because replace changes the string in place; a value
    // Money::centsFromJson refuses adds no condition.
    const double reais = QString(text).replace(u',', u'.').toDouble(&isAmount);
    if (isAmount) {
        if (const std::optional<qint64> cents = Money::centsFromJson(reais)) {
            alternatives << QStringLiteral("valor = ?");
            binds << *cents;
        }
    }
    filter.add(alternatives.join(QStringLiteral(" OR ")), binds);
}

// Turns one row of the list query into JSON. Columns are read by position, so the indices here
// follow the SELECT in the list route, from 0 for id to 14 for cod_cliente.
QJsonObject listRow(const QSqlQuery &query)
{
    const QString forma = query.value(3).toString();
    const QString status = query.value(6).toString();
    // rol is null for payments without an order, such as top-ups, and is sent as JSON null.
    QJsonObject row{{"id", query.value(0).toString()},
                    {"rol", query.value(1).isNull() ? QJsonValue(QJsonValue::Null)
                                                    : QJsonValue(query.value(1).toLongLong())},
                    {"valorPago", Money::toJson(query.value(2).toLongLong())},
                    {"formaPagamento", forma},
                    {"desFormaPagamento", methodText(forma)},
                    {"parcelas", query.value(5).toInt()},
                    {"status", status},
                    {"desStatus", statusText(status)},
                    {"dtaTransacao", query.value(7).toString()},
                    {"updatedBy", query.value(12).toString()}};
    // Nullable columns are left out of the object entirely instead of being sent as null.
    const auto optional = [&](const char *key, int column) {
        if (!query.value(column).isNull())
            row.insert(QLatin1String(key), query.value(column).toString());
    };
    optional("bandeira", 4);
    optional("dtaConfirmacao", 8);
    optional("nsuTransacao", 9);
    optional("codigoAutorizacao", 10);
    optional("idTransacaoExterna", 11);
    // observacao is sent as metadados, a compact JSON text holding it under the key observacao,
    // not as a nested object.
    if (!query.value(13).isNull()) {
        row.insert(QStringLiteral("metadados"),
                   QString::fromUtf8(QJsonDocument(QJsonObject{{"observacao", query.value(13).toString()}})
                                         .toJson(QJsonDocument::Compact)));
    }
    if (!query.value(14).isNull())
        row.insert(QStringLiteral("codCliente"), query.value(14).toLongLong());
    return row;
}
} // namespace

PagamentosRoutes::PagamentosRoutes(Database &database, const Clock &clock, qint64 pixApprovalSeconds)
    : m_database(database)
    , m_clock(clock)
    , m_pixApprovalSeconds(pixApprovalSeconds)
{
}

void PagamentosRoutes::registerRoutes(Router &router)
{
    router.post(
        "/api/Pagamentos/v1/cobrar", kCharge,
        [this](const HttpRequest &req, HttpResponse &res, const Caller &caller) {
            const PagamentoRequest request = PagamentoRequest::parse(JsonFields(JsonBody::object(req)));
            // Only PIX is charged here; every other method goes through registrar-manual.
            if (request.forma != u"PIX")
                throw HttpError::badRequest(QStringLiteral(
                    "Só o PIX é cobrado pelo sistema; registre os demais pagamentos manualmente."));
            auto lease = m_database.lease();
            PaymentLedger ledger(lease.db(), caller.companyId, m_clock);
            // settleDue runs before the transaction opens, so payableOrder sees the ledger after
            // its due settlements.
            ledger.settleDue();
            Sql::Transaction transaction(lease.db());
            const PedidoStore::Order order = payableOrder(lease.db(), caller, m_clock, request, ledger);
            // One open charge per order: a new QR code replaces the old one.
            ledger.cancelPending(order.rol);
            PaymentLedger::Payment payment;
            payment.rol = order.rol;
            payment.codCliente = order.codCliente;
            payment.valor = request.valor;
            payment.forma = request.forma;
            payment.status = PaymentLedger::kPendente;
            payment.user = caller.username;
            payment.observacao = QStringLiteral("Cobrança PIX do pedido %1").arg(order.rol);
            // Example: with pixApprovalSeconds 30, the charge gets an approvesAt 30 seconds after
            // now; with 0 or less, approvesAt stays 0.
            payment.approvesAt = m_pixApprovalSeconds > 0 ? m_clock.nowSeconds() + m_pixApprovalSeconds : 0;
            const QString id = ledger.record(payment);
            // The payload is built after record because it embeds the new transaction id.
            const QString text =
                PixPayload::build(receiverOf(lease.db(), caller.companyId), request.valor, id);
            const QString picture = QrCodeImage::pngDataUrl(text);
            // The throw comes before commit, so neither the new pending charge nor the
            // cancellation of the old one reaches commit.
            if (picture.isEmpty())
                throw SqlFailure("the PIX QR code could not be drawn");
            transaction.commit();
            // status is read after commit and then given the QR picture and its text; the reply
            // uses status 201.
            QJsonObject answer = ledger.status(id);
            answer.insert(QStringLiteral("qrCode"), picture);
            answer.insert(QStringLiteral("qrCodeTexto"), text);
            ApiReply::ok(res, answer, QStringLiteral("Cobrança PIX gerada. Aguardando pagamento."), 201);
        });

    router.get("/api/Pagamentos/v1/status/" + kTransactionId, kRead,
               [this](const HttpRequest &req, HttpResponse &res, const Caller &caller) {
                   auto lease = m_database.lease();
                   PaymentLedger ledger(lease.db(), caller.companyId, m_clock);
                   ledger.settleDue();
                   // The captured id is lowercased, as in the refund route, before the ledger
                   // looks it up.
                   ApiReply::ok(res, ledger.status(QString::fromStdString(req.capture(1)).toLower()),
                                QStringLiteral("Status consultado com sucesso."));
               });

    router.get(R"(/api/Pagamentos/v1/pedido/(\d+))", kRead,
               [this](const HttpRequest &req, HttpResponse &res, const Caller &caller) {
                   auto lease = m_database.lease();
                   PaymentLedger ledger(lease.db(), caller.companyId, m_clock);
                   ledger.settleDue();
                   // find resolves the rol within the caller's company and fails before any
                   // summary is built when the order is not there.
                   const PedidoStore::Order order =
                       PedidoStore(lease.db(), caller.companyId, m_clock).find(Router::idParam(req));
                   ApiReply::ok(res, ledger.summary(order),
                                QStringLiteral("Pagamentos do pedido carregados."));
               });

    router.post(
        "/api/Pagamentos/v1/registrar-manual", kCharge,
        [this](const HttpRequest &req, HttpResponse &res, const Caller &caller) {
            const PagamentoRequest request = PagamentoRequest::parse(JsonFields(JsonBody::object(req)));
            auto lease = m_database.lease();
            // Replay is checked before settleDue and the transaction, so a repeated request
            // returns its stored reply without recording another payment.
            WriteReplay replay(lease.db(), m_clock, caller, req);
            if (replay.answered(res))
                return;
            PaymentLedger ledger(lease.db(), caller.companyId, m_clock);
            ledger.settleDue();
            // Payments on one order wait for each other at its row; on
            // different orders they take different rows and never meet.
            Sql::Transaction transaction(lease.db(), Sql::Isolation::ReadCommitted);
            // The lock is taken before payableOrder, so the paid total it reads cannot change
            // until commit. Two payments on one order are checked one after the other and cannot
            // together exceed the total.
            ledger.lockOrder(request.rol);
            const PedidoStore::Order order = payableOrder(lease.db(), caller, m_clock, request, ledger);
            if (request.forma == u"SALDO") {
                // Taken in one statement that checks what is there when it
                // runs, so two payments from one credit cannot both spend it.
                QSqlQuery taken = Sql::exec(
                    lease.db(),
                    QStringLiteral("UPDATE clientes SET creditos = creditos - ?, updated_at = ?, updated_by = ? "
                                   "WHERE cod_cliente = ? AND creditos >= ?"),
                    {request.valor, m_clock.nowIso(), caller.username, order.codCliente, request.valor});
                // When no row changed, the customer lacked the amount or has no row. The available
                // credit is read only to word the 409, and the throw skips the commit.
                if (taken.numRowsAffected() != 1) {
                    QSqlQuery credit = Sql::exec(
                        lease.db(), QStringLiteral("SELECT creditos FROM clientes WHERE cod_cliente = ?"),
                        {order.codCliente});
                    const qint64 available = credit.next() ? credit.value(0).toLongLong() : 0;
                    throw HttpError::conflict(QStringLiteral("Saldo insuficiente: o cliente tem %1 de crédito.")
                                                  .arg(Money::toText(available)));
                }
            }
            PaymentLedger::Payment payment;
            payment.rol = order.rol;
            payment.codCliente = order.codCliente;
            payment.valor = request.valor;
            payment.forma = request.forma;
            payment.bandeira = request.bandeira;
            payment.parcelas = request.parcelas;
            payment.status = PaymentLedger::kAprovado;
            payment.observacao = request.observacao;
            payment.user = caller.username;
            // The payment is recorded as approved at once. refresh then updates the order with a
            // note naming the method in words, such as "Pagamento registrado (Saldo/Crédito)" for
            // SALDO.
            const QString id = ledger.record(payment);
            ledger.refresh(order, caller.username,
                           QStringLiteral("Pagamento registrado (%1)").arg(methodText(request.forma)));
            ApiReply::ok(res, ledger.status(id), QStringLiteral("Pagamento registrado com sucesso."), 201);
            // As in the top-up, the reply is remembered before commit, on the same connection
            // inside the transaction.
            replay.remember(res);
            transaction.commit();
        });

    router.post(
        "/api/Pagamentos/v1/estornar/" + kTransactionId, kRefund,
        [this](const HttpRequest &req, HttpResponse &res, const Caller &caller) {
            const QString id = QString::fromStdString(req.capture(1)).toLower();
            auto lease = m_database.lease();
            PaymentLedger ledger(lease.db(), caller.companyId, m_clock);
            ledger.settleDue();
            // Under the order's lock, as a payment (see the manual payment);
            // the status changes only from approved, so a refund sent twice
            // at once is done once.
            Sql::Transaction transaction(lease.db(), Sql::Isolation::ReadCommitted);
            // This first status read only finds the order to lock; a missing pedidoRol reads as 0,
            // which the rest of the handler treats as a payment without an order, a top-up.
            const qint64 rol = ledger.status(id)[QStringLiteral("pedidoRol")].toInteger();
            if (rol > 0)
                ledger.lockOrder(rol);
            // The row is read again under the lock, so the amount and method come from the row as
            // it is now.
            const QJsonObject before = ledger.status(id);
            // The status = APROVADO condition makes the change conditional: of two concurrent
            // refunds, only one updates the row and the other gets the 409.
            QSqlQuery refunded = Sql::exec(
                lease.db(),
                QStringLiteral("UPDATE transacoes_pagamento SET status = ?, updated_by = ? WHERE id = ? AND status = ?"),
                {PaymentLedger::kEstornado, caller.username, id, PaymentLedger::kAprovado});
            if (refunded.numRowsAffected() != 1)
                throw HttpError::conflict(QStringLiteral("Só pagamentos aprovados podem ser estornados."));
            const qint64 cents = *Money::centsFromJson(before[QStringLiteral("valorPago")]);
            // The customer comes from the payment row itself; a payment without a customer moves
            // no credit.
            QSqlQuery owner =
                Sql::exec(lease.db(),
                          QStringLiteral("SELECT cod_cliente FROM transacoes_pagamento WHERE id = ?"), {id});
            const QVariant customer = owner.next() ? owner.value(0) : QVariant();
            owner.finish();
            // Credit moves back: a refunded credit payment returns to the
            // customer; a refunded top-up leaves only while it is unspent.
            if (!customer.isNull() &&
                (rol == 0 || before[QStringLiteral("formaPagamento")].toString() == u"SALDO")) {
                // Example: refunding a top-up of 5000 applies -5000 and needs at least 5000 of
                // credit left; refunding a SALDO payment of 5000 applies +5000. Other methods on
                // orders move no credit.
                const qint64 change = rol == 0 ? -cents : cents;
                QSqlQuery update =
                    Sql::exec(lease.db(),
                              QStringLiteral("UPDATE clientes SET creditos = creditos + ?, updated_at = ?, "
                                             "updated_by = ? WHERE cod_cliente = ? AND creditos + ? >= 0"),
                              {change, m_clock.nowIso(), caller.username, customer, change});
                // The creditos + ? >= 0 guard makes a spent top-up fail with a 409 instead of
                // going negative; the throw comes before commit, so the status change is not
                // committed either.
                if (update.numRowsAffected() != 1)
                    throw HttpError::conflict(
                        QStringLiteral("O crédito desta recarga já foi usado e não pode ser estornado."));
            }
            // Only a refund tied to an order refreshes it; a top-up has no order to update.
            if (rol > 0) {
                const PedidoStore::Order order = PedidoStore(lease.db(), caller.companyId, m_clock).find(rol);
                ledger.refresh(order, caller.username, QStringLiteral("Pagamento estornado"));
            }
            transaction.commit();
            // The reply's status is read after commit, so it shows the refunded row.
            ApiReply::ok(res, ledger.status(id), QStringLiteral("Pagamento estornado com sucesso."));
        });

    router.get(
        "/api/Pagamentos/v1", kList,
        [this](const HttpRequest &req, HttpResponse &res, const Caller &caller) {
            // The default sort is newest transaction first, with id passed alongside it to
            // ListQuery.
            const ListQuery list =
                ListQuery::parse(req, kSortable, QStringLiteral("dta_transacao DESC"), QStringLiteral("id"));
            SqlFilter filter;
            // The company filter is always added first, so the search and the other filters only
            // narrow the caller's own rows.
            filter.addEquals(QStringLiteral("cod_empresa"), caller.companyId);
            if (!list.defFilter().isEmpty())
                addSearch(filter, list.defFilter());
            // status and formaPagamento are uppercased so lowercase query values match the stored
            // codes.
            if (const QString status = list.param(QStringLiteral("status")).toUpper(); !status.isEmpty())
                filter.addEquals(QStringLiteral("status"), status);
            if (const QString forma = list.param(QStringLiteral("formaPagamento")).toUpper();
                !forma.isEmpty())
                filter.addEquals(QStringLiteral("forma_pagamento"), forma);
            auto lease = m_database.lease();
            // Due settlements are applied before the page is fetched, so the statuses listed
            // reflect them.
            PaymentLedger(lease.db(), caller.companyId, m_clock).settleDue();
            qint64 total = 0;
            // The column order here is what listRow reads by position; total receives the full
            // count for pagination.
            QSqlQuery query = list.fetch(
                lease.db(),
                QStringLiteral("id, rol, valor, forma_pagamento, bandeira, parcelas, status, dta_transacao,"
                               " dta_confirmacao, nsu_transacao, codigo_autorizacao, id_transacao_externa,"
                               " updated_by, observacao, cod_cliente"),
                QStringLiteral("transacoes_pagamento"), filter, &total);
            QJsonArray rows;
            while (query.next())
                rows.append(listRow(query));
            ApiReply::page(res, rows, list.pagination(total),
                           QStringLiteral("Transações carregadas com sucesso."));
        });
}
