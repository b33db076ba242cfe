// Orders over real sockets: numbering, totals, status, delivery and payment
// changes, the change log, the list and deletes.
#include "ApiClient.h"
#include "OrderFixtures.h"
#include "TestServer.h"
#include "orders/OrderCodes.h"
#include "platform/Database.h"
#include "platform/Sql.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <thread>
#include <vector>

using namespace OrderFixtures;

// Each private slot is a QtTest test function; QtTest calls init before and cleanup after every
// one of them, and once for each row of a _data table, so every test starts on its own fresh
// TestServer.
class TstServerPedidos : public QObject
{
    Q_OBJECT

private slots:
    // A new server per test is what lets tests assert that numbering starts at ROL 1 and that
    // lists hold only the orders the test itself created.
    void init() { m_server = std::make_unique<TestServer>(); }
    // Destroys the server before the next init builds another, so nothing a test wrote can leak
    // into the next one.
    void cleanup() { m_server.reset(); }

    void parallelCreatesGetConsecutiveRols();
    void createStoresPiecesLotsAndDelivery();
    void invalidOrdersAreRefused_data();
    void invalidOrdersAreRefused();
    void statusTransitions_data();
    void statusTransitions();
    void conferenceHandsOutButCannotCancel();
    void deliveryChangeNeedsAnAddressOfTheCustomer();
    void paymentChangeRecordsAPayment();
    void timelineAndHistoryFollowTheChanges();
    void listFiltersSearchesAndSorts_data();
    void listFiltersSearchesAndSorts();
    void searchesFindWhatTestingEveryOrderFinds_data();
    void searchesFindWhatTestingEveryOrderFinds();
    void referencedCustomersAndProductsStay();
    void deletedRolsAreNotReused();
    void otherCompaniesOrdersAreNotFound();

private:
    // Owned here and replaced for every test function and every data row; clients got from it must
    // not outlive it.
    std::unique_ptr<TestServer> m_server;
};

// Creates 6 × 4 = 24 orders at the same time from six sessions and checks that the ROLs handed out
// are exactly first..first+23, with none repeated or skipped.
void TstServerPedidos::parallelCreatesGetConsecutiveRols()
{
    constexpr int kThreads = 6;
    constexpr int kEach = 4;
    // One client per thread, so no client object is used by two threads at once.
    std::vector<std::unique_ptr<ApiClient>> clients;
    for (int i = 0; i < kThreads; ++i)
        clients.push_back(m_server->signedIn(TestServer::kDemo, QStringLiteral("balcao")));
    // Read before any thread starts; the fresh server must answer 1.
    const qint64 first =
        clients.front()->get(QStringLiteral("/api/Pedidos/v1/proximoRol")).data().toInteger();
    QCOMPARE(first, 1);

    // Sized before the threads start and never resized, so each thread appends only to its own
    // list and no locking is needed.
    std::vector<QList<qint64>> rols(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        // Everything is captured by reference except i, which each thread needs as its own copy.
        threads.emplace_back([&, i] {
            for (int n = 0; n < kEach; ++n) {
                const ApiResult result =
                    clients[i]->post(QStringLiteral("/api/Pedidos/v1"), body({{1, 14.9}}));
                // A refused post is recorded as -1, which can never be in the expected set, so any
                // failure makes the set comparison fail.
                rols[i] << (result.status == 201 ? result.data()[QStringLiteral("rol")].toInteger() : -1);
            }
        });
    }
    // All threads must finish before the lists are read.
    for (std::thread &thread : threads)
        thread.join();

    // Merging into a set ignores which thread got which ROL; a duplicate ROL shrinks the set below
    // 24 and fails the comparison just as a gap would.
    QSet<qint64> all;
    for (const QList<qint64> &list : rols)
        all.unite(QSet<qint64>(list.begin(), list.end()));
    QSet<qint64> expected;
    for (qint64 rol = first; rol < first + kThreads * kEach; ++rol)
        expected.insert(rol);
    QCOMPARE(all, expected);
    // After 24 creates the next ROL must be 25, so the counter advanced once per order and no
    // more.
    QCOMPARE(clients.front()->get(QStringLiteral("/api/Pedidos/v1/proximoRol")).data().toInteger(),
             first + kThreads * kEach);
}

