/*
 * Keeps the orders of one company. create checks the customer, the delivery address, the price
 * table, the total and the products. It then takes the next ROL from the company's counter, writes
 * the order row, and queues the lines, the first delivery and the opening change-log entries in
 * one WriteBatch. update, remove and the payment code work on an Order that find loaded, so
 * callers look the order up by ROL first. read builds an order's JSON from kListColumns through
 * listRow, then adds its lines and its customer. The caller holds the transaction; the store only
 * shares the connection, company id and clock it was built with.
 */
#include "orders/PedidoStore.h"

#include "http/HttpError.h"
#include "orders/ChangeLog.h"
#include "orders/EntregaStore.h"
#include "orders/OrderCodes.h"
#include "platform/Clock.h"
#include "platform/Money.h"
#include "platform/Sql.h"
#include "platform/WriteBatch.h"
#include "resources/ClienteStore.h"

#include <QHash>

using namespace OrderCodes;

// There are seventeen columns, and listRow reads them by position: 0 to 15 come from the order
// row, and 16 is the address of the order's latest delivery (the highest id_entrega), or null when
// it has none. A query may append columns after these, as read does with id_pedido at 17, and
// listRow's indices stay valid; reordering here means changing listRow too.
const QString PedidoStore::kListColumns = QStringLiteral(
    "p.rol, p.cod_cliente, p.nome_cliente, p.cod_tabelacao, p.valor_total, p.dta_emissao, p.dta_prazo,"
    " p.dta_conclusao, p.flg_situacao_pedido, p.flg_situacao_pagamento, p.flg_forma_entrega, p.observacao,"
    " p.is_active, p.created_at, p.updated_at, p.updated_by,"
    " (SELECT e.cod_endereco FROM pedido_entregas e WHERE e.id_pedido = p.id_pedido ORDER BY e.id_entrega "
    "DESC"
    " LIMIT 1)");

QString PedidoStore::nameHasDigit(const QSqlDatabase &db)
{
    // The Postgres regular expression and the GLOB pattern both match a name with a digit anywhere
    // in it, e.g. "Loja 2". The text has to stay exactly as the partial index states it.
    return Sql::isPostgres(db) ? QStringLiteral("nome_cliente ~ '[0-9]'")
                               : QStringLiteral("nome_cliente GLOB '*[0-9]*'");
}

namespace {
// Moves the company's ROL counter and returns the number taken. One
// statement reads and moves it, so creates running at the same time, here or
// on another instance over the same database, wait for the counter's row
// and each get a number of their own.
const QString kTakeRol = QStringLiteral(
    "INSERT INTO rol_contadores (cod_empresa, ultimo_rol) VALUES (?, 1)"
    " ON CONFLICT (cod_empresa) DO UPDATE SET ultimo_rol = rol_contadores.ultimo_rol + 1 RETURNING ultimo_rol");

// Null and empty text both come out as JSON null, so an empty date column reads the same as a
// missing one.
QJsonValue textOrNull(const QVariant &value)
{
    return value.isNull() || value.toString().isEmpty() ? QJsonValue(QJsonValue::Null)
                                                        : QJsonValue(value.toString());
}
} // namespace

PedidoStore::PedidoStore(QSqlDatabase &db, qint64 companyId, const Clock &clock)
    : m_db(db)
    , m_companyId(companyId)
    , m_clock(clock)
{
}

PedidoStore::Order PedidoStore::find(qint64 rol)
{
    QSqlQuery query = Sql::exec(
        m_db,
        QStringLiteral(
            "SELECT id_pedido, cod_cliente, valor_total, flg_situacao_pedido, flg_situacao_pagamento,"
            " flg_forma_entrega FROM pedidos WHERE rol = ? AND cod_empresa = ?"),
        {rol, m_companyId});
    // The company filter makes an order of another company look the same as a missing one: both
    // get 404.
    if (!query.next())
        throw HttpError::notFound(QStringLiteral("Pedido não encontrado."));
    // Fields follow the column order of the select: id, customer, total in cents, then the status,
    // payment and delivery codes.
    return Order{query.value(0).toLongLong(), rol,
                 query.value(1).toLongLong(), query.value(2).toLongLong(),
                 query.value(3).toString(),   query.value(4).toString(),
                 query.value(5).toString()};
}

