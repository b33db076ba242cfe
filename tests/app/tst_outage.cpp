#include "ApiFixture.h"
#include "FrameFixture.h"
#include "OrderEntry.h"
#include "OrderSeed.h"
#include "ReferenceServer.h"
#include "components/DataGrid.h"
#include "components/DataGridModel.h"
#include "components/RequestCache.h"
#include "features/cobranca/CobrancaFlow.h"
#include "features/cobranca/CobrancaModal.h"
#include "pages/novoPedido/CartView.h"
#include "pages/novoPedido/PedidoRegistradoModal.h"
#include "pages/pedidos/PedidosPage.h"
#include "api/JsonText.h"
#include "host/ClientServices.h"
#include "services/PagamentoService.h"
#include "services/PedidoDraft.h"
#include "services/PedidoService.h"

#include <QLabel>
#include <QPushButton>

// The server goes away while the program is signed in, killed (nothing
// answers, then it is started again on the same port and database) or
// paused (connections hang, then it goes on with what it was sent): the
// screen says so instead of showing an empty list, keeps what the clerk
// typed, comes back by itself once the server answers, and what the clerk
// sends again is done once, whether or not the server did it in the dark.
class TestOutage : public QObject
{
    Q_OBJECT

public:
    enum class Outage
    {
        Killed,
        Paused
    };

private Q_SLOTS:
    void init();
    void cleanup();
    void theListSaysTheServerIsAwayAndComesBack_data() { outages(); }
    void theListSaysTheServerIsAwayAndComesBack();
    void anOrderTypedThroughTheOutageIsSavedOnce_data() { outages(); }
    void anOrderTypedThroughTheOutageIsSavedOnce();
    void aPaymentConfirmedIntoTheOutageIsTakenOnce_data() { outages(); }
    void aPaymentConfirmedIntoTheOutageIsTakenOnce();
    void anOrderTakenWhileAwayGetsItsRolWhenTheServerIsBack();
    void aRefusedKeptOrderIsCorrectedInTheOrderEntry();

private:
    static void outages();
    QWidget *notice() { return m_fixture->find<QWidget>(QStringLiteral("connectionNotice")); }
    void goAway(Outage outage);
    bool comeBack(Outage outage);
    int ordersOf(int codCliente);
    std::optional<Money> paidOn(int rol);

    std::unique_ptr<ReferenceServer> m_server;
    std::unique_ptr<FrameFixture> m_fixture;
    int m_codCliente = 0;
    int m_codProduto = 0;
};

Q_DECLARE_METATYPE(TestOutage::Outage)

void TestOutage::outages()
{
    QTest::addColumn<Outage>("outage");
    QTest::newRow("killed") << Outage::Killed;
    QTest::newRow("paused") << Outage::Paused;
}

void TestOutage::init()
{
    m_server = std::make_unique<ReferenceServer>(QStringList{}, ReferenceServer::Database::File);
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->output()));
    {
        ApiFixture api(m_server->baseUrl());
        QVERIFY(api.session.signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword));
        const OrderSeed seed(api);
        m_codCliente = seed.codCliente;
        m_codProduto = seed.codProduto;
    }
    m_fixture = std::make_unique<FrameFixture>(m_server->baseUrl());
    QVERIFY(m_fixture->signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword));
    QVERIFY(notice() && !notice()->isVisible());
}

void TestOutage::cleanup()
{
    // A failed case may leave the server stopped: requests still out end now.
    m_server->resume();
    m_fixture.reset();
    m_server.reset();
}

void TestOutage::goAway(Outage outage)
{
    if (outage == Outage::Killed)
        m_server->kill();
    else
        m_server->pause();
}

// The server is there again; the notice's button probes at once instead of
// waiting for the next probe.
bool TestOutage::comeBack(Outage outage)
{
    if (outage == Outage::Killed && !m_server->restart())
        return false;
    if (outage == Outage::Paused)
        m_server->resume();
    if (notice()->isVisible())
        QTest::mouseClick(notice()->findChild<QPushButton *>(QStringLiteral("connectionRetry")), Qt::LeftButton);
    return QTest::qWaitFor([this] { return !notice()->isVisible(); }, 30000);
}

int TestOutage::ordersOf(int codCliente)
{
    ApiFixture api(m_server->baseUrl());
    if (!api.session.signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword))
        return -1;
    PedidoService pedidos(api.http, api.config, api.cache, api.outbox);
    const auto found = TaskOutcomes::await(pedidos.getPedidosByCliente(codCliente));
    return found.value ? int(found.value->size()) : -1;
}

std::optional<Money> TestOutage::paidOn(int rol)
{
    ApiFixture api(m_server->baseUrl());
    if (!api.session.signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword))
        return std::nullopt;
    PagamentoService pagamentos(api.http, api.config, api.outbox);
    const auto found = TaskOutcomes::await(pagamentos.getPagamentosPedido(rol));
    if (!found.value)
        return std::nullopt;
    return found.value->valorPago;
}

