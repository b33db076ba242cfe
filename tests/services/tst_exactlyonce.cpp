#include "ApiFixture.h"
#include "OrderSeed.h"
#include "OutboxSettle.h"
#include "ReferenceServer.h"
#include "TaskOutcome.h"
#include "api/Outbox.h"
#include "services/ClienteService.h"
#include "services/PagamentoService.h"
#include "services/PedidoService.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

// Writes whose answers are lost, against the reference server: the server is
// stopped where it stands past the client's time-out, then goes on with what
// it was sent, as a hung server or a dropped connection does.
class TestExactlyOnce : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void aSecondPaymentOfTheSameAmountIsAnotherPayment();
    void anOrderTypedAfterALostSaveIsAnotherOrder();
    void aTopUpWhoseAnswerWasLostIsCreditedOnce();
    void aKeyUsedForAnotherBodyIsRefused();
    void writesOutliveAKilledProgram_data();
    void writesOutliveAKilledProgram();

private:
    int ordersOfCustomer();
    // Sent while the server is stopped: the client gives up, the server does it later.
    template<typename T>
    TaskOutcome<T> lost(QCoro::Task<T> task)
    {
        m_server->pause();
        TaskOutcome<T> outcome = TaskOutcomes::await(std::move(task));
        m_server->resume();
        return outcome;
    }

    std::unique_ptr<ReferenceServer> m_server;
    std::unique_ptr<ApiFixture> m_api;
    std::unique_ptr<OrderSeed> m_seed;
    QTemporaryDir m_files;
};

void TestExactlyOnce::initTestCase()
{
    m_server = std::make_unique<ReferenceServer>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->output()));
    m_api = std::make_unique<ApiFixture>(m_server->baseUrl(), 500);
    QVERIFY(m_api->session.signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword));
    m_seed = std::make_unique<OrderSeed>(*m_api);
    QVERIFY(m_seed->codCliente > 0 && m_seed->codProduto > 0);
}

void TestExactlyOnce::cleanupTestCase()
{
    m_server->resume();
    m_seed.reset();
    m_api.reset();
    m_server.reset();
}

int TestExactlyOnce::ordersOfCustomer()
{
    PedidoService pedidos(m_api->http, m_api->config, m_api->cache, m_api->outbox);
    const auto found = TaskOutcomes::await(pedidos.getPedidosByCliente(m_seed->codCliente));
    return found.value ? int(found.value->size()) : -1;
}

// Paying the rest in two equal halves: the second half is a payment of its
// own, not the first one's answer replayed.
void TestExactlyOnce::aSecondPaymentOfTheSameAmountIsAnotherPayment()
{
    const int rol = m_seed->create({Money::fromCents(5000)});
    QVERIFY(rol > 0);
    PagamentoService pagamentos(m_api->http, m_api->config, m_api->outbox);
    const PagamentoRequest half{rol, Money::fromCents(2500), QStringLiteral("DINHEIRO"), 1, {}, {}};

    const auto first = lost(pagamentos.registrarManual(half, Outbox::newKey()));
    QVERIFY(first.error && Outbox::leftUnknown(*first.error));
    QVERIFY(settleOutbox(m_api->outbox));
    QVERIFY(TaskOutcomes::await(pagamentos.registrarManual(half, Outbox::newKey())).value);

    const auto totals = TaskOutcomes::await(pagamentos.getPagamentosPedido(rol));
    QVERIFY(totals.value);
    QCOMPARE(totals.value->valorPago, Money::fromCents(5000));
}

// The clerk moves on from an order whose answer was lost and types another
// for the same customer: both are made, each with its own pieces.
void TestExactlyOnce::anOrderTypedAfterALostSaveIsAnotherOrder()
{
    const int before = ordersOfCustomer();
    PedidoService pedidos(m_api->http, m_api->config, m_api->cache, m_api->outbox);
    const auto first = lost(pedidos.createPedido(m_seed->order({Money::fromCents(1000)}), Outbox::newKey(), {}));
    QVERIFY(first.error && Outbox::leftUnknown(*first.error));

    const auto second = TaskOutcomes::await(pedidos.createPedido(
        m_seed->order({Money::fromCents(1000), Money::fromCents(2000)}), Outbox::newKey(), {}));
    QVERIFY2(second.value, qPrintable(second.message()));
    QCOMPARE(second.value->valorTotal, Money::fromCents(3000));
    QVERIFY(settleOutbox(m_api->outbox));
    QCOMPARE(ordersOfCustomer(), before + 2);
}