qint64 PedidoStore::nextRol()
{
    // Only reads the counter, neither moving nor locking it, so the result is a preview. With no
    // counter row yet it gives 0 + 1 = 1, the value kTakeRol inserts on a company's first create.
    QSqlQuery query = Sql::exec(
        m_db, QStringLiteral("SELECT ultimo_rol FROM rol_contadores WHERE cod_empresa = ?"), {m_companyId});
    return (query.next() ? query.value(0).toLongLong() : 0) + 1;
}

qint64 PedidoStore::takeRol()
{
    // On a company's first create the insert writes 1; after that the conflict branch adds one and
    // returns the new value, e.g. 41 becomes 42.
    QSqlQuery query = Sql::exec(m_db, kTakeRol, {m_companyId});
    // No returned row is raised as a SqlFailure, not as an HTTP error.
    if (!query.next())
        throw SqlFailure("the ROL counter gave no number");
    return query.value(0).toLongLong();
}

void PedidoStore::checkTable(qint64 codTabelacao)
{
    // Zero or a negative code means the order has no price table, so there is nothing to look up.
    if (codTabelacao <= 0)
        return;
    QSqlQuery query = Sql::exec(
        m_db, QStringLiteral("SELECT 1 FROM tabelacoes WHERE cod_tabelacao = ? AND cod_empresa = ?"),
        {codTabelacao, m_companyId});
    if (!query.next())
        throw HttpError::badRequest(QStringLiteral("Tabela de preço %1 não encontrada.").arg(codTabelacao));
}

