#pragma once

#include "orders/PedidoInput.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

class ChangeLog;
class Clock;
class WriteBatch;

// The orders of one company: numbering, writing and reading them whole.
class PedidoStore
{
public:
    // What the rules of the order operations look at.
    struct Order
    {
        qint64 id = 0;
        qint64 rol = 0;
        qint64 codCliente = 0;
        qint64 valorTotal = 0; // cents
        QString status, payment, delivery;
    };

    // The columns of listRow(), for list queries over "pedidos p".
    static const QString kListColumns;
    // Whether the customer's name on the order holds a digit, as the partial
    // index of such orders states it (an order search of digits reads it).
    static QString nameHasDigit(const QSqlDatabase &db);

    PedidoStore(QSqlDatabase &db, qint64 companyId, const Clock &clock);

    // 404 for an unknown ROL or one of another company.
    Order find(qint64 rol);
    // The ROL the next create will get.
    qint64 nextRol();
    // Writes the order with its lines and first delivery and logs the
    // opening values; the caller holds the transaction. With customerAnswer,
    // also reads the customer as read() shows it, before the ROL is taken.
    Order create(const PedidoInput &input, const QString &user, ChangeLog &log,
                 QJsonObject *customerAnswer = nullptr);
    // Replaces the editable fields and, when sent, the lines.
    void update(const Order &order, const PedidoInput &input, const QString &user, ChangeLog &log);
    void remove(const Order &order);
    // Marks the order as changed by user now.
    void touch(qint64 idPedido, const QString &user);

    // The order whole; its customer as given, when the caller read it already.
    QJsonObject read(qint64 rol, const QJsonObject *customer = nullptr);
    static QJsonObject listRow(const QSqlQuery &query);

private:
    // Takes the next ROL of the company for a new order.
    qint64 takeRol();
    void checkTable(qint64 codTabelacao);
    // The names of the lines' products; 400 for one the company does not have.
    QHash<qint64, QString> productNames(const QList<PedidoInput::Line> &lines);
    // Adds the lines' insert to the batch.
    void writeLines(qint64 idPedido, const QList<PedidoInput::Line> &lines, const QHash<qint64, QString> &names,
                    WriteBatch &batch);
    QJsonArray lines(qint64 idPedido, qint64 rol);

    QSqlDatabase &m_db;
    qint64 m_companyId;
    const Clock &m_clock;
};