void TstServerPedidos::createStoresPiecesLotsAndDelivery()
{
    auto client = m_server->signedIn(TestServer::kDemo, QStringLiteral("balcao"));
    // Two product lines plus one weighing line below: 14.9 + 34.9 + 2.5 kg × 18.9 = 14.9 + 34.9 +
    // 47.25 = 97.05, the total sent at 92.
    QJsonObject order = body({{1, 14.9, "LS"}, {9, 34.9, "SE"}});
    order.insert(QStringLiteral("pesagens"),
                 QJsonArray{QJsonObject{
                     {"peso", 2.5}, {"precoKg", 18.9}, {"preco", 47.25}, {"flgTipoServico", "LP"}}});
    order.insert(QStringLiteral("valorTotal"), 97.05);
    order.insert(QStringLiteral("flgFormaEntrega"), QStringLiteral("E"));
    // Home delivery needs an address that belongs to the order's customer; kCustomerAddress is
    // that address.
    order.insert(QStringLiteral("codEndereco"), kCustomerAddress);
    const ApiResult created = client->post(QStringLiteral("/api/Pedidos/v1"), order);
    QCOMPARE(created.status, 201);
    const qint64 rol = created.data()[QStringLiteral("rol")].toInteger();

    // The order is read back from the server rather than trusted from the create response.
    const QJsonObject read = OrderFixtures::read(*client, rol);
    QCOMPARE(read[QStringLiteral("valorTotal")].toDouble(), 97.05);
    // A new order starts in order status E and payment status P, and the read adds the payment
    // status text.
    QCOMPARE(read[QStringLiteral("flgSituacaoPedido")].toString(), QStringLiteral("E"));
    QCOMPARE(read[QStringLiteral("flgSituacaoPagamento")].toString(), QStringLiteral("P"));
    QCOMPARE(read[QStringLiteral("desFlgSituacaoPagamento")].toString(), QStringLiteral("Pendente"));
    QCOMPARE(read[QStringLiteral("nomeCliente")].toString(), QStringLiteral("Ana Paula Ribeiro"));
    QCOMPARE(read[QStringLiteral("cliente")][QStringLiteral("codCliente")].toInteger(), kCustomer);
    QCOMPARE(read[QStringLiteral("updatedBy")].toString(), QStringLiteral("balcao"));
    QVERIFY(!read[QStringLiteral("createdAt")].toString().isEmpty());
    // The two product lines and the weighing become three stored lines, numbered 1 to 3 in the
    // order sent, each starting at stage R.
    const QJsonArray items = read[QStringLiteral("lstProdutos")].toArray();
    QCOMPARE(items.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(items[i][QStringLiteral("item")].toInt(), i + 1);
        QCOMPARE(items[i][QStringLiteral("flgEtapa")].toString(), QStringLiteral("R"));
    }
    QCOMPARE(items[0][QStringLiteral("desProduto")].toString(), QStringLiteral("Camisa social"));
    QCOMPARE(items[1][QStringLiteral("flgTipoServico")].toString(), QStringLiteral("SE"));
    // The weighing line is stored with product code 0 and keeps its weight and price per kilo.
    QCOMPARE(items[2][QStringLiteral("codProduto")].toInt(), 0);
    QCOMPARE(items[2][QStringLiteral("peso")].toDouble(), 2.5);
    QCOMPARE(items[2][QStringLiteral("precoKg")].toDouble(), 18.9);

    // Creating an order with delivery E also records one delivery entry that carries the
    // customer's address.
    const QJsonArray deliveries =
        client->get(QStringLiteral("/api/Pedidos/v1/%1/entregas").arg(rol)).data().toArray();
    QCOMPARE(deliveries.size(), 1);
    QCOMPARE(deliveries[0][QStringLiteral("flgTipoEntrega")].toString(), QStringLiteral("E"));
    QCOMPARE(deliveries[0][QStringLiteral("endereco")][QStringLiteral("cep")].toString(),
             QStringLiteral("01310100"));
}