void TestOutage::theListSaysTheServerIsAwayAndComesBack()
{
    QFETCH(Outage, outage);
    m_fixture->shell()->pageHost().show(QStringLiteral("Pedidos"));
    QTRY_VERIFY(m_fixture->find<PedidosPage>(QStringLiteral("pedidosPage")));
    auto *page = m_fixture->find<PedidosPage>(QStringLiteral("pedidosPage"));
    DataGrid *grid = page->grid();
    QTRY_VERIFY_WITH_TIMEOUT(grid->model()->rowCount() > 0, 10000);
    const int rows = grid->model()->rowCount();
    auto *list = page->findChild<CacheQuery *>();

    // Refreshed while the server is away: the notice says so, with when it
    // was tried and when it is tried again, and the rows stay.
    goAway(outage);
    list->refetch();
    QTRY_VERIFY_WITH_TIMEOUT(notice()->isVisible(), 30000);
    QCOMPARE(notice()->findChild<QLabel *>(QStringLiteral("connectionTitle"))->text(),
             QStringLiteral("Sem conexão com o servidor"));
    const QString detail = notice()->findChild<QLabel *>(QStringLiteral("connectionDetail"))->text();
    QVERIFY2(detail.startsWith(u"Última tentativa às "), qPrintable(detail));
    QVERIFY2(detail.contains(u"pode estar desatualizado"), qPrintable(detail));
    QCOMPARE(grid->model()->rowCount(), rows);

    // Back: the notice goes and the list is read again without a click on it.
    QTRY_VERIFY_WITH_TIMEOUT(!list->isFetching(), 60000);
    QVERIFY(list->error());
    QVERIFY(comeBack(outage));
    QTRY_VERIFY_WITH_TIMEOUT(!list->isFetching() && !list->error(), 15000);
    QCOMPARE(grid->model()->rowCount(), rows);
}

void TestOutage::anOrderTypedThroughTheOutageIsSavedOnce()
{
    QFETCH(Outage, outage);
    const int before = ordersOf(m_codCliente);
    QVERIFY(before >= 0);
    NovoPedidoPage *page = openOrderEntry(*m_fixture, m_codCliente, m_codProduto);
    QVERIFY(page);

    // Saved into the outage: not a failure to type again, but an order
    // waiting for the server's word, shown as it was saved.
    goAway(outage);
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(page->waitingNotice()->isVisible(), 30000);
    QVERIFY(!page->registeredDialog());
    QCOMPARE(page->form().cart().rowCount(), 1);
    QVERIFY(page->form().isWaiting());
    QVERIFY(!page->cartView()->isEnabled());

    // Back: it goes again on its own under its key (a paused server may have
    // made it meanwhile) and the clerk is shown the registered order once.
    QVERIFY(comeBack(outage));
    QTRY_VERIFY_WITH_TIMEOUT(page->registeredDialog(), 30000);
    QVERIFY(!page->waitingNotice()->isVisible());
    QCOMPARE(ordersOf(m_codCliente), before + 1);
}