PedidoStore::Order PedidoStore::create(const PedidoInput &input, const QString &user, ChangeLog &log,
                                      QJsonObject *customerAnswer)
{
    // The customer and the price table in one statement. The customer is
    // held until the order is written: a customer deactivated meanwhile
    // waits for it, instead of getting an order after it was refused one.
    QSqlQuery customer = Sql::exec(
        m_db,
        QStringLiteral("SELECT nome, is_active, EXISTS (SELECT 1 FROM tabelacoes WHERE cod_tabelacao = ?"
                       " AND cod_empresa = ?) FROM clientes WHERE cod_cliente = ? AND cod_empresa = ?") +
            Sql::forShare(m_db),
        {input.codTabelacao, m_companyId, input.codCliente, m_companyId});
    // An unknown customer, or one of another company, is a 400 here rather than a 404, since it is
    // a field of the body that is wrong.
    if (!customer.next())
        throw HttpError::badRequest(QStringLiteral("Cliente %1 não encontrado.").arg(input.codCliente));
    // Only the exact text Y counts as active; any other value, null included, is refused.
    if (customer.value(1).toString() != u"Y")
        throw HttpError::badRequest(QStringLiteral("Cliente inativo não pode receber pedidos."));
    const QString nomeCliente = customer.value(0).toString();
    const bool tableFound = customer.value(2).toBool();
    // Finishing the result frees the connection for the next statements; the shared row lock lasts
    // until the transaction ends.
    customer.finish();

    EntregaStore entregas(m_db);
    // The address is checked only for home delivery; for any other form codEndereco is ignored and
    // the delivery is written with 0 below.
    if (input.flgFormaEntrega == kEntrega)
        entregas.requireAddressOf(input.codCliente, input.codEndereco);
    // The table check runs after requireAddressOf, so whatever that raises is reported before a
    // table error.
    if (input.codTabelacao > 0 && !tableFound)
        throw HttpError::badRequest(
            QStringLiteral("Tabela de preço %1 não encontrada.").arg(input.codTabelacao));
    const qint64 total = input.linesTotal();
    // A difference of one cent either way is accepted: 1000 sent against 1001 summed passes, while
    // 1002 is refused. The order stores the summed total, not the sent one.
    if (input.valorTotal && std::abs(*input.valorTotal - total) > 1)
        throw HttpError::badRequest(
            QStringLiteral("O valor total informado (%1) não confere com a soma dos itens (%2).")
                .arg(Money::toText(*input.valorTotal), Money::toText(total)));
    // Product names are read now so that an unknown product fails before the order row is written,
    // and so that writeLines has them later.
    const QHash<qint64, QString> names = productNames(*input.lines);
    // Whatever can be read is read before the ROL is taken: from there on
    // the company's counter row stays locked until the transaction ends,
    // and every other create, on any instance, waits for it.
    if (customerAnswer)
        *customerAnswer = ClienteStore(m_db, m_companyId).read(input.codCliente);

    // One timestamp serves as created_at, updated_at, the default emission date and the time of
    // the delivery and log entries, so they all match.
    const QString now = m_clock.nowIso();
    // %1 is where the ROL goes: a subquery on Postgres, a plain placeholder elsewhere. The insert
    // has fifteen values, the first being the company.
    const QString insertOrder = QStringLiteral(
        "INSERT INTO pedidos (cod_empresa, rol, cod_cliente, nome_cliente, cod_tabelacao, valor_total,"
        " dta_emissao, dta_prazo, flg_situacao_pedido, flg_situacao_pagamento, flg_forma_entrega, observacao,"
        " created_at, updated_at, updated_by)"
        " VALUES (?, %1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id_pedido, rol");
    QVariantList binds{m_companyId};
    QString statement;
    if (Sql::isPostgres(m_db)) {
        // The number and the order in one statement (one round trip while
        // the counter row is held): the counter's upsert is a part of it.
        statement = QStringLiteral("WITH r AS (%1) ").arg(kTakeRol) +
                    insertOrder.arg(QStringLiteral("(SELECT ultimo_rol FROM r)"));
        // The company is now bound twice: first for the counter upsert in the WITH part, which
        // comes earlier in the text, then for the order's cod_empresa.
        binds.prepend(m_companyId);
    } else {
        statement = insertOrder.arg(QStringLiteral("?"));
        // Here the ROL is taken by its own statement and bound right after the company, in the %1
        // position.
        binds << takeRol();
    }
    // A missing price table is stored as null, an empty emission date becomes now, and an empty
    // deadline becomes null. Every new order opens with the kEstoque status and kPendente payment.
    binds << input.codCliente << nomeCliente
          << (input.codTabelacao > 0 ? QVariant(input.codTabelacao) : QVariant()) << total
          << (input.dtaEmissao.isEmpty() ? now : input.dtaEmissao) << Sql::nullIfEmpty(input.dtaPrazo) << kEstoque
          << kPendente << input.flgFormaEntrega << input.observacao << now << now << user;
    QSqlQuery insert = Sql::exec(m_db, statement, binds);
    // RETURNING gives the new id_pedido and the ROL actually stored, which on Postgres is known
    // only from here.
    if (!insert.next())
        throw SqlFailure("an order insert returned no key");
    const qint64 id = insert.value(0).toLongLong();
    const qint64 rol = insert.value(1).toLongLong();
    insert.finish();

    // The lines, the first delivery and the opening values together.
    WriteBatch writes(m_db);
    // Lines are numbered from 1 in the order of input.lines; nothing in the batch is sent until
    // run.
    writeLines(id, *input.lines, names, writes);
    entregas.add(id, input.flgFormaEntrega, input.flgFormaEntrega == kEntrega ? input.codEndereco : 0,
                 QString(), user, now, &writes);
    log.recordOpening(id,
                      {{kChangeStatus, kEstoque},
                       {kChangePayment, kPendente},
                       {kChangeDelivery, input.flgFormaEntrega},
                       {kChangeTotal, Money::toText(total)}},
                      QStringLiteral("Pedido criado"), user, &writes);
    writes.run();
    // The returned Order carries the values just written, so callers need not read it back.
    return Order{id, rol, input.codCliente, total, kEstoque, kPendente, input.flgFormaEntrega};
}