// Each row lists keys that replace those of a valid base order whose lines add up to 14.9 + 9.9 =
// 24.8, together with the HTTP status the create must return.
void TstServerPedidos::invalidOrdersAreRefused_data()
{
    QTest::addColumn<QJsonObject>("changes");
    QTest::addColumn<int>("status");
    // A total one cent off the line sum is accepted as rounding, but two cents off is refused.
    QTest::newRow("total one cent off is rounding") << QJsonObject{{"valorTotal", 24.79}} << 201;
    QTest::newRow("total two cents off") << QJsonObject{{"valorTotal", 24.78}} << 400;
    QTest::newRow("total far off") << QJsonObject{{"valorTotal", 1.0}} << 400;
    QTest::newRow("delivery without address") << QJsonObject{{"flgFormaEntrega", "E"}} << 400;
    QTest::newRow("address of another customer")
        << QJsonObject{{"flgFormaEntrega", "E"}, {"codEndereco", 2}} << 400;
    QTest::newRow("unknown product") << QJsonObject{{"produtos", QJsonArray{QJsonObject{{"codProduto", 999},
                                                                                        {"preco", 1}}}},
                                                    {"valorTotal", 1}}
                                     << 400;
    QTest::newRow("no lines") << QJsonObject{{"produtos", QJsonArray{}}, {"valorTotal", 0}} << 400;
    QTest::newRow("negative price") << QJsonObject{{"produtos", QJsonArray{QJsonObject{{"codProduto", 1},
                                                                                       {"preco", -1}}}},
                                                   {"valorTotal", -1}}
                                    << 400;
    QTest::newRow("born handed out") << QJsonObject{{"flgSituacaoPedido", "S"}} << 400;
    QTest::newRow("unknown customer") << QJsonObject{{"codCliente", 9999}} << 400;
    QTest::newRow("inactive customer") << QJsonObject{{"codCliente", 24}} << 400;
    QTest::newRow("unknown colour") << QJsonObject{{"produtos",
                                                    QJsonArray{QJsonObject{
                                                        {"codProduto", 1}, {"preco", 1}, {"cor", "XADREZ"}}}},
                                                   {"valorTotal", 1}}
                                    << 400;
}

// Applies one row's changes to the base order, posts it, and checks the status; a refused order
// must also leave the ROL counter untouched.
void TstServerPedidos::invalidOrdersAreRefused()
{
    QFETCH(QJsonObject, changes);
    QFETCH(int, status);
    auto client = m_server->signedIn(TestServer::kDemo, QStringLiteral("balcao"));
    QJsonObject order = body({{1, 14.9}, {2, 9.9}});
    // insert replaces any key body already set, such as valorTotal or produtos.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        order.insert(it.key(), it.value());
    const ApiResult result = client->post(QStringLiteral("/api/Pedidos/v1"), order);
    QCOMPARE(result.status, status);
    if (status == 201) {
        // With 24.79 sent, the stored total is the line sum 24.8, not the value the client sent.
        QCOMPARE(result.data()[QStringLiteral("valorTotal")].toDouble(), 24.8);
    } else {
        QVERIFY(!result.message().isEmpty());
        // A refused create must not use up a ROL, so the next number is still 1 on this fresh
        // server.
        QCOMPARE(client->get(QStringLiteral("/api/Pedidos/v1/proximoRol")).data().toInteger(), 1);
    }
}

// first is an optional transition applied before the one under test, so that the final states S
// and C can be checked too; finalStatus is the state the order must be in afterwards.
void TstServerPedidos::statusTransitions_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QJsonObject>("change");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("finalStatus");
    const QJsonObject toS{{"novoStatus", "S"}};
    // Cancelling needs a note; the same change without observacao is refused with 400.
    const QJsonObject toC{{"novoStatus", "C"}, {"observacao", "Cliente desistiu"}};
    QTest::newRow("E to S") << QString() << toS << 200 << "S";
    QTest::newRow("E to C with note") << QString() << toC << 200 << "C";
    QTest::newRow("E to C without note") << QString() << QJsonObject{{"novoStatus", "C"}} << 400 << "E";
    // Moving to the status the order already has is a conflict (409), while an unknown code is a
    // bad request (400).
    QTest::newRow("E to E") << QString() << QJsonObject{{"novoStatus", "E"}} << 409 << "E";
    QTest::newRow("unknown status") << QString() << QJsonObject{{"novoStatus", "X"}} << 400 << "E";
    QTest::newRow("S is final") << "S" << toC << 409 << "S";
    QTest::newRow("C is final") << "C" << toS << 409 << "C";
}

void TstServerPedidos::statusTransitions()
{
    QFETCH(QString, first);
    QFETCH(QJsonObject, change);
    QFETCH(int, status);
    QFETCH(QString, finalStatus);
    auto client = m_server->signedIn(TestServer::kDemo, QStringLiteral("balcao"));
    const qint64 rol = create(*client, {{1, 14.9}});
    const QString path = QStringLiteral("/api/Pedidos/v1/%1/status").arg(rol);
    // An empty first means the change is tried on the new order, still in status E.
    if (!first.isEmpty()) {
        QCOMPARE(
            client
                ->send(QStringLiteral("PATCH"), path,
                       QJsonDocument(QJsonObject{{"novoStatus", first}, {"observacao", "antes"}}).toJson())
                .status,
            200);
    }
    const ApiResult result = client->send(QStringLiteral("PATCH"), path, QJsonDocument(change).toJson());
    QCOMPARE(result.status, status);
    // The stored status is checked even when the change was refused, so a refused change must
    // leave the order as it was.
    const QJsonObject order = read(*client, rol);
    QCOMPARE(order[QStringLiteral("flgSituacaoPedido")].toString(), finalStatus);
    // dtaConclusao is a string only once the order was handed out (S); a cancelled or open order
    // has none.
    QCOMPARE(order[QStringLiteral("dtaConclusao")].isString(), finalStatus == u"S");
}