void TestOutage::aPaymentConfirmedIntoTheOutageIsTakenOnce()
{
    QFETCH(Outage, outage);
    NovoPedidoPage *page = openOrderEntry(*m_fixture, m_codCliente, m_codProduto);
    QVERIFY(page);
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(page->registeredDialog(), 10000);
    QTest::mouseClick(page->registeredDialog()->findChild<QPushButton *>(QStringLiteral("cobrarCliente")),
                      Qt::LeftButton);
    QPointer<CobrancaModal> modal = m_fixture->window().findChild<CobrancaModal *>();
    QVERIFY(modal);
    CobrancaFlow &flow = modal->flow();
    QTRY_VERIFY_WITH_TIMEOUT(!flow.isLoading(), 10000);
    const int rol = flow.order().pedidoRol;
    const Money due = flow.amount();
    QVERIFY(due > Money());
    QVERIFY(flow.chooseMethod(FormaPagamento::Dinheiro));
    QCoro::waitFor(flow.continueWithMethod());
    int approvals = 0;
    connect(&flow, &CobrancaFlow::approved, this, [&approvals] { ++approvals; });
    auto *confirm = modal->findChild<QPushButton *>(QStringLiteral("confirmarPagamento"));
    QVERIFY(confirm && confirm->isVisible());

    // Confirmed into the outage: shown as waiting for the server's word,
    // never as registered nor as failed, and it cannot be changed.
    goAway(outage);
    QTest::mouseClick(confirm, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(flow.isBusy(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!flow.isBusy(), 30000);
    QVERIFY(flow.isUnconfirmed());
    QVERIFY2(flow.error().isEmpty(), qPrintable(flow.error()));
    QVERIFY(modal->findChild<QLabel *>(QStringLiteral("aguardandoConfirmacao"))->isVisible());
    QCOMPARE(flow.screen(), CobrancaFlow::Screen::ConfirmarManual);
    QCOMPARE(approvals, 0);

    // Back: it goes again on its own, is told once, and the money is taken
    // once whether or not the first confirmation reached the server.
    QVERIFY(comeBack(outage));
    QVERIFY(modal);
    QTRY_COMPARE_WITH_TIMEOUT(flow.screen(), CobrancaFlow::Screen::Resultado, 30000);
    QCOMPARE(approvals, 1);
    QVERIFY(flow.error().isEmpty());
    QCOMPARE(paidOn(rol), std::optional<Money>(due));
}

// Known to be away, the counter keeps taking orders: the order is kept under
// a provisional number, its receipt can be printed and cash taken, and when
// the server is back it is made once, with its payment, and the dialog still
// open shows its ROL and offers its labels.
void TestOutage::anOrderTakenWhileAwayGetsItsRolWhenTheServerIsBack()
{
    const int before = ordersOf(m_codCliente);
    NovoPedidoPage *page = openOrderEntry(*m_fixture, m_codCliente, m_codProduto);
    QVERIFY(page);
    const Money total = page->form().cart().total();
    goAway(Outage::Killed);
    m_fixture->services().reach.probeNow();
    QTRY_VERIFY_WITH_TIMEOUT(notice()->isVisible(), 30000);

    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(page->registeredDialog(), 5000);
    PedidoRegistradoModal *dialog = page->registeredDialog();
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("registeredRol"))->text(),
             QStringLiteral("Pedido provisório P-1"));
    QVERIFY(dialog->findChild<QLabel *>(QStringLiteral("provisionalNote"))->isVisible());
    auto *etiquetas = dialog->findChild<QPushButton *>(QStringLiteral("imprimirEtiquetas"));
    QVERIFY(!etiquetas->isEnabled());
    QCOMPARE(page->form().cart().rowCount(), 0);

    page->setConfirmCash([](const Pedido &, QWidget *) { return true; });
    auto *cobrar = dialog->findChild<QPushButton *>(QStringLiteral("cobrarCliente"));
    QCOMPARE(cobrar->text(), QStringLiteral("Cobrar em Dinheiro"));
    QTest::mouseClick(cobrar, Qt::LeftButton);
    QVERIFY(!cobrar->isVisible());
    QCOMPARE(m_fixture->services().outbox.pendingCount(), 2);

    QVERIFY(comeBack(Outage::Killed));
    QTRY_VERIFY_WITH_TIMEOUT(etiquetas->isEnabled(), 30000);
    const QString rolText = dialog->findChild<QLabel *>(QStringLiteral("registeredRol"))->text();
    QVERIFY2(rolText.startsWith(u"ROL #"), qPrintable(rolText));
    QTRY_COMPARE_WITH_TIMEOUT(m_fixture->services().outbox.pendingCount(), 0, 30000);
    QCOMPARE(ordersOf(m_codCliente), before + 1);
    QCOMPARE(paidOn(rolText.mid(5).toInt()), std::optional<Money>(total));
}

// An order kept while the server was away and refused when it went stays,
// refused; "Corrigir" puts it back on screen as typed, and saving it sends
// the correction in its place.
void TestOutage::aRefusedKeptOrderIsCorrectedInTheOrderEntry()
{
    const int before = ordersOf(m_codCliente);
    ClientServices &services = m_fixture->services();
    PedidoDraft typed;
    typed.codCliente = m_codCliente;
    typed.flgFormaEntrega = QStringLiteral("R");
    typed.produtos.append({m_codProduto, QStringLiteral("Peça corrigida"), QStringLiteral("Hering"),
                           Money::fromCents(1500), QStringLiteral("AZUL_MARINHO"), QString(), QString(),
                           QStringLiteral("LS"), std::nullopt, std::nullopt});
    NovoPedido empty;
    empty.codCliente = m_codCliente;
    empty.dtaEmissao = QDateTime::currentDateTimeUtc();
    const QByteArray key = Outbox::newKey();
    services.pedidos.keepPedido(empty, key, QStringLiteral("Pedido sem peças"), {},
                                JsonText::serialize(typed.toJson()));
    QCoro::waitFor(services.outbox.flush());
    QCOMPARE(services.outbox.find(key)->state, OutboxEntry::State::Refused);

    m_fixture->shell()->pageHost().show(QStringLiteral("Novo Pedido"));
    QTRY_VERIFY(m_fixture->find<NovoPedidoPage>(QStringLiteral("novoPedidoPage")));
    NovoPedidoPage *page = m_fixture->find<NovoPedidoPage>(QStringLiteral("novoPedidoPage"));
    QTRY_VERIFY_WITH_TIMEOUT(!page->drafts().isLoading(), 10000);
    if (page->drafts().offer())
        QCoro::waitFor(page->drafts().decline());
    services.outbox.requestCorrection(key);
    QTRY_VERIFY_WITH_TIMEOUT(page->form().isCorrecting() && page->form().cart().rowCount() == 1, 10000);
    QCOMPARE(page->form().codCliente(), m_codCliente);
    QCOMPARE(page->form().cart().lines().constFirst().desProduto, QStringLiteral("Peça corrigida"));

    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(page->registeredDialog(), 10000);
    QVERIFY(!services.outbox.find(key));
    QCOMPARE(services.outbox.pendingCount(), 0);
    QCOMPARE(ordersOf(m_codCliente), before + 1);
}

QTEST_MAIN(TestOutage)
#include "tst_outage.moc"
