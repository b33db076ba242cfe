/*
 * Tests DashboardModel and DashboardService against a reference server, with the service reading
 * the time from m_now through a lambda so each test sets the clock itself. init creates a new
 * signed-in ApiFixture and DashboardService before every test. Greeting and elapsed-time texts are
 * checked by moving m_now. Reuse of a kept answer, periodic refresh and failed refresh are checked
 * by adding orders through OrderSeed and comparing counts. A scripted peer serves a summary
 * without a month, InicioShortcuts is checked against session users given chosen modules, and
 * RecentOrdersModel against hand-built order objects.
 */
#include "ApiFixture.h"
#include "OrderSeed.h"
#include "ReferenceServer.h"
#include "ScriptedHttpPeer.h"
#include "pages/inicio/DashboardModel.h"
#include "pages/inicio/InicioShortcuts.h"
#include "pages/inicio/RecentOrdersModel.h"
#include "services/DashboardService.h"

#include <QAbstractItemModelTester>
#include <QTest>

// Lets Modulo, and so QList<Modulo>, travel through a QTest data column.
Q_DECLARE_METATYPE(Modulo)

// The dashboard's figures, cache, refreshes and clock texts against the
// reference server on an injected clock; the shortcuts by permission; the
// recent orders' model.
class TestDashboardModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void greeting_data();
    void greeting();
    void sinceTheLastRead_data();
    void sinceTheLastRead();
    void recentSummaryIsServedFromMemory();
    void summaryWithoutMonthIsNeverKept();
    void openPageRefreshesPeriodically();
    void failedRefreshKeepsTheFigures();
    void shortcutsFollowPermissions_data();
    void shortcutsFollowPermissions();
    void recentOrdersModel();

private:
    // The time the service sees; tests move it to simulate elapsed time without waiting.
    QDateTime m_now;
    std::unique_ptr<ReferenceServer> m_server;
    std::unique_ptr<ApiFixture> m_api;
    std::unique_ptr<DashboardService> m_service;
};

void TestDashboardModel::initTestCase()
{
    m_server = std::make_unique<ReferenceServer>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->output()));
}

void TestDashboardModel::init()
{
    // A fixed March 2026 morning, so month texts and the refMes in requests have a known value.
    m_now = QDateTime(QDate(2026, 3, 15), QTime(9, 0));
    m_api = std::make_unique<ApiFixture>(m_server->baseUrl());
    QVERIFY(m_api->session.signIn(ReferenceServer::company, QStringLiteral("admin"),
                                  ReferenceServer::adminPassword));
    // The clock lambda captures this, so every later change to m_now is seen by the service on its
    // next call.
    m_service = std::make_unique<DashboardService>(m_api->http, m_api->config, [this] { return m_now; });
}

void TestDashboardModel::greeting_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QString>("expected");
    // Boundaries: 11:59 is the last morning minute, 12:00 and 17:59 bound the afternoon, and 18:00
    // starts the evening.
    QTest::newRow("11:59") << QTime(11, 59) << "Ana" << "Bom dia, Ana!";
    QTest::newRow("12:00") << QTime(12, 0) << "Ana" << "Boa tarde, Ana!";
    QTest::newRow("17:59") << QTime(17, 59) << "Ana" << "Boa tarde, Ana!";
    QTest::newRow("18:00") << QTime(18, 0) << "Ana" << "Boa noite, Ana!";
    // Only the first word of a longer name is used.
    QTest::newRow("three words") << QTime(8, 0) << "Maria da Silva" << "Bom dia, Maria!";
    // An empty name falls back to a fixed word.
    QTest::newRow("no name") << QTime(8, 0) << "" << "Bom dia, Usuário!";
}

void TestDashboardModel::greeting()
{
    QFETCH(QTime, time);
    QFETCH(QString, userName);
    QFETCH(QString, expected);
    // Only the time of day changes; the model's greeting follows m_now through the service it is
    // given.
    m_now = QDateTime(QDate(2026, 3, 15), time);
    DashboardModel model(*m_service);
    QCOMPARE(model.greeting(userName), expected);
}

void TestDashboardModel::sinceTheLastRead_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("expected");
    // 59 s is still under a minute; 90 s truncates to 1 min rather than rounding to 2; 3599 s
    // stays 59 min; 7210 s reads 2 h; 90000 s is past a day.
    QTest::newRow("59 s") << 59 << "agora";
    QTest::newRow("90 s") << 90 << "1min atrás";
    QTest::newRow("59 min") << 59 * 60 + 59 << "59min atrás";
    QTest::newRow("2 h") << 2 * 3600 + 10 << "2h atrás";
    QTest::newRow("25 h") << 25 * 3600 << "mais de 1 dia";
}