void PedidoStore::update(const Order &order, const PedidoInput &input, const QString &user, ChangeLog &log)
{
    // Once an order leaves kEstoque it can no longer be edited here. This is a 409, a conflict
    // with the order's state, not a fault in the body.
    if (order.status != kEstoque)
        throw HttpError::conflict(QStringLiteral("Só pedidos em Estoque podem ser alterados."));
    // A customer code not above zero means the body named none, which is accepted; naming a
    // different customer is refused.
    if (input.codCliente > 0 && input.codCliente != order.codCliente)
        throw HttpError::badRequest(QStringLiteral("O cliente de um pedido não pode ser trocado."));
    // checkTable skips zero, and here zero also clears the order's table, since the UPDATE below
    // writes null for it.
    checkTable(input.codTabelacao);

    // Without new lines the stored total stays, and a sent valorTotal is not compared with
    // anything.
    qint64 total = order.valorTotal;
    if (input.lines) {
        // Lines may be replaced only while all of them are still at kStageReceived; any line at
        // another stage makes this query return a row.
        QSqlQuery started = Sql::exec(
            m_db, QStringLiteral("SELECT 1 FROM pedido_itens WHERE id_pedido = ? AND flg_etapa <> ? LIMIT 1"),
            {order.id, kStageReceived});
        if (started.next())
            throw HttpError::conflict(
                QStringLiteral("Os itens não podem ser trocados: há peças já em produção."));
        started.finish();
        total = input.linesTotal();
        if (input.valorTotal && std::abs(*input.valorTotal - total) > 1)
            throw HttpError::badRequest(
                QStringLiteral("O valor total informado (%1) não confere com a soma dos itens (%2).")
                    .arg(Money::toText(*input.valorTotal), Money::toText(total)));
        // All old lines are deleted and the sent ones written anew, so item numbers restart at 1
        // in the order sent.
        Sql::exec(m_db, QStringLiteral("DELETE FROM pedido_itens WHERE id_pedido = ?"), {order.id});
        WriteBatch writes(m_db);
        writeLines(order.id, *input.lines, productNames(*input.lines), writes);
        writes.run();
    }
    // Table, deadline and note are always overwritten. An empty deadline and a table code not
    // above zero are stored as null.
    Sql::exec(
        m_db,
        QStringLiteral("UPDATE pedidos SET cod_tabelacao = ?, dta_prazo = ?, observacao = ?, valor_total = ?,"
                       " updated_at = ?, updated_by = ? WHERE id_pedido = ?"),
        {input.codTabelacao > 0 ? QVariant(input.codTabelacao) : QVariant(), Sql::nullIfEmpty(input.dtaPrazo),
         input.observacao, total, m_clock.nowIso(), user, order.id});
    // Only a change of total is logged, with both values as money text, e.g. 5000 to 6500 cents;
    // the other fields change without an entry.
    if (total != order.valorTotal)
        log.record(order.id, kChangeTotal, Money::toText(order.valorTotal), Money::toText(total),
                   QStringLiteral("Itens alterados"), user);
}

void PedidoStore::remove(const Order &order)
{
    // The delete uses only id_pedido with no company filter, so the company check is the find that
    // produced the Order.
    Sql::exec(m_db, QStringLiteral("DELETE FROM pedidos WHERE id_pedido = ?"), {order.id});
}

void PedidoStore::touch(qint64 idPedido, const QString &user)
{
    // Stamps the time and the user only; no other column changes.
    Sql::exec(m_db, QStringLiteral("UPDATE pedidos SET updated_at = ?, updated_by = ? WHERE id_pedido = ?"),
              {m_clock.nowIso(), user, idPedido});
}

QHash<qint64, QString> PedidoStore::productNames(const QList<PedidoInput::Line> &lines)
{
    // Each code is gathered once, in first-seen order. Weight lots, whose code is zero or less,
    // are left out since they have no product.
    QList<qint64> products;
    for (const PedidoInput::Line &line : lines) {
        if (line.codProduto > 0 && !products.contains(line.codProduto))
            products << line.codProduto;
    }
    QHash<qint64, QString> names;
    // With no products no query runs, since an empty IN () would not be valid SQL.
    if (!products.isEmpty()) {
        QVariantList binds{m_companyId};
        for (const qint64 product : std::as_const(products))
            binds << product;
        // There is one placeholder per product, e.g. three products give "?, ?, ?", and the
        // company is bound before them.
        QSqlQuery found = Sql::exec(
            m_db,
            QStringLiteral("SELECT cod_produto, des_produto FROM produtos WHERE cod_empresa = ? AND cod_produto IN (%1)")
                .arg(QStringLiteral("?, ").repeated(products.size() - 1) + u'?'),
            binds);
        while (found.next())
            names.insert(found.value(0).toLongLong(), found.value(1).toString());
        // Every code must come back; the first missing one, in sent order, is named in the 400.
        for (const qint64 product : std::as_const(products)) {
            if (!names.contains(product))
                throw HttpError::badRequest(QStringLiteral("Produto %1 não encontrado.").arg(product));
        }
    }
    return names;
}

