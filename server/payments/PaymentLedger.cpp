/*
 * Records the payment transactions of one company and keeps each order's payment situation in line
 * with the sum of its approved transactions. record writes a transaction and paid sums the
 * approved ones. refresh turns that sum into a situation and writes and logs it only when it
 * changed. settleDue approves pending transactions whose scheduled approval time has passed, each
 * in its own transaction with the order row locked first, then refreshes that order. status and
 * summary answer reads of one transaction or of an order's balance.
 */
#include "payments/PaymentLedger.h"

#include "http/HttpError.h"
#include "orders/ChangeLog.h"
#include "orders/OrderCodes.h"
#include "platform/Clock.h"
#include "platform/Money.h"
#include "platform/Sql.h"

#include <QUuid>

PaymentLedger::PaymentLedger(QSqlDatabase &db, qint64 companyId, const Clock &clock)
    : m_db(db)
    , m_companyId(companyId)
    , m_clock(clock)
{
}

bool PaymentLedger::lockOrder(qint64 rol)
{
    // Setting the payment column to itself changes nothing, but the update takes the order row's
    // write lock until the transaction ends, so other payment work on that order waits. The result
    // says whether exactly one order matched.
    QSqlQuery locked = Sql::exec(m_db,
                                 QStringLiteral("UPDATE pedidos SET flg_situacao_pagamento = flg_situacao_pagamento"
                                                " WHERE cod_empresa = ? AND rol = ?"),
                                 {m_companyId, rol});
    return locked.numRowsAffected() == 1;
}

QString PaymentLedger::record(const Payment &payment)
{
    // Ids are random UUID text without braces; settleDue later uses their first eight characters
    // in the external id.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString now = m_clock.nowIso();
    // A customer or ROL not above zero is stored as null. The confirmation time is set only for a
    // payment recorded as already approved, and an approvesAt of zero stores no scheduled
    // approval.
    Sql::exec(
        m_db,
        QStringLiteral("INSERT INTO transacoes_pagamento (id, cod_empresa, cod_cliente, rol, valor, "
                       "forma_pagamento, bandeira, parcelas,"
                       " status, dta_transacao, dta_confirmacao, observacao, updated_by, aprovacao_prevista)"
                       " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {id, m_companyId, payment.codCliente > 0 ? QVariant(payment.codCliente) : QVariant(),
         payment.rol > 0 ? QVariant(payment.rol) : QVariant(), payment.valor, payment.forma,
         Sql::nullIfEmpty(payment.bandeira), payment.parcelas, payment.status, now,
         payment.status == kAprovado ? QVariant(now) : QVariant(), Sql::nullIfEmpty(payment.observacao),
         payment.user, payment.approvesAt > 0 ? QVariant(payment.approvesAt) : QVariant()});
    return id;
}

qint64 PaymentLedger::paid(qint64 rol)
{
    // Only approved transactions count; COALESCE turns a sum over no rows into 0.
    QSqlQuery query =
        Sql::exec(m_db,
                  QStringLiteral("SELECT COALESCE(SUM(valor), 0) FROM transacoes_pagamento WHERE "
                                 "cod_empresa = ? AND rol = ? AND status = ?"),
                  {m_companyId, rol, kAprovado});
    return query.next() ? query.value(0).toLongLong() : 0;
}

QString PaymentLedger::situationFor(qint64 total, qint64 paid)
{
    // With a total of 10000, paid 0 is pending, 4000 incomplete, and 10000 or 12000 concluded. An
    // order with total 0 and nothing paid stays pending.
    if (paid <= 0)
        return OrderCodes::kPendente;
    return paid >= total ? OrderCodes::kConcluido : OrderCodes::kIncompleto;
}

void PaymentLedger::refresh(const PedidoStore::Order &order, const QString &user, const QString &note)
{
    const QString situation = situationFor(order.valorTotal, paid(order.rol));
    // The new situation is compared with the one in the caller's Order; when they match, nothing
    // is written or logged.
    if (situation == order.payment)
        return;
    Sql::exec(
        m_db,
        QStringLiteral("UPDATE pedidos SET flg_situacao_pagamento = ?, updated_at = ?, updated_by = ? WHERE "
                       "id_pedido = ?"),
        {situation, m_clock.nowIso(), user, order.id});
    ChangeLog(m_db, m_clock)
        .record(order.id, OrderCodes::kChangePayment, order.payment, situation, note, user);
}