// The oficina user may hand an order out but is forbidden (403) to cancel it.
void TstServerPedidos::conferenceHandsOutButCannotCancel()
{
    auto balcao = m_server->signedIn(TestServer::kDemo, QStringLiteral("balcao"));
    auto oficina = m_server->signedIn(TestServer::kDemo, QStringLiteral("oficina"));
    const qint64 rol = create(*balcao, {{1, 14.9}});
    const QString path = QStringLiteral("/api/Pedidos/v1/%1/status").arg(rol);
    // The forbidden cancel is tried first; because it leaves the order in E, the hand-out after it
    // can still succeed.
    QCOMPARE(oficina
                 ->send(QStringLiteral("PATCH"), path,
                        QJsonDocument(QJsonObject{{"novoStatus", "C"}, {"observacao", "x"}}).toJson())
                 .status,
             403);
    QCOMPARE(
        oficina->send(QStringLiteral("PATCH"), path, QJsonDocument(QJsonObject{{"novoStatus", "S"}}).toJson())
            .status,
        200);
}

void TstServerPedidos::deliveryChangeNeedsAnAddressOfTheCustomer()
{
    // Each patch below is checked only by its status; the delivery list afterwards shows which
    // ones took effect.
    auto client = m_server->signedIn(TestServer::kDemo, QStringLiteral("admin"));
    const qint64 rol = create(*client, {{1, 14.9}});
    const QString path = QStringLiteral("/api/Pedidos/v1/%1/delivery").arg(rol);
    const auto patch = [&](const QJsonObject &change) {
        return client->send(QStringLiteral("PATCH"), path, QJsonDocument(change).toJson()).status;
    };
    // A null address, an address of another customer (2) and an unknown mode N are each refused.
    QCOMPARE(patch({{"novaForma", "E"}, {"codEndereco", QJsonValue::Null}}), 400);
    QCOMPARE(patch({{"novaForma", "E"}, {"codEndereco", 2}}), 400);
    QCOMPARE(patch({{"novaForma", "N"}}), 400);
    QCOMPARE(patch({{"novaForma", "E"}, {"codEndereco", kCustomerAddress}, {"observacao", "Portaria"}}), 200);

    const QJsonArray deliveries =
        client->get(path.section(u'/', 0, -2) + QStringLiteral("/entregas")).data().toArray();
    // The three refused patches recorded nothing: only the accepted change and the pickup entry
    // made on create remain, newest first.
    QCOMPARE(deliveries.size(), 2);
    QCOMPARE(deliveries[0][QStringLiteral("flgTipoEntrega")].toString(), QStringLiteral("E"));
    QCOMPARE(deliveries[0][QStringLiteral("observacao")].toString(), QStringLiteral("Portaria"));
    QCOMPARE(deliveries[1][QStringLiteral("flgTipoEntrega")].toString(), QStringLiteral("R"));
    QCOMPARE(read(*client, rol)[QStringLiteral("flgFormaEntrega")].toString(), QStringLiteral("E"));
}

void TstServerPedidos::paymentChangeRecordsAPayment()
{
    auto client = m_server->signedIn(TestServer::kDemo, QStringLiteral("balcao"));
    // The lines add up to 60 + 40 = 100, the amount the payment checks below work with.
    const qint64 rol = create(*client, {{1, 60.0}, {2, 40.0}});
    const QString path = QStringLiteral("/api/Pedidos/v1/%1/payment").arg(rol);
    const auto patch = [&](const QJsonObject &change) {
        return client->send(QStringLiteral("PATCH"), path, QJsonDocument(change).toJson()).status;
    };
    QCOMPARE(patch({{"novoStatus", "I"}}), 400);
    QCOMPARE(patch({{"novoStatus", "C"}, {"valorPago", 30.0}}), 400);
    QCOMPARE(patch({{"novoStatus", "I"}, {"valorPago", 100.0}}), 400);
    QCOMPARE(patch({{"novoStatus", "I"}, {"valorPago", 130.0}}), 400);
    QCOMPARE(patch({{"novoStatus", "I"}, {"valorPago", 30.0}}), 200);
    QCOMPARE(read(*client, rol)[QStringLiteral("flgSituacaoPagamento")].toString(), QStringLiteral("I"));
    // Once partly paid, going back to pending is a conflict.
    QCOMPARE(patch({{"novoStatus", "P"}}), 409);
    // Paying the remaining 70 completes the order: 30 + 70 = 100.
    QCOMPARE(patch({{"novoStatus", "C"}, {"valorPago", 70.0}, {"comprovantePagamento", "PIX 14:30"}}), 200);
    QCOMPARE(read(*client, rol)[QStringLiteral("flgSituacaoPagamento")].toString(), QStringLiteral("C"));
    const QJsonObject totals =
        client->get(QStringLiteral("/api/Pagamentos/v1/pedido/%1").arg(rol)).data().toObject();
    // The payments endpoint sums every recorded payment, so paid is 100 and pending 100 − 100 = 0.
    QCOMPARE(totals[QStringLiteral("valorPago")].toDouble(), 100.0);
    QCOMPARE(totals[QStringLiteral("valorPendente")].toDouble(), 0.0);
}