void TestExactlyOnce::aTopUpWhoseAnswerWasLostIsCreditedOnce()
{
    ClienteService clientes(m_api->http, m_api->config, m_api->cache, m_api->outbox);
    PagamentoService pagamentos(m_api->http, m_api->config, m_api->outbox);
    const auto credit = [&] {
        m_api->cache.clear();
        const auto cliente = TaskOutcomes::await(clientes.getClienteById(m_seed->codCliente));
        return cliente.value ? cliente.value->creditos : Money::fromCents(-1);
    };
    const Money before = credit();
    const AdicionarSaldoRequest topUp{Money::fromCents(5025), QStringLiteral("DINHEIRO"), {}};
    const auto sent = lost(pagamentos.adicionarSaldo(m_seed->codCliente, topUp, Outbox::newKey()));
    QVERIFY(sent.error && Outbox::leftUnknown(*sent.error));
    QVERIFY(settleOutbox(m_api->outbox));
    QCOMPARE(credit(), before + Money::fromCents(5025));
}

// A key names one request: reused for another body it is refused, never
// answered with the first one's result.
void TestExactlyOnce::aKeyUsedForAnotherBodyIsRefused()
{
    const int rol = m_seed->create({Money::fromCents(4000)});
    PagamentoService pagamentos(m_api->http, m_api->config, m_api->outbox);
    const QByteArray key = Outbox::newKey();
    QVERIFY(TaskOutcomes::await(
                pagamentos.registrarManual({rol, Money::fromCents(1000), QStringLiteral("DINHEIRO"), 1, {}, {}}, key))
                .value);
    const auto reused = TaskOutcomes::await(
        pagamentos.registrarManual({rol, Money::fromCents(3000), QStringLiteral("DINHEIRO"), 1, {}, {}}, key));
    QVERIFY(reused.error);
    QCOMPARE(reused.error->status(), 422);
    QVERIFY(!Outbox::leftUnknown(*reused.error));
    QVERIFY(!m_api->outbox.isKept(key));
    const auto totals = TaskOutcomes::await(pagamentos.getPagamentosPedido(rol));
    QCOMPARE(totals.value->valorPago, Money::fromCents(1000));
}

void TestExactlyOnce::writesOutliveAKilledProgram_data()
{
    QTest::addColumn<bool>("sent");
    QTest::newRow("killed before the send") << false;
    QTest::newRow("killed before the answer") << true;
}

// The program dies with an order in its outbox; started again, it sends the
// order under its key, and the server holds it once.
void TestExactlyOnce::writesOutliveAKilledProgram()
{
    QFETCH(bool, sent);
    const QString file = m_files.filePath(QStringLiteral("envios-%1.sqlite").arg(sent));
    const int before = ordersOfCustomer();
    const NovoPedido order = m_seed->order({Money::fromCents(1500)});
    {
        Outbox killed(m_api->http);
        QVERIFY(killed.open(file));
        if (sent) {
            PedidoService pedidos(m_api->http, m_api->config, m_api->cache, killed);
            QVERIFY(lost(pedidos.createPedido(order, Outbox::newKey(), {})).error);
        } else {
            OutboxStore store(file);
            OutboxEntry entry{0, Outbox::newKey(), QStringLiteral("pedido"), "POST",
                              m_api->config.getPedidosUrl(QStringLiteral("/v1")),
                              QJsonDocument(order.toJson()).toJson(QJsonDocument::Compact), QString(),
                              QDateTime::currentDateTimeUtc()};
            QVERIFY(store.add(entry));
        }
    }
    Outbox restarted(m_api->http);
    QVERIFY(restarted.open(file));
    QVERIFY(settleOutbox(restarted));
    QCOMPARE(ordersOfCustomer(), before + 1);
}

QTEST_GUILESS_MAIN(TestExactlyOnce)
#include "tst_exactlyonce.moc"
