/*
 * Builds the order history of the demo company in one transaction, through the same order,
 * change-log and payment stores the server uses. seed first checks that the company exists and has
 * no orders, and loads its active customers. It then records two balance top-ups and creates a
 * fixed number of orders. Each store is given m_time, not the real clock, and m_time is moved
 * before each top-up and order, so the creation, payment and stage timestamps fall on that
 * simulated day. Delivery mode, pieces, payment method and final status come from the order's
 * index through modular arithmetic.
 */
#include "demo/DemoOrderSeeder.h"

#include "demo/DemoSeeder.h"
#include "orders/ChangeLog.h"
#include "orders/OrderCodes.h"
#include "orders/PedidoStore.h"
#include "payments/PaymentLedger.h"
#include "platform/Sql.h"

using namespace OrderCodes;

namespace {
// Author of the payments and status changes; it matches the admin user that DemoSeeder creates.
const QString kUser = QStringLiteral("admin");
constexpr int kOrders = 18;
// Seconds in one day: 86400.
constexpr qint64 kDay = 24 * 3600;
// seedOrder indexes these three arrays with % 4, % 6 and % 5, so each modulus must equal its
// array's length.
const char *const kServices[] = {"LS", "SE", "AP", "LP"};
const char *const kColours[] = {"BRANCO", "PRETO", "AZUL_MARINHO", "VERMELHO", "BEGE", "CINZA"};
const char *const kMethods[] = {"CREDITO", "DEBITO", "PIX", "DINHEIRO", "SALDO"};

qint64 customerFor(const QList<qint64> &customers, int index)
{
    // Customers are picked four positions apart, starting at the second. With 23 customers, index
    // 0 gives position 1, index 1 gives 5 and index 6 gives 25 % 23 = 2. seed returns earlier when
    // the list is empty, so this never divides by zero.
    return customers.at((index * 4 + 1) % customers.size());
}
} // namespace

DemoOrderSeeder::DemoOrderSeeder(QSqlDatabase &db, const Clock &clock)
    : m_db(db)
    , m_clock(clock)
{
}

bool DemoOrderSeeder::seed()
{
    // The top-ups and all the orders are committed together; each early return below leaves before
    // commit.
    Sql::Transaction transaction(m_db);
    QSqlQuery company = Sql::exec(
        m_db,
        QStringLiteral(
            "SELECT e.cod_empresa, (SELECT COUNT(*) FROM pedidos p WHERE p.cod_empresa = e.cod_empresa)"
            " FROM empresas e WHERE e.codigo = ?"),
        {DemoSeeder::kCompanyCode});
    // Returns false when the demo company is missing or already has orders, so a second run adds
    // nothing.
    if (!company.next() || company.value(1).toLongLong() > 0)
        return false;
    const qint64 companyId = company.value(0).toLongLong();
    // Releases this result before the same connection runs further statements.
    company.finish();

    QList<qint64> customers;
    QSqlQuery active = Sql::exec(m_db,
                                 QStringLiteral("SELECT cod_cliente FROM clientes WHERE cod_empresa = ? AND "
                                                "is_active = 'Y' ORDER BY cod_cliente"),
                                 {companyId});
    while (active.next())
        customers << active.value(0).toLongLong();
    active.finish();
    if (customers.isEmpty())
        return false;

    // Two top-ups early in the previous month give the customers of the
    // credit payments below something to spend.
    const qint64 start = m_clock.nowSeconds() - 40 * kDay;
    // Top-ups on days 0 and 1 after start go to customerFor indexes 4 and 8. The balance update
    // and the approved payment row are written together, so the balance and the ledger agree.
    for (int i = 0; i < 2; ++i) {
        m_time.set(start + i * kDay);
        const qint64 codCliente = customerFor(customers, 4 + 4 * i);
        Sql::exec(m_db,
                  QStringLiteral("UPDATE clientes SET creditos = creditos + 20000 WHERE cod_cliente = ?"),
                  {codCliente});
        PaymentLedger::Payment topUp;
        topUp.codCliente = codCliente;
        topUp.valor = 20000;
        topUp.forma = i == 0 ? QStringLiteral("PIX") : QStringLiteral("DINHEIRO");
        topUp.status = PaymentLedger::kAprovado;
        topUp.observacao = QStringLiteral("Recarga de saldo");
        topUp.user = kUser;
        PaymentLedger(m_db, companyId, m_time).record(topUp);
    }
    for (int index = 0; index < kOrders; ++index) {
        // Spread from forty days ago to today, a little over two days apart.
        m_time.set(start + 2 * kDay + index * (38 * kDay / kOrders));
        seedOrder(companyId, index, customerFor(customers, index));
    }
    transaction.commit();
    return true;
}

