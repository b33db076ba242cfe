/*
 * Reads and writes pedido_entregas, the delivery records of an order, and checks delivery
 * addresses against enderecos. requireAddressOf validates an address before add stores it. add
 * either runs at once or joins a caller's WriteBatch. list and currentAddress both treat the
 * highest id_entrega as the newest record. Records store only the address code, so list joins
 * enderecos to show the address itself.
 */
#include "orders/EntregaStore.h"

#include "http/HttpError.h"
#include "orders/OrderCodes.h"
#include "platform/Sql.h"
#include "platform/WriteBatch.h"

#include <QJsonObject>

EntregaStore::EntregaStore(QSqlDatabase &db)
    : m_db(db)
{
}

void EntregaStore::requireAddressOf(qint64 codCliente, qint64 codEndereco)
{
    // Both conditions must hold: an address of another customer, or an inactive one, gives no row
    // and so a 400.
    QSqlQuery query =
        Sql::exec(m_db,
                  QStringLiteral("SELECT 1 FROM enderecos WHERE cod_endereco = ? AND cod_cliente = ? "
                                 "AND is_active = 'Y'") +
                      Sql::forShare(m_db),
                  {codEndereco, codCliente});
    if (!query.next())
        throw HttpError::badRequest(
            QStringLiteral("O endereço de entrega deve ser um endereço ativo do cliente."));
}

void EntregaStore::add(qint64 idPedido, const QString &forma, qint64 codEndereco, const QString &note,
                       const QString &user, const QString &when, WriteBatch *batch)
{
    // now is always built and run; with a batch the insert goes to the caller's batch, to run when
    // the caller runs it.
    WriteBatch now(m_db);
    WriteBatch &writes = batch ? *batch : now;
    // created_at takes the caller's when text as given, not a clock reading.
    writes.add(QStringLiteral("INSERT INTO pedido_entregas (id_pedido, flg_tipo_entrega, cod_endereco, observacao, "
                              "created_at, created_by) VALUES (?, ?, ?, ?, ?, ?)"),
               {idPedido, forma, codEndereco > 0 ? QVariant(codEndereco) : QVariant(), note, when, user});
    now.run();
}

QJsonArray EntregaStore::list(qint64 idPedido)
{
    // LEFT JOIN keeps deliveries without an address; their address columns come back null.
    QSqlQuery query = Sql::exec(
        m_db,
        QStringLiteral("SELECT e.id_entrega, e.flg_tipo_entrega, e.cod_endereco, e.observacao, e.created_at, "
                       "e.created_by,"
                       " a.logradouro, a.numero, a.bairro, a.cidade, a.uf, a.cep, a.complemento"
                       " FROM pedido_entregas e LEFT JOIN enderecos a ON a.cod_endereco = e.cod_endereco"
                       " WHERE e.id_pedido = ? ORDER BY e.id_entrega DESC"),
        {idPedido});
    QJsonArray deliveries;
    while (query.next()) {
        const QString forma = query.value(1).toString();
        QJsonObject delivery{{"codEntrega", query.value(0).toLongLong()},
                             {"flgTipoEntrega", forma},
                             {"desFlgTipoEntrega", OrderCodes::deliveryText(forma)},
                             {"observacao", query.value(3).toString()},
                             {"createdAt", query.value(4).toString()},
                             {"createdBy", query.value(5).toString()}};
        // Tests the stored code, not the join, so a code whose enderecos row is missing still
        // yields an endereco object with empty texts.
        if (!query.value(2).isNull()) {
            delivery.insert(QStringLiteral("codEndereco"), query.value(2).toLongLong());
            delivery.insert(QStringLiteral("endereco"),
                            QJsonObject{{"codEndereco", query.value(2).toLongLong()},
                                        {"logradouro", query.value(6).toString()},
                                        {"numero", query.value(7).toString()},
                                        {"bairro", query.value(8).toString()},
                                        {"cidade", query.value(9).toString()},
                                        {"uf", query.value(10).toString()},
                                        {"cep", query.value(11).toString()},
                                        {"complemento", query.value(12).toString()}});
        }
        deliveries.append(delivery);
    }
    return deliveries;
}

qint64 EntregaStore::currentAddress(qint64 idPedido)
{
    QSqlQuery query =
        Sql::exec(m_db,
                  QStringLiteral("SELECT cod_endereco FROM pedido_entregas WHERE id_pedido = ? ORDER "
                                 "BY id_entrega DESC LIMIT 1"),
                  {idPedido});
    // No delivery rows, or a newest row with NULL cod_endereco, both give 0. Only the newest
    // record counts, even when an older one had an address.
    return query.next() ? query.value(0).toLongLong() : 0;
}
