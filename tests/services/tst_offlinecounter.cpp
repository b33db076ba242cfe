/*
 * Runs the counter against a reference server that is killed and brought back, checking the writes
 * kept while it is away. Customers, orders and cash payments are kept in an Outbox, with later
 * entries tied to earlier ones by key and provisional number; once the server answers, settling
 * the outbox makes each one, in order, and the server's ids are read back through recordId.
 * Refused entries hold back what depends on them until they are corrected or discarded. Reads that
 * an order needs are answered by a CounterCopy filled while the server was up, once ServerReach
 * says the server is gone.
 */
#include "ApiFixture.h"
#include "OrderSeed.h"
#include "OutboxSettle.h"
#include "ReferenceServer.h"
#include "TaskOutcome.h"
#include "api/Outbox.h"
#include "api/JsonText.h"
#include "api/ServerReach.h"
#include "services/ClienteService.h"
#include "services/CounterCopy.h"
#include "services/OutboxRecords.h"
#include "services/PagamentoService.h"
#include "services/PedidoService.h"
#include "services/ProdutoService.h"
#include "services/TabelaPrecoService.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

// The counter takes orders while the server is away: customers, orders and
// cash payments are kept on this machine in the order made, outlive the
// program, and are made once, in that order, when the server answers again.
class TestOfflineCounter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void ordersKeptWhileAwayAreMadeOnceInOrderAfterARestart();
    void aRefusedWriteStaysUntilCorrectedOrDiscarded();
    void theReadsAnOrderNeedsComeFromTheCopyWhileAway();

private:
    // Gives 0 for an entry that is missing, not yet Done, or has no id, so callers can check with
    // rol > 0.
    static int rolOf(const Outbox &outbox, const QByteArray &key)
    {
        const std::optional<OutboxEntry> done = outbox.find(key);
        if (!done || done->state != OutboxEntry::State::Done)
            return 0;
        return int(outbox.recordId(*done).value_or(0));
    }
    // Built from JSON with no code of its own, so the id it gets can only come from the server
    // once its kept entry is made.
    static Cliente walkIn()
    {
        return Cliente::fromJson({{QStringLiteral("nome"), QStringLiteral("Cliente Balcão Sem Rede")},
                                  {QStringLiteral("celular"), QStringLiteral("(11) 97777-1234")},
                                  {QStringLiteral("flgTipoCliente"), QStringLiteral("F")},
                                  {QStringLiteral("isActive"), QStringLiteral("Y")}});
    }

    std::unique_ptr<ReferenceServer> m_server;
    std::unique_ptr<ApiFixture> m_api;
    std::unique_ptr<OrderSeed> m_seed;
    QTemporaryDir m_files;
};

void TestOfflineCounter::initTestCase()
{
    // Unlike the other tests, the server runs with ReferenceServer::Database::File, the setting
    // the kill and restart steps below run against.
    m_server = std::make_unique<ReferenceServer>(QStringList(), ReferenceServer::Database::File);
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->output()));
    m_api = std::make_unique<ApiFixture>(m_server->baseUrl(), 2000);
    QVERIFY(m_api->session.signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword));
    m_seed = std::make_unique<OrderSeed>(*m_api);
    QVERIFY(m_seed->codCliente > 0 && m_seed->codProduto > 0);
}

void TestOfflineCounter::cleanupTestCase()
{
    m_seed.reset();
    m_api.reset();
    m_server.reset();
}