void DemoOrderSeeder::seedOrder(qint64 companyId, int index, qint64 codCliente)
{
    PedidoInput input;
    input.codCliente = codCliente;
    // Orders 2, 5, 8 and so on are delivered, using the customer's lowest-numbered address.
    // Without an address the order falls back to pickup.
    input.flgFormaEntrega = index % 3 == 2 ? kEntrega : kRetirada;
    if (input.flgFormaEntrega == kEntrega) {
        QSqlQuery address = Sql::exec(
            m_db,
            QStringLiteral(
                "SELECT cod_endereco FROM enderecos WHERE cod_cliente = ? ORDER BY cod_endereco LIMIT 1"),
            {codCliente});
        if (address.next())
            input.codEndereco = address.value(0).toLongLong();
        else
            input.flgFormaEntrega = kRetirada;
    }
    // The deadline is three days after the order's own simulated day, not after the real date.
    input.dtaPrazo = Clock::iso(m_time.nowSeconds() + 3 * kDay);
    input.observacao = index % 4 == 1 ? QStringLiteral("Cliente pediu cuidado com os botões.") : QString();
    QList<PedidoInput::Line> lines;
    // One to three pieces: index % 3 + 1.
    for (int piece = 0; piece < 1 + index % 3; ++piece) {
        // Only products with a standard price are candidates. The offset (index * 3 + piece * 7) %
        // 25 stays below 25; for example, index 4 and piece 1 give 19. DemoSeeder creates 29
        // priced products, so each offset finds a row.
        QSqlQuery product = Sql::exec(
            m_db,
            QStringLiteral(
                "SELECT cod_produto, COALESCE(preco_padrao, 0) FROM produtos WHERE cod_empresa = ? AND "
                "preco_padrao IS NOT NULL ORDER BY cod_produto LIMIT 1 OFFSET ?"),
            {companyId, (index * 3 + piece * 7) % 25});
        product.next();
        PedidoInput::Line line;
        line.codProduto = product.value(0).toLongLong();
        line.preco = product.value(1).toLongLong();
        line.flgTipoServico = QString::fromLatin1(kServices[(index + piece) % 4]);
        line.cor = QString::fromLatin1(kColours[(index + piece) % 6]);
        line.marca = piece == 0 ? QStringLiteral("Zara") : QString();
        lines << line;
    }
    // Every fourth order adds a by-weight lot. Index 4 weighs 3000 g, and at 1890 per kg the price
    // is (5670000 + 500) / 1000 = 5670.
    if (index % 4 == 0) {
        PedidoInput::Line lot;
        lot.pesoGramas = 2000 + index * 250;
        lot.precoKg = 1890;
        lot.preco = (lot.pesoGramas * lot.precoKg + 500) / 1000; // rounded half up to the cent
        lot.flgTipoServico = QStringLiteral("LS");
        lines << lot;
    }
    input.lines = lines;

    PedidoStore store(m_db, companyId, m_time);
    ChangeLog log(m_db, m_time);
    PaymentLedger ledger(m_db, companyId, m_time);
    // Created as the counter user; stage changes below are attributed to the workshop user
    // instead.
    const PedidoStore::Order order = store.create(input, QStringLiteral("balcao"), log);
    moveStages(order.id, index);

    // Cancelled orders take no money; the others are paid fully, partly,
    // not at all, or wait on a PIX charge.
    const bool cancelled = index % 6 == 5;
    const int paying = index % 5;
    if (!cancelled && paying != 2) {
        PaymentLedger::Payment payment;
        payment.rol = order.rol;
        payment.codCliente = codCliente;
        // Shifted every five orders, so that each method meets each way of paying.
        payment.forma = QString::fromLatin1(kMethods[(index + index / 5) % 5]);
        // One recent order waits on a PIX charge nobody paid.
        const bool pendingPix = index == kOrders - 4;
        if (pendingPix)
            payment.forma = QStringLiteral("PIX");
        // A balance payment falls back to cash when the balance cannot cover the full order total.
        // The check compares with valorTotal even when only half is paid.
        if (payment.forma == u"SALDO") {
            QSqlQuery credit = Sql::exec(
                m_db, QStringLiteral("SELECT creditos FROM clientes WHERE cod_cliente = ?"), {codCliente});
            if (!credit.next() || credit.value(0).toLongLong() < order.valorTotal)
                payment.forma = QStringLiteral("DINHEIRO");
        }
        // Half uses integer division, so a total of 3781 pays 1890.
        payment.valor = paying == 1 ? order.valorTotal / 2 : order.valorTotal;
        payment.bandeira = payment.forma == u"CREDITO"  ? QStringLiteral("VISA")
                           : payment.forma == u"DEBITO" ? QStringLiteral("MASTERCARD")
                                                        : QString();
        payment.parcelas = payment.forma == u"CREDITO" ? 2 : 1;
        payment.status = pendingPix ? PaymentLedger::kPendente : PaymentLedger::kAprovado;
        payment.user = kUser;
        // The balance is debited before the payment is recorded, within the same transaction.
        if (payment.forma == u"SALDO")
            Sql::exec(m_db,
                      QStringLiteral("UPDATE clientes SET creditos = creditos - ? WHERE cod_cliente = ?"),
                      {payment.valor, codCliente});
        const QString id = ledger.record(payment);
        // Only order 1: the recorded payment row is set to refunded by a direct update, then the
        // same amount is recorded again in cash. refresh runs once, after both rows exist.
        if (index == 1) {
            // A card payment made by mistake and refunded; paid again in cash.
            Sql::exec(m_db, QStringLiteral("UPDATE transacoes_pagamento SET status = ? WHERE id = ?"),
                      {PaymentLedger::kEstornado, id});
            payment.forma = QStringLiteral("DINHEIRO");
            payment.bandeira.clear();
            payment.parcelas = 1;
            ledger.record(payment);
        }
        ledger.refresh(order, kUser, QStringLiteral("Pagamento registrado"));
    }
    // Handed-out orders are 3, 8 and 13; none of them is also cancelled. Only a handed-out order
    // gets a completion date. The log entry records the move from kEstoque to the new status.
    if (cancelled || index % 5 == 3) {
        const QString status = cancelled ? kCancelado : kSaida;
        Sql::exec(m_db,
                  QStringLiteral(
                      "UPDATE pedidos SET flg_situacao_pedido = ?, dta_conclusao = ? WHERE id_pedido = ?"),
                  {status, status == kSaida ? QVariant(m_time.nowIso()) : QVariant(), order.id});
        log.record(order.id, kChangeStatus, kEstoque, status,
                   cancelled ? QStringLiteral("Cliente desistiu do serviço")
                             : QStringLiteral("Retirado pelo cliente"),
                   kUser);
    }
}

