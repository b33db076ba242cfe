#pragma once

#include "orders/PedidoStore.h"

#include <QJsonObject>
#include <QSqlDatabase>
#include <QString>

class Clock;

// The payment transactions of one company and what follows from them: the
// amount paid on an order, its payment situation, and the approvals of the
// simulated PIX provider.
class PaymentLedger
{
public:
    inline static const QString kPendente = QStringLiteral("PENDENTE");
    inline static const QString kAprovado = QStringLiteral("APROVADO");
    inline static const QString kCancelado = QStringLiteral("CANCELADO");
    inline static const QString kEstornado = QStringLiteral("ESTORNADO");

    struct Payment
    {
        qint64 rol = 0; // 0: a credit top-up
        qint64 codCliente = 0;
        qint64 valor = 0; // cents
        QString forma, bandeira, status, observacao, user;
        int parcelas = 1;
        qint64 approvesAt = 0; // clock seconds of a simulated approval; 0: never
    };

    PaymentLedger(QSqlDatabase &db, qint64 companyId, const Clock &clock);

    // Makes the work of this transaction on the order's payments wait for,
    // and be waited for by, every other such work: the order's row is
    // written (its values unchanged), so that the row lock orders them and
    // each, read-committed, reads what the one before committed; and a
    // serializable transaction that read the order before and writes it
    // after fails and runs again instead of deciding on an old total. Work
    // on other orders takes other rows and goes on at the same time.
    // Call first in the transaction. False when the company has no such order.
    bool lockOrder(qint64 rol);
    // Records the transaction and answers its id.
    QString record(const Payment &payment);
    // Approved payments of the order (refunded ones have left that status).
    qint64 paid(qint64 rol);
    static QString situationFor(qint64 total, qint64 paid);
    // Brings the order's payment situation in line with its payments,
    // logging the change when there is one.
    void refresh(const PedidoStore::Order &order, const QString &user, const QString &note);
    // Approves the pending PIX charges whose approval time has come, each
    // under its order's lock; a charge another request approved meanwhile is
    // left alone.
    void settleDue();
    // Cancels the order's pending charges (a newer charge or a cancelled order).
    void cancelPending(qint64 rol);

    // The PagamentoStatus of one transaction; 404 when it is not the company's.
    QJsonObject status(const QString &id);
    QJsonObject summary(const PedidoStore::Order &order);

private:
    QSqlDatabase &m_db;
    qint64 m_companyId;
    const Clock &m_clock;
};