// A new customer with an order and its cash payment, and an order for a known
// customer, kept with the server down; the program restarts, the server comes
// back: the customer, both orders (consecutive ROLs) and the payment are made
// once each.
void TestOfflineCounter::ordersKeptWhileAwayAreMadeOnceInOrderAfterARestart()
{
    // Inside the temporary directory, so the outbox file is removed with it; both Outbox objects
    // in this test open the same file.
    const QString file = m_files.filePath(QStringLiteral("envios.sqlite"));
    const QByteArray cliente = Outbox::newKey();
    const QByteArray first = Outbox::newKey();
    const QByteArray second = Outbox::newKey();
    const QByteArray cash = Outbox::newKey();
    ClienteService online(m_api->http, m_api->config, m_api->cache, m_api->outbox);
    const auto known = TaskOutcomes::await(online.getClienteById(m_seed->codCliente));
    QVERIFY(known.value);
    Cliente novo = walkIn();
    // Read while the server is still up, since nothing can be fetched after the kill on the next
    // line.
    novo.lstTabelacoes = known.value->lstTabelacoes;
    // Killed before the outbox is opened, so every keep below is stored locally and nothing
    // reaches the server.
    m_server->kill();
    {
        Outbox outbox(m_api->http);
        QVERIFY(outbox.open(file));
        ClienteService clientes(m_api->http, m_api->config, m_api->cache, outbox);
        PedidoService pedidos(m_api->http, m_api->config, m_api->cache, outbox);
        PagamentoService pagamentos(m_api->http, m_api->config, outbox);

        // Passing the customer's key as the last argument to keepPedido ties the first order to
        // this entry; its codCliente is set to 0 because no id exists yet, and the check against
        // recordId later shows the made order got the customer's id.
        clientes.keepCliente(novo, cliente);
        NovoPedido forNew = m_seed->order({Money::fromCents(3000)});
        forNew.codCliente = 0;
        const OutboxEntry p1 = pedidos.keepPedido(forNew, first, QStringLiteral("Pedido novo"), cliente);
        const OutboxEntry p2 =
            pedidos.keepPedido(m_seed->order({Money::fromCents(1000)}), second, QStringLiteral("Pedido conhecido"));
        // Provisional numbers follow the order of the keeps: here the second order's is the first
        // one's plus one.
        QCOMPARE(p2.provisional, p1.provisional + 1);
        const PagamentoRequest paid{0, Money::fromCents(3000), QStringLiteral("DINHEIRO"), 1, {}, {}};
        // The payment's order number is 0; it names the first order by key and by p1.provisional,
        // so it waits for that order.
        pagamentos.keepManual(paid, cash, first, p1.provisional);
        QCOMPARE(outbox.pendingCount(), 4);
        // Nothing goes while the server is away; the program is closed.
        QCoro::waitFor(outbox.flush());
        // A flush with the server dead sends nothing and all four are still waiting; leaving the
        // block destroys the Outbox, as closing the program would.
        QCOMPARE(outbox.waiting().size(), 4);
    }
    QVERIFY(m_server->restart());

    Outbox restarted(m_api->http);
    // rolOf and the customer check read the server's ids with recordId; this installs
    // outboxRecordId on the reopened outbox for that.
    restarted.setRecordId(&outboxRecordId);
    QVERIFY(restarted.open(file));
    QVERIFY(settleOutbox(restarted));
    QCOMPARE(restarted.pendingCount(), 0);

    const int rol1 = rolOf(restarted, first);
    const int rol2 = rolOf(restarted, second);
    QVERIFY(rol1 > 0);
    // Consecutive ROLs show the two orders were made one after the other, in the order they were
    // kept.
    QCOMPARE(rol2, rol1 + 1);

    PedidoService pedidos(m_api->http, m_api->config, m_api->cache, restarted);
    const auto made = TaskOutcomes::await(pedidos.getPedidoById(rol1));
    QVERIFY2(made.value, qPrintable(made.message()));
    const std::optional<OutboxEntry> customer = restarted.find(cliente);
    QVERIFY(customer);
    QCOMPARE(qint64(made.value->codCliente), restarted.recordId(*customer).value_or(-1));
    const auto orders = TaskOutcomes::await(pedidos.getPedidosByCliente(made.value->codCliente));
    QVERIFY(orders.value);
    // Exactly one order for the new customer, so the customer and its order were each made once.
    QCOMPARE(orders.value->size(), 1);

    PagamentoService pagamentos(m_api->http, m_api->config, restarted);
    const auto totals = TaskOutcomes::await(pagamentos.getPagamentosPedido(rol1));
    QVERIFY(totals.value);
    QCOMPARE(totals.value->valorPago, Money::fromCents(3000));
}

// An order the server refuses in the outbox's own send stays, refused with
// the server's reason, and what waits on it does not go; corrected, it goes
// under a key of its own and takes its payment with it. A discarded one takes
// what waits on it.
void TestOfflineCounter::aRefusedWriteStaysUntilCorrectedOrDiscarded()
{
    Outbox outbox(m_api->http);
    outbox.setRecordId(&outboxRecordId);
    QVERIFY(outbox.open(QString()));
    PedidoService pedidos(m_api->http, m_api->config, m_api->cache, outbox);
    PagamentoService pagamentos(m_api->http, m_api->config, outbox);

    NovoPedido wrong = m_seed->order({Money::fromCents(2000)});
    // An order with no products, which the server refuses when the outbox sends it.
    wrong.produtos.clear();
    const QByteArray order = Outbox::newKey();
    const OutboxEntry kept = pedidos.keepPedido(wrong, order, QStringLiteral("Pedido sem peças"));
    const QByteArray cash = Outbox::newKey();
    pagamentos.keepManual({0, Money::fromCents(2000), QStringLiteral("DINHEIRO"), 1, {}, {}}, cash, order,
                          kept.provisional);
    // The order is refused with a reason; the payment tied to it stays Waiting, and both still
    // count as pending, giving 2.
    QCoro::waitFor(outbox.flush());
    const std::optional<OutboxEntry> refused = outbox.find(order);
    QVERIFY(refused);
    QCOMPARE(refused->state, OutboxEntry::State::Refused);
    QVERIFY(!refused->reason.isEmpty());
    QCOMPARE(outbox.find(cash)->state, OutboxEntry::State::Waiting);
    QCOMPARE(outbox.pendingCount(), 2);

    const QByteArray corrected = Outbox::newKey();
    // A fresh, complete order goes through JsonText serialize and parse to become the QJsonValue a
    // Write carries; the path and summary are taken from the refused entry.
    Outbox::Write write{QStringLiteral("pedido"), refused->path,
                        JsonText::parse(JsonText::serialize(m_seed->order({Money::fromCents(2000)}).toJson()))
                            .value_or(QJsonValue()),
                        refused->summary};
    // The corrected write takes a new key, the old one disappears, and the provisional number is
    // kept, so the payment tied to kept.provisional now follows the corrected order.
    QVERIFY(TaskOutcomes::await(outbox.correct(order, corrected, write)).value);
    QCOMPARE(outbox.find(corrected)->provisional, kept.provisional);
    QVERIFY(!outbox.find(order));
    QVERIFY(settleOutbox(outbox));
    const int rol = rolOf(outbox, corrected);
    QVERIFY(rol > 0);
    const auto totals = TaskOutcomes::await(pagamentos.getPagamentosPedido(rol));
    QVERIFY(totals.value);
    // The full 2000 was paid against the ROL the corrected order got, so the payment went with it.
    QCOMPARE(totals.value->valorPago, Money::fromCents(2000));

    const QByteArray again = Outbox::newKey();
    const OutboxEntry another = pedidos.keepPedido(wrong, again, QStringLiteral("Outro pedido sem peças"));
    pagamentos.keepManual({0, Money::fromCents(2000), QStringLiteral("DINHEIRO"), 1, {}, {}}, Outbox::newKey(),
                          again, another.provisional);
    QCoro::waitFor(outbox.flush());
    QCOMPARE(outbox.find(again)->state, OutboxEntry::State::Refused);
    QCOMPARE(outbox.dependents(again).size(), 1);
    // Discarding the refused order also removes its one dependent payment, two entries in all,
    // which leaves nothing pending.
    QCOMPARE(outbox.discard(again).size(), 2);
    QCOMPARE(outbox.pendingCount(), 0);
}