void PedidoStore::writeLines(qint64 idPedido, const QList<PedidoInput::Line> &lines,
                             const QHash<qint64, QString> &names, WriteBatch &batch)
{
    // All the lines in one statement: 500 lines stay far below the
    // parameters a statement may have on either database.
    QVariantList binds;
    // item numbers the lines from 1 in list order, and at the end it holds the row count for the
    // VALUES list.
    int item = 0;
    for (const PedidoInput::Line &line : lines) {
        ++item;
        // A line without a positive product code is a weight lot.
        const bool isLot = line.codProduto <= 0;
        // A lot's description shows its weight in kilograms with three decimals, e.g. 2500 grams
        // gives "Lavagem por peso (2.500 kg)". A piece takes the product name read by
        // productNames.
        const QString description =
            isLot ? QStringLiteral("Lavagem por peso (%1 kg)")
                        .arg(QString::number(static_cast<double>(line.pesoGramas) / 1000.0, 'f', 3))
                  : names.value(line.codProduto);
        // Each line binds thirteen values in the insert's column order. Lots store a null product;
        // pieces store a null weight and a null price per kilogram. Every line starts at
        // kStageReceived.
        binds << idPedido << item << (isLot ? QVariant() : QVariant(line.codProduto)) << description
              << line.marca << line.cor << line.descricaoCor << line.urlFoto << line.flgTipoServico << line.preco
              << (isLot ? QVariant(line.pesoGramas) : QVariant()) << (isLot ? QVariant(line.precoKg) : QVariant())
              << kStageReceived;
    }
    // An empty list queues nothing, since a VALUES list with no rows would be invalid SQL.
    if (item == 0)
        return;
    // The quantity is the literal 1 in the row template rather than a bound value, so each row has
    // thirteen placeholders for fourteen columns.
    batch.add(QStringLiteral("INSERT INTO pedido_itens (id_pedido, item, cod_produto, des_produto, marca, cor, "
                             "descricao_cor, url_foto, flg_tipo_servico, preco, quantidade, peso_gramas, preco_kg,"
                             " flg_etapa) VALUES ") +
                  QStringList(item, QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?)"))
                      .join(QStringLiteral(", ")),
              binds);
}

QJsonObject PedidoStore::listRow(const QSqlQuery &query)
{
    // Indices follow kListColumns. Each code goes out next to its text from statusText,
    // paymentText or deliveryText.
    const QString status = query.value(8).toString();
    const QString payment = query.value(9).toString();
    const QString delivery = query.value(10).toString();
    // The total is sent twice, as valorTotal and as valor, from the same cents through
    // Money::toJson.
    QJsonObject row{{"rol", query.value(0).toLongLong()},
                    {"codCliente", query.value(1).toLongLong()},
                    {"nomeCliente", query.value(2).toString()},
                    {"codTabelacao", query.value(3).isNull() ? QJsonValue(QJsonValue::Null)
                                                             : QJsonValue(query.value(3).toLongLong())},
                    {"valorTotal", Money::toJson(query.value(4).toLongLong())},
                    {"valor", Money::toJson(query.value(4).toLongLong())},
                    {"dtaEmissao", query.value(5).toString()},
                    {"dtaPrazo", textOrNull(query.value(6))},
                    {"dtaConclusao", textOrNull(query.value(7))},
                    {"flgSituacaoPedido", status},
                    {"desFlgSituacaoPedido", statusText(status)},
                    {"flgSituacaoPagamento", payment},
                    {"desFlgSituacaoPagamento", paymentText(payment)},
                    {"flgFormaEntrega", delivery},
                    {"desFlgFormaEntrega", deliveryText(delivery)},
                    {"observacao", query.value(11).toString()},
                    {"isActive", query.value(12).toString()},
                    {"createdAt", query.value(13).toString()},
                    {"updatedAt", textOrNull(query.value(14))},
                    {"updatedBy", query.value(15).toString()}};
    // codEndereco is left out, not set to null, when the order has no delivery row.
    if (!query.value(16).isNull())
        row.insert(QStringLiteral("codEndereco"), query.value(16).toLongLong());
    return row;
}