void TstServerPedidos::timelineAndHistoryFollowTheChanges()
{
    // Makes two delivery changes, one payment change and one status change, then reads the
    // summarised timeline and the change history.
    auto client = m_server->signedIn(TestServer::kDemo, QStringLiteral("admin"));
    const qint64 rol = create(*client, {{1, 50.0}});
    const QString base = QStringLiteral("/api/Pedidos/v1/%1").arg(rol);
    QCOMPARE(
        client
            ->send(QStringLiteral("PATCH"), base + QStringLiteral("/delivery"),
                   QJsonDocument(QJsonObject{{"novaForma", "E"}, {"codEndereco", kCustomerAddress}}).toJson())
            .status,
        200);
    QCOMPARE(client
                 ->send(QStringLiteral("PATCH"), base + QStringLiteral("/delivery"),
                        QJsonDocument(QJsonObject{{"novaForma", "R"}, {"observacao", "Vem buscar"}}).toJson())
                 .status,
             200);
    QCOMPARE(client
                 ->send(QStringLiteral("PATCH"), base + QStringLiteral("/payment"),
                        QJsonDocument(QJsonObject{{"novoStatus", "I"}, {"valorPago", 20.0}}).toJson())
                 .status,
             200);
    QCOMPARE(client
                 ->send(QStringLiteral("PATCH"), base + QStringLiteral("/status"),
                        QJsonDocument(QJsonObject{{"novoStatus", "S"}, {"observacao", "Entregue"}}).toJson())
                 .status,
             200);
    // Moving the test clock two hours makes each change two hours old, which horasDesdeAlteracao
    // must show.
    m_server->clock().advance(2 * 3600);
    client = m_server->signedIn(TestServer::kDemo, QStringLiteral("admin")); // the session has expired

    const ApiResult timelineAnswer =
        client->get(QStringLiteral("/api/Pedidos/v1/obterTimelineResumida/%1").arg(rol));
    QCOMPARE(timelineAnswer.status, 200);
    const QJsonArray timeline = timelineAnswer.data().toArray();
    // One timeline line per change type: order status, delivery mode, payment status and total.
    QCOMPARE(timeline.size(), 4);
    QHash<QString, QJsonObject> byType;
    for (const QJsonValue &line : timeline)
        byType.insert(line[QStringLiteral("tipoAlteracao")].toString(), line.toObject());
    QCOMPARE(byType[QStringLiteral("STATUS_PEDIDO")][QStringLiteral("valorAtual")].toString(),
             QStringLiteral("S"));
    // Counts include the entry made on create: status has create + S = 2, delivery has create + E
    // + R = 3.
    QCOMPARE(byType[QStringLiteral("STATUS_PEDIDO")][QStringLiteral("totalAlteracoes")].toInt(), 2);
    QCOMPARE(byType[QStringLiteral("STATUS_FORMA_ENTREGA")][QStringLiteral("totalAlteracoes")].toInt(), 3);
    QCOMPARE(byType[QStringLiteral("STATUS_FORMA_ENTREGA")][QStringLiteral("valorAtual")].toString(),
             QStringLiteral("R"));
    QCOMPARE(byType[QStringLiteral("STATUS_PAGAMENTO")][QStringLiteral("valorAtual")].toString(),
             QStringLiteral("I"));
    // The total is reported as text with two decimals.
    QCOMPARE(byType[QStringLiteral("VALOR_TOTAL")][QStringLiteral("valorAtual")].toString(),
             QStringLiteral("50.00"));
    QCOMPARE(byType[QStringLiteral("STATUS_PEDIDO")][QStringLiteral("descricaoTipo")].toString(),
             QStringLiteral("Status do Pedido"));
    // Only admin made changes in this test, so admin is the only user listed.
    QCOMPARE(byType[QStringLiteral("STATUS_PEDIDO")][QStringLiteral("usuariosEnvolvidos")].toArray(),
             QJsonArray{QStringLiteral("admin")});

    const QJsonArray history =
        client
            ->get(QStringLiteral("/api/Pedidos/v1/obterHistoricoPedido/%1?tipoAlteracao=STATUS_FORMA_ENTREGA")
                      .arg(rol))
            .data()
            .toArray();
    // History is newest first, so entry 0 is the change from E back to R and entry 2 is the entry
    // from create, which has no previous value.
    QCOMPARE(history.size(), 3);
    QCOMPARE(history[0][QStringLiteral("valorAnterior")].toString(), QStringLiteral("E"));
    QCOMPARE(history[0][QStringLiteral("valorNovo")].toString(), QStringLiteral("R"));
    QCOMPARE(history[0][QStringLiteral("observacao")].toString(), QStringLiteral("Vem buscar"));
    QCOMPARE(history[0][QStringLiteral("usuario")].toString(), QStringLiteral("admin"));
    QCOMPARE(history[0][QStringLiteral("horasDesdeAlteracao")].toDouble(), 2.0);
    QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d$"))
                .match(history[0][QStringLiteral("dataFormatada")].toString())
                .hasMatch());
    QCOMPARE(history[2][QStringLiteral("valorAnterior")].toString(), QString());

    const ApiResult all = client->get(QStringLiteral("/api/Pedidos/v1/obterHistoricoPedido/%1").arg(rol));
    // All types together: 2 status, 3 delivery, 2 payment (create and I) and 1 total entry, so 8
    // in all.
    QCOMPARE(all.data().toArray().size(), 2 + 3 + 2 + 1);
    // An unknown change type in the filter is refused rather than returning an empty list.
    QCOMPARE(client->get(QStringLiteral("/api/Pedidos/v1/obterHistoricoPedido/%1?tipoAlteracao=X").arg(rol))
                 .status,
             400);
}