void PaymentLedger::settleDue()
{
    QSqlQuery due =
        Sql::exec(m_db,
                  QStringLiteral("SELECT id, rol, aprovacao_prevista FROM transacoes_pagamento WHERE "
                                 "cod_empresa = ? AND status = ?"
                                 " AND aprovacao_prevista IS NOT NULL AND aprovacao_prevista <= ?"),
                  {m_companyId, kPendente, m_clock.nowSeconds()});
    // Due rows are copied out and the query finished before any update runs on the same
    // connection.
    QList<std::tuple<QString, qint64, qint64>> approvals;
    while (due.next())
        approvals.append({due.value(0).toString(), due.value(1).toLongLong(), due.value(2).toLongLong()});
    due.finish();
    if (approvals.isEmpty())
        return;
    PedidoStore orders(m_db, m_companyId, m_clock);
    for (const auto &[id, rol, at] : approvals) {
        // One order at a time, so that approvals never hold two orders' locks.
        Sql::Transaction transaction(m_db, Sql::Isolation::ReadCommitted);
        // A transaction with no order is approved without a lock or a refresh.
        if (rol > 0)
            lockOrder(rol);
        // The status guard makes a row approved or cancelled since the select affect nothing. The
        // confirmation time is the scheduled one, not now, and the external id is PIXSIM- plus the
        // first eight id characters in capitals.
        QSqlQuery approved =
            Sql::exec(m_db,
                      QStringLiteral("UPDATE transacoes_pagamento SET status = ?, dta_confirmacao = ?, "
                                     "id_transacao_externa = ? WHERE id = ? AND status = ?"),
                      {kAprovado, Clock::iso(at), QString(QStringLiteral("PIXSIM-") + id.left(8).toUpper()), id,
                       kPendente});
        // The order is read again by find after the lock, so refresh compares against its current
        // payment situation.
        if (approved.numRowsAffected() == 1 && rol > 0)
            refresh(orders.find(rol), QStringLiteral("pix"), QStringLiteral("Pagamento PIX aprovado"));
        transaction.commit();
    }
}

void PaymentLedger::cancelPending(qint64 rol)
{
    // Only that order's pending transactions are cancelled; approved ones keep counting in paid.
    Sql::exec(
        m_db,
        QStringLiteral("UPDATE transacoes_pagamento SET status = ? WHERE cod_empresa = ? AND rol = ? AND "
                       "status = ?"),
        {kCancelado, m_companyId, rol, kPendente});
}

QJsonObject PaymentLedger::status(const QString &id)
{
    QSqlQuery query = Sql::exec(
        m_db,
        QStringLiteral(
            "SELECT status, valor, forma_pagamento, bandeira, nsu_transacao, codigo_autorizacao, "
            "dta_transacao,"
            " dta_confirmacao, rol, parcelas FROM transacoes_pagamento WHERE id = ? AND cod_empresa = ?"),
        {id, m_companyId});
    if (!query.next())
        throw HttpError::notFound(QStringLiteral("Transação não encontrada."));
    const QString status = query.value(0).toString();
    // A status outside these four gives an empty mensagem.
    static const QHash<QString, QString> messages{{kPendente, QStringLiteral("Aguardando pagamento.")},
                                                  {kAprovado, QStringLiteral("Pagamento aprovado.")},
                                                  {kCancelado, QStringLiteral("Cobrança cancelada.")},
                                                  {kEstornado, QStringLiteral("Pagamento estornado.")}};
    QJsonObject answer{{"transacaoId", id},
                       {"status", status},
                       {"valorPago", Money::toJson(query.value(1).toLongLong())},
                       {"formaPagamento", query.value(2).toString()},
                       {"dtaTransacao", query.value(6).toString()},
                       {"parcelas", query.value(9).toInt()},
                       {"mensagem", messages.value(status)}};
    // Nullable columns are left out of the answer rather than sent as null.
    const auto optional = [&](const char *key, int column) {
        if (!query.value(column).isNull())
            answer.insert(QLatin1String(key), query.value(column).toString());
    };
    optional("bandeira", 3);
    optional("nsuTransacao", 4);
    optional("codigoAutorizacao", 5);
    optional("dtaConfirmacao", 7);
    if (!query.value(8).isNull())
        answer.insert(QStringLiteral("pedidoRol"), query.value(8).toLongLong());
    return answer;
}

QJsonObject PaymentLedger::summary(const PedidoStore::Order &order)
{
    const qint64 done = paid(order.rol);
    // valorPendente never goes below zero: a total of 10000 with 12000 paid gives 0.
    return QJsonObject{{"rol", order.rol},
                       {"valorTotal", Money::toJson(order.valorTotal)},
                       {"valorPago", Money::toJson(done)},
                       {"valorPendente", Money::toJson(std::max<qint64>(0, order.valorTotal - done))}};
}