void TestDashboardModel::sinceTheLastRead()
{
    QFETCH(int, seconds);
    QFETCH(QString, expected);
    DashboardModel model(*m_service);
    // Before any read, both texts are empty.
    QVERIFY(model.since().isEmpty());
    QVERIFY(model.monthLine().isEmpty());
    // One real read from the server at 09:00 on the injected clock.
    QCoro::waitFor(model.refresh());
    QVERIFY2(model.error().isEmpty(), qPrintable(model.error()));
    // refMes 2026-03 matches the injected March date, not the real one.
    QCOMPARE(model.resumo()->refMes, QStringLiteral("2026-03"));
    // Only the clock moves, with no new read, so since() counts from that single refresh.
    m_now = m_now.addSecs(seconds);
    QCOMPARE(model.since(), expected);
    QCOMPARE(model.monthLine(), QStringLiteral("DADOS REFERENTES A MARÇO DE 2026"));
}

void TestDashboardModel::recentSummaryIsServedFromMemory()
{
    m_now = QDateTime::currentDateTime();
    DashboardModel first(*m_service);
    first.open();
    QTRY_VERIFY(first.resumo().has_value());
    // close stops this model, but the shared service outlives it and keeps the answer for the
    // models created below.
    first.close();
    QVERIFY(!first.isOpen());
    const int before = first.resumo()->pedidosEmAndamento;
    // Adds one order on the server, so a fresh read would count one more than before.
    QVERIFY(OrderSeed(*m_api).create({Money::fromCents(1000)}) > 0);

    // Back 20 seconds later: the kept answer, without a request.
    m_now = m_now.addSecs(20);
    DashboardModel again(*m_service);
    again.open();
    QTRY_VERIFY(again.resumo().has_value());
    QCOMPARE(again.resumo()->pedidosEmAndamento, before);

    // 40 seconds after the read: asked again.
    m_now = m_now.addSecs(20);
    DashboardModel later(*m_service);
    later.open();
    QTRY_VERIFY(later.resumo().has_value());
    // before + 1 shows a new request was made once 40 s had passed.
    QCOMPARE(later.resumo()->pedidosEmAndamento, before + 1);
    // The fresh answer also carries recent orders and a positive active-customer count.
    QVERIFY(!later.resumo()->pedidosRecentes.isEmpty());
    QVERIFY(later.resumo()->clientesAtivos > 0);
}

void TestDashboardModel::openPageRefreshesPeriodically()
{
    m_now = QDateTime::currentDateTime();
    DashboardModel model(*m_service);
    // A 5 ms period lets the timer fire many times within the wait below.
    model.setRefreshInterval(std::chrono::milliseconds(5));
    model.open();
    QTRY_VERIFY(model.resumo().has_value());
    const int before = model.resumo()->pedidosEmAndamento;
    QVERIFY(OrderSeed(*m_api).create({Money::fromCents(500)}) > 0);
    // Within the kept answer's 30 seconds: the period's reads are forced.
    QTRY_COMPARE_WITH_TIMEOUT(model.resumo()->pedidosEmAndamento, before + 1, 10000);
    // Closing ends the open state, and with it the periodic reads.
    model.close();
    QVERIFY(!model.isOpen());
}

void TestDashboardModel::summaryWithoutMonthIsNeverKept()
{
    // The peer answers every request with kpis but no refMes, whatever the path.
    ScriptedHttpPeer peer([](const ScriptedHttpPeer::Request &) {
        return ScriptedHttpPeer::json(200, R"({"success":true,"data":{"kpis":{"pedidosEmAndamento":3}}})");
    });
    ApiFixture api(peer.baseUrl());
    DashboardService service(api.http, api.config, [this] { return m_now; });
    // Two calls in a row on an unchanged clock make two requests: an answer without refMes is not
    // kept for reuse.
    QCOMPARE(TaskOutcomes::await(service.getResumo()).value->pedidosEmAndamento, 3);
    QVERIFY(TaskOutcomes::await(service.getResumo()).value);
    QCOMPARE(peer.requests().size(), 2);
    // The month in the query comes from m_now, which init set to March 2026.
    QCOMPARE(peer.requests()[0].path, QByteArray("/api/Dashboard/v1/resumo?refMes=2026-03"));
}

void TestDashboardModel::failedRefreshKeepsTheFigures()
{
    // A server of its own, so stopping it leaves the shared server running for the other tests.
    auto server = std::make_unique<ReferenceServer>();
    QVERIFY(server->isRunning());
    ApiFixture api(server->baseUrl());
    QVERIFY(api.session.signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword));
    DashboardService service(api.http, api.config, [this] { return m_now; });
    DashboardModel model(service);
    QCoro::waitFor(model.refresh());
    QVERIFY(model.resumo());
    const int inShop = model.resumo()->pedidosEmAndamento;

    // Destroying the server makes the next request fail.
    server.reset();
    // m_now has not moved, yet refresh() still goes to the network rather than reusing the answer
    // just read.
    QCoro::waitFor(model.refresh());
    // The failure sets the error text but keeps the previous summary and month line, and
    // refreshing ends.
    QCOMPARE(model.error(), QStringLiteral("Falha ao carregar dados do dashboard"));
    QCOMPARE(model.resumo()->pedidosEmAndamento, inShop);
    QVERIFY(!model.monthLine().isEmpty());
    QVERIFY(!model.isRefreshing());
}

