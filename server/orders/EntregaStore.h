#pragma once

#include <QJsonArray>
#include <QSqlDatabase>
#include <QString>

class WriteBatch;

// The delivery records of an order; the newest is the current one.
class EntregaStore
{
public:
    explicit EntregaStore(QSqlDatabase &db);

    // 400 unless the address is one of the customer's active addresses.
    void requireAddressOf(qint64 codCliente, qint64 codEndereco);
    // With a batch, the insert joins it instead of running now.
    void add(qint64 idPedido, const QString &forma, qint64 codEndereco, const QString &note,
             const QString &user, const QString &when, WriteBatch *batch = nullptr);
    // Newest first, each with its address when it has one.
    QJsonArray list(qint64 idPedido);
    // The current delivery's address, 0 for none.
    qint64 currentAddress(qint64 idPedido);

private:
    QSqlDatabase &m_db;
};