QJsonObject PedidoStore::read(qint64 rol, const QJsonObject *customer)
{
    // id_pedido is appended after the list columns, at index 17, so listRow's indices stay as they
    // are.
    QSqlQuery query = Sql::exec(
        m_db, QStringLiteral("SELECT %1, p.id_pedido FROM pedidos p WHERE p.rol = ? AND p.cod_empresa = ?")
                  .arg(kListColumns),
        {rol, m_companyId});
    if (!query.next())
        throw HttpError::notFound(QStringLiteral("Pedido não encontrado."));
    QJsonObject pedido = listRow(query);
    const qint64 idPedido = query.value(17).toLongLong();
    const qint64 codCliente = query.value(1).toLongLong();
    // The result is finished before lines() and the customer read run their own queries on the
    // same connection.
    query.finish();
    pedido.insert(QStringLiteral("lstProdutos"), lines(idPedido, rol));
    // A customer passed in, as create can supply it, saves reading it a second time.
    if (customer) {
        pedido.insert(QStringLiteral("cliente"), *customer);
    } else {
        ClienteStore customers(m_db, m_companyId);
        pedido.insert(QStringLiteral("cliente"), customers.read(codCliente));
    }
    return pedido;
}

QJsonArray PedidoStore::lines(qint64 idPedido, qint64 rol)
{
    // Lines come back in item order, which is the order in which they were sent.
    QSqlQuery query = Sql::exec(
        m_db,
        QStringLiteral(
            "SELECT item, cod_produto, des_produto, marca, cor, descricao_cor, url_foto, flg_tipo_servico,"
            " preco, quantidade, peso_gramas, preco_kg, flg_etapa, is_active FROM pedido_itens"
            " WHERE id_pedido = ? ORDER BY item"),
        {idPedido});
    QJsonArray items;
    while (query.next()) {
        const QString service = query.value(7).toString();
        const QString stage = query.value(12).toString();
        // A null product code, as on a weight lot, shows as 0. The product text goes out as both
        // desProduto and nome, and tipoPrecificacao is the constant T on every line.
        QJsonObject item{{"rol", rol},
                         {"item", query.value(0).toLongLong()},
                         {"codProduto", query.value(1).isNull() ? 0 : query.value(1).toLongLong()},
                         {"desProduto", query.value(2).toString()},
                         {"nome", query.value(2).toString()},
                         {"marca", query.value(3).toString()},
                         {"cor", query.value(4).toString()},
                         {"descricaoCor", query.value(5).toString()},
                         {"urlFoto", query.value(6).toString()},
                         {"flgTipoServico", service},
                         {"desFlgTipoServico", serviceText(service)},
                         {"preco", Money::toJson(query.value(8).toLongLong())},
                         {"quantidade", query.value(9).toLongLong()},
                         {"tipoPrecificacao", QStringLiteral("T")},
                         {"flgEtapa", stage},
                         {"desFlgEtapa", stageText(stage)},
                         {"isActive", query.value(13).toString()}};
        // Only rows with a weight, the weight lots, get peso in kilograms (e.g. 2500 grams gives
        // 2.5) and their price per kilogram.
        if (!query.value(10).isNull()) {
            item.insert(QStringLiteral("peso"), static_cast<double>(query.value(10).toLongLong()) / 1000.0);
            item.insert(QStringLiteral("precoKg"), Money::toJson(query.value(11).toLongLong()));
        }
        items.append(item);
    }
    return items;
}