void TestDashboardModel::shortcutsFollowPermissions_data()
{
    QTest::addColumn<QList<Modulo>>("modules");
    QTest::addColumn<QStringList>("dashboard");
    QTest::addColumn<QStringList>("welcome");
    // A Pagina built with only its name and flag; its numeric fields are zero.
    const auto page = [](const char *name, const char *flag) { return Pagina{0, 0, {}, QString::fromUtf8(name), flag}; };
    // A users page with flag E shows only among the welcome shortcuts, not the dashboard ones.
    QTest::newRow("only users") << QList<Modulo>{{1, "Access Control", {page("Usuários", "E")}}} << QStringList{}
                                << QStringList{"Usuários"};
    // Produtos with N is left out, and Clientes with Q counts as much as Pedidos with E; both
    // lists give Clientes before Pedidos, not the module's order.
    QTest::newRow("counter") << QList<Modulo>{{2, "Wash",
                                              {page("Pedidos", "E"), page("Clientes", "Q"), page("Produtos", "N")}}}
                             << QStringList{"Clientes", "Pedidos"} << QStringList{"Clientes", "Pedidos"};
    // No modules, no shortcuts at all.
    QTest::newRow("nothing") << QList<Modulo>{} << QStringList{} << QStringList{};
}

void TestDashboardModel::shortcutsFollowPermissions()
{
    QFETCH(QList<Modulo>, modules);
    QFETCH(QStringList, dashboard);
    QFETCH(QStringList, welcome);
    // Replaces the session user with id 9 and the row's modules; both shortcut lists are built
    // from the store alone.
    m_api->session.store.setUser(SessionUser{QJsonValue(9), QStringLiteral("Ana"), QStringLiteral("ana"), {}, modules});
    const auto labels = [](const QList<InicioShortcut> &shortcuts) {
        QStringList list;
        for (const InicioShortcut &shortcut : shortcuts)
            list << shortcut.label;
        return list;
    };
    QCOMPARE(labels(InicioShortcuts::dashboard(m_api->session.store)), dashboard);
    QCOMPARE(labels(InicioShortcuts::welcome(m_api->session.store)), welcome);
}

void TestDashboardModel::recentOrdersModel()
{
    RecentOrdersModel model;
    // The tester checks the model's invariants on every change and fails through QtTest.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const auto order = [](int rol, const char *pagamento, const char *status) {
        return QJsonObject{{"rol", rol},
                           {"nomeCliente", "Ana"},
                           {"valorTotal", 12.5},
                           {"flgSituacaoPagamento", pagamento},
                           {"flgSituacaoPedido", status},
                           {"dtaEmissao", "2026-03-05T13:30:00.000Z"},
                           {"dtaPrazo", "2026-03-09T13:00:00.000Z"}};
    };
    model.setOrders({order(1, "P", "E"), order(2, "C", "S"), order(3, "X", "Q")});
    QCOMPARE(model.rowCount(), 3);
    // The Rol column shows the number with a leading #.
    QCOMPARE(model.index(0, RecentOrdersModel::Rol).data().toString(), QStringLiteral("#1"));
    // The client column's detail is the due date as day/month, from dtaPrazo 2026-03-09.
    QCOMPARE(model.index(0, RecentOrdersModel::Cliente).data(RecentOrdersModel::DetailRole).toString(),
             QStringLiteral("Prazo: 09/03"));
    // The value column's detail is the payment situation: C shows as Concluído.
    QCOMPARE(model.index(1, RecentOrdersModel::Valor).data(RecentOrdersModel::DetailRole).toString(),
             QStringLiteral("Concluído"));
    // A status code without a label is shown as the code itself.
    QCOMPARE(model.index(2, RecentOrdersModel::Status).data().toString(), QStringLiteral("Q"));
    // The date column shows dtaEmissao as day/month.
    QCOMPARE(model.index(2, RecentOrdersModel::Data).data().toString(), QStringLiteral("05/03"));
    model.setOrders({order(4, "I", "C")});
    QCOMPARE(model.rowCount(), 1);
    // Each setOrders replaces the rows; the status column shows C as Cancelado.
    QCOMPARE(model.index(0, RecentOrdersModel::Status).data().toString(), QStringLiteral("Cancelado"));
    // All four orders are kept; the model does not cut at three.
    model.setOrders({order(5, "P", "E"), order(6, "P", "E"), order(7, "P", "E"), order(8, "P", "E")});
    QCOMPARE(model.rowCount(), 4);
    model.setOrders({});
    QCOMPARE(model.rowCount(), 0);
}

// GUI-less main: these tests build no widgets.
QTEST_GUILESS_MAIN(TestDashboardModel)
#include "tst_dashboardmodel.moc"