// Each row gives list query parameters and the ROLs expected back, in order, from the four orders
// the test creates.
void TstServerPedidos::listFiltersSearchesAndSorts_data()
{
    QTest::addColumn<QueryParams>("params");
    QTest::addColumn<QList<qint64>>("rols");
    // The four orders have values 10, 20, 30 and 40 in ROL order, so newest ROL first and value
    // descending give the same order.
    QTest::newRow("default: newest ROL first") << QueryParams{} << QList<qint64>{4, 3, 2, 1};
    QTest::newRow("by status") << QueryParams{{"flgSituacaoPedido", "S"}} << QList<qint64>{2};
    QTest::newRow("by payment") << QueryParams{{"flgSituacaoPagamento", "I"}} << QList<qint64>{3};
    QTest::newRow("by customer") << QueryParams{{"codCliente", "2"}} << QList<qint64>{4};
    // Each search matches one order: ROL 3, the name of customer 2 (order 4), and the status text
    // of the cancelled order 1.
    QTest::newRow("search ROL") << QueryParams{{"defFilter", "3"}} << QList<qint64>{3};
    QTest::newRow("search customer name") << QueryParams{{"defFilter", "carvalho"}} << QList<qint64>{4};
    QTest::newRow("search status text") << QueryParams{{"defFilter", "cancel"}} << QList<qint64>{1};
    QTest::newRow("sort by value") << QueryParams{{"newOrderBy", "valor desc"}} << QList<qint64>{4, 3, 2, 1};
    QTest::newRow("sort by value asc")
        << QueryParams{{"newOrderBy", "valor asc"}} << QList<qint64>{1, 2, 3, 4};
    // With one row per page only the first order by customer name comes back.
    QTest::newRow("sort by customer")
        << QueryParams{{"newOrderBy", "nomeCliente asc"}, {"itemsPerPage", "1"}} << QList<qint64>{1};
}