void DemoOrderSeeder::moveStages(qint64 idPedido, int index)
{
    // Advances each piece along its service's stage sequence. Each step updates the piece's stage
    // and adds a history row, which assumes the piece starts at sequence.at(0).
    QSqlQuery pieces = Sql::exec(
        m_db,
        QStringLiteral("SELECT item, flg_tipo_servico FROM pedido_itens WHERE id_pedido = ? ORDER BY item"),
        {idPedido});
    QList<QPair<int, QString>> items;
    while (pieces.next())
        items.append({pieces.value(0).toInt(), pieces.value(1).toString()});
    // The result is released before the updates below reuse the connection.
    pieces.finish();
    // Handed-out orders are ready; the others are spread over the stages.
    const bool ready = index % 5 == 3;
    for (const auto &[item, service] : items) {
        const QStringList sequence = stageSequence(service);
        // Ready pieces reach the last stage. Others take (index + item) % size steps; for example,
        // a five-stage sequence, index 6 and item 1 give 7 % 5 = 2 steps, and a remainder of 0
        // leaves the piece where it is.
        const qsizetype steps = ready ? sequence.size() - 1 : (index + item) % sequence.size();
        for (qsizetype step = 1; step <= steps; ++step) {
            Sql::exec(
                m_db,
                QStringLiteral("UPDATE pedido_itens SET flg_etapa = ? WHERE id_pedido = ? AND item = ?"),
                {sequence.at(step), idPedido, item});
            Sql::exec(m_db,
                      QStringLiteral(
                          "INSERT INTO pedido_etapas (id_pedido, item, etapa_anterior, etapa_nova, usuario, "
                          "alterado_em) VALUES (?, ?, ?, ?, 'oficina', ?)"),
                      {idPedido, item, sequence.at(step - 1), sequence.at(step), m_time.nowSeconds()});
        }
    }
}