// With the server away, the customer picker, the customer with its tables,
// the price table and the products are answered from the counter's copy;
// what an order does not need still says it cannot be read.
void TestOfflineCounter::theReadsAnOrderNeedsComeFromTheCopyWhileAway()
{
    CounterCopy copy(m_api->http, m_api->config);
    // The copy lives in an in-memory SQLite database and is filled by refresh while the server
    // still answers.
    QVERIFY(copy.open(QStringLiteral(":memory:")));
    QVERIFY(!TaskOutcomes::await(copy.refresh()).error);
    QVERIFY(copy.refreshedAt().isValid());
    // The probe always answers false and the scheduler never runs its callback, so once reach
    // marks the server away nothing marks it back.
    ServerReach reach(m_api->session.transport, [] { return []() -> QCoro::Task<bool> { co_return false; }(); },
                      [](std::chrono::milliseconds, QObject *, std::function<void()>) {});
    const OfflineReads offline{&reach, &copy};
    ClienteService clientes(m_api->http, m_api->config, m_api->cache, m_api->outbox);
    TabelaPrecoService tabelas(m_api->http, m_api->config, m_api->cache);
    ProdutoService produtos(m_api->http, m_api->config, m_api->cache);
    PedidoService pedidos(m_api->http, m_api->config, m_api->cache, m_api->outbox);
    // PedidoService gets no offline reads, which is why its read at the end fails while the server
    // is down.
    clientes.setOfflineReads(offline);
    tabelas.setOfflineReads(offline);
    produtos.setOfflineReads(offline);
    const auto online = TaskOutcomes::await(clientes.getClienteById(m_seed->codCliente));
    QVERIFY(online.value && !online.value->lstTabelacoes.isEmpty());
    const int codTabelacao = online.value->lstTabelacoes.constFirst().codTabelacao;

    m_server->kill();
    // The transport's unanswered signal is what makes reach mark the server away; killing the
    // process alone is not checked for that.
    Q_EMIT m_api->session.transport.unanswered();
    QVERIFY(!reach.isReachable());
    // A lower-case fragment of the name, which the filter read from the copy must still match to
    // the seeded customer.
    const QString fragment = online.value->nome.left(4).toLower();
    const auto found = TaskOutcomes::await(clientes.queryForFilter(fragment));
    QVERIFY2(found.value, qPrintable(found.message()));
    QVERIFY(std::any_of(found.value->cbegin(), found.value->cend(),
                        [this](const ItemFiltro &item) { return item.value() == QString::number(m_seed->codCliente); }));
    const auto cliente = TaskOutcomes::await(clientes.getClienteById(m_seed->codCliente));
    QVERIFY(cliente.value);
    QCOMPARE(cliente.value->nome, online.value->nome);
    QCOMPARE(cliente.value->lstTabelacoes.size(), online.value->lstTabelacoes.size());
    const auto tabela = TaskOutcomes::await(tabelas.getTabelaPrecoById(codTabelacao));
    QVERIFY2(tabela.value, qPrintable(tabela.message()));
    QCOMPARE(tabela.value->codTabelacao, codTabelacao);
    QVERIFY(TaskOutcomes::await(produtos.getProdutoById(m_seed->codProduto)).value);
    // Not an order's read: it says the server cannot be reached.
    QVERIFY(TaskOutcomes::await(pedidos.getPedidosByCliente(m_seed->codCliente)).error);
    // Brings the server back before the test ends.
    QVERIFY(m_server->restart());
}

QTEST_GUILESS_MAIN(TestOfflineCounter)
#include "tst_offlinecounter.moc"