// Builds orders 1 to 4 (4 for customer 2), cancels 1, hands out 2 and part-pays 3, then checks the
// list for one row of parameters.
void TstServerPedidos::listFiltersSearchesAndSorts()
{
    QFETCH(QueryParams, params);
    QFETCH(QList<qint64>, rols);
    auto client = m_server->signedIn(TestServer::kDemo, QStringLiteral("admin"));
    create(*client, {{1, 10.0}});
    create(*client, {{1, 20.0}});
    create(*client, {{1, 30.0}});
    create(*client, {{1, 40.0}}, 2);
    // The lambda's QCOMPARE returns only from the lambda on failure, but QtTest still records the
    // test as failed.
    const auto patch = [&](qint64 rol, const QString &what, const QJsonObject &change) {
        QCOMPARE(client
                     ->send(QStringLiteral("PATCH"),
                            QStringLiteral("/api/Pedidos/v1/%1/%2").arg(rol).arg(what),
                            QJsonDocument(change).toJson())
                     .status,
                 200);
    };
    patch(1, QStringLiteral("status"), {{"novoStatus", "C"}, {"observacao", "Desistiu"}});
    patch(2, QStringLiteral("status"), {{"novoStatus", "S"}});
    patch(3, QStringLiteral("payment"), {{"novoStatus", "I"}, {"valorPago", 5.0}});

    const ApiResult result = client->get(withQuery(QStringLiteral("/api/Pedidos/v1"), params));
    QCOMPARE(result.status, 200);
    QList<qint64> got;
    for (const QJsonValue &row : result.data().toArray())
        got << row[QStringLiteral("rol")].toInteger();
    QCOMPARE(got, rols);
}

// Searches cover ROL prefixes, leading zeros, signs, spaces, a number too long for an integer,
// letters mixed with digits, case, accents, quotes and partial words.
void TstServerPedidos::searchesFindWhatTestingEveryOrderFinds_data()
{
    QTest::addColumn<QString>("search");
    for (const char *search : {"1", "9", "10", "99", "100", "1001", "12", "0", "007", "+1", "-1", "1 0",
                               "99999999999999999999", "x1", "ana", "ANA", "lavanderia", "outubro 1", "ribeiro",
                               "estoque", "cancel", "saída", "\"a\"", "an"})
        QTest::newRow(search) << QString::fromUtf8(search);
}

// The order search reads indexes; what it finds is what matching the text
// against every order's ROL digits, customer's name and status finds.
void TstServerPedidos::searchesFindWhatTestingEveryOrderFinds()
{
    QFETCH(QString, search);
    auto client = m_server->signedIn(TestServer::kDemo, QStringLiteral("admin"));
    // Customer 2 is renamed to a name holding digits and quotes, so digit searches can match a
    // name as well as a ROL.
    QJsonObject digits = client->get(QStringLiteral("/api/Clientes/v1/2")).first();
    digits.insert(QStringLiteral("nome"), QStringLiteral("Lavanderia 12 de Outubro 100 \"Ana\""));
    QCOMPARE(client->put(QStringLiteral("/api/Clientes/v1/2"), digits).status, 200);
    // ROLs of one to four digits.
    for (int i = 0; i < 12; ++i)
        create(*client, {{1, 10.0}}, i % 3 == 0 ? 2 : kCustomer);
    {
        auto lease = m_server->database().lease();
        // Moving the counter on directly makes the next six orders ROLs 98 to 103, of which 98,
        // 100 and 102 are customer 2's.
        Sql::exec(lease.db(), QStringLiteral("UPDATE rol_contadores SET ultimo_rol = 97"));
    }
    for (int i = 0; i < 6; ++i)
        create(*client, {{1, 10.0}}, i % 2 == 0 ? 2 : kCustomer);
    {
        auto lease = m_server->database().lease();
        // The next six orders become ROLs 999 to 1004, giving four-digit ROLs.
        Sql::exec(lease.db(), QStringLiteral("UPDATE rol_contadores SET ultimo_rol = 998"));
    }
    for (int i = 0; i < 6; ++i)
        create(*client, {{1, 10.0}});
    const auto patch = [&](qint64 rol, const QJsonObject &change) {
        QCOMPARE(client
                     ->send(QStringLiteral("PATCH"), QStringLiteral("/api/Pedidos/v1/%1/status").arg(rol),
                            QJsonDocument(change).toJson())
                     .status,
                 200);
    };
    // Gives the status search cancelled and handed-out orders to find, and deletes ROL 1000 so the
    // check also covers a deleted order.
    patch(2, {{"novoStatus", "C"}, {"observacao", "Desistiu"}});
    patch(99, {{"novoStatus", "S"}});
    QCOMPARE(client->del(QStringLiteral("/api/Pedidos/v1/1000")).status, 200);

    QList<qint64> expected;
    {
        auto lease = m_server->database().lease();
        // Starting with '-' keeps the IN list from being empty when statusesMatching returns no
        // code.
        QStringList statuses{QStringLiteral("'-'")};
        for (const QString &code : OrderCodes::statusesMatching(search))
            statuses << u'\'' + code + u'\'';
        // The name is matched anywhere and without case, the ROL only as a prefix of its decimal
        // text; "007", "+1" or "-1" can thus never match a ROL.
        QSqlQuery query = Sql::exec(
            lease.db(),
            QStringLiteral("SELECT rol FROM pedidos WHERE LOWER(nome_cliente) LIKE ? OR CAST(rol AS TEXT) LIKE ?"
                           " OR flg_situacao_pedido IN (%1) ORDER BY rol DESC")
                .arg(statuses.join(u',')),
            {QString(u'%' + search.toLower() + u'%'), QString(search + u'%')});
        while (query.next())
            expected << query.value(0).toLongLong();
    }
    // 1000 rows per page puts every match on one page, so the whole result can be compared with
    // the SQL list, which is sorted newest ROL first like the default list.
    const ApiResult result = client->get(
        withQuery(QStringLiteral("/api/Pedidos/v1"), {{"defFilter", search}, {"itemsPerPage", "1000"}}));
    QCOMPARE(result.status, 200);
    QList<qint64> got;
    for (const QJsonValue &row : result.data().toArray())
        got << row[QStringLiteral("rol")].toInteger();
    QCOMPARE(got, expected);
    // The reported total must equal the number of matches, not just the rows on the page.
    QCOMPARE(result.object()[QStringLiteral("pagination")][QStringLiteral("totalRecords")].toInteger(),
             expected.size());
}

// Product 5 and the customer are used by the order and cannot be deleted, while product 6, used by
// nothing, can.
void TstServerPedidos::referencedCustomersAndProductsStay()
{
    auto client = m_server->signedIn(TestServer::kDemo, QStringLiteral("admin"));
    const qint64 rol = create(*client, {{5, 12.9}});
    QCOMPARE(client->del(QStringLiteral("/api/Clientes/v1/%1").arg(kCustomer)).status, 409);
    QCOMPARE(client->del(QStringLiteral("/api/Produtos/v1/5")).status, 409);
    QCOMPARE(client->del(QStringLiteral("/api/Produtos/v1/6")).status, 200);

    // Once the order is gone, nothing refers to product 5 or the customer any more and both can be
    // deleted.
    QCOMPARE(client->del(QStringLiteral("/api/Pedidos/v1/%1").arg(rol)).status, 200);
    QCOMPARE(client->get(QStringLiteral("/api/Pedidos/v1/%1").arg(rol)).status, 404);
    QCOMPARE(client->del(QStringLiteral("/api/Produtos/v1/5")).status, 200);
    QCOMPARE(client->del(QStringLiteral("/api/Clientes/v1/%1").arg(kCustomer)).status, 200);
}

// ROLs 1 and 2 are created and 2 is deleted; the next order must get 3, not 2 again.
void TstServerPedidos::deletedRolsAreNotReused()
{
    auto client = m_server->signedIn(TestServer::kDemo, QStringLiteral("admin"));
    create(*client, {{1, 10.0}});
    const qint64 second = create(*client, {{1, 10.0}});
    QCOMPARE(client->del(QStringLiteral("/api/Pedidos/v1/%1").arg(second)).status, 200);
    QCOMPARE(create(*client, {{1, 10.0}}), second + 1);
}

// An order of one company is invisible to the other: read and change give 404, the list is empty,
// and its numbering still starts at 1.
void TstServerPedidos::otherCompaniesOrdersAreNotFound()
{
    auto demo = m_server->signedIn(TestServer::kDemo, QStringLiteral("admin"));
    auto other = m_server->signedIn(TestServer::kOther, QStringLiteral("admin"));
    const qint64 rol = create(*demo, {{1, 10.0}});
    QCOMPARE(other->get(QStringLiteral("/api/Pedidos/v1/%1").arg(rol)).status, 404);
    QCOMPARE(other
                 ->send(QStringLiteral("PATCH"), QStringLiteral("/api/Pedidos/v1/%1/status").arg(rol),
                        QJsonDocument(QJsonObject{{"novoStatus", "S"}}).toJson())
                 .status,
             404);
    QCOMPARE(other->get(QStringLiteral("/api/Pedidos/v1"))
                 .object()[QStringLiteral("pagination")][QStringLiteral("totalRecords")]
                 .toInt(),
             0);
    QCOMPARE(other->get(QStringLiteral("/api/Pedidos/v1/proximoRol")).data().toInteger(), 1);
    // The other company's customers cannot be used either.
    QCOMPARE(other->post(QStringLiteral("/api/Pedidos/v1"), body({{1, 10.0}})).status, 400);
}

// Runs the tests without creating a GUI application; the moc include is needed because a Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TstServerPedidos)
#include "tst_server_pedidos.moc"
