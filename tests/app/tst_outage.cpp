#include "ApiFixture.h"
#include "FrameFixture.h"
#include "OrderEntry.h"
#include "OrderSeed.h"
#include "ReferenceServer.h"
#include "components/DataGrid.h"
#include "components/DataGridModel.h"
#include "components/RequestCache.h"
#include "pages/novoPedido/PedidoRegistradoModal.h"
#include "pages/pedidos/PedidosPage.h"
#include "services/PedidoService.h"

#include <QLabel>
#include <QPushButton>

// The server goes away while the program is signed in (killed, then started
// again on the same port and database): the screen says so instead of
// showing an empty list, keeps what the clerk typed, comes back by itself
// once the server answers, and never sends a write twice.
class TestOutage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void theListSaysTheServerIsAwayAndComesBack();
    void anOrderTypedThroughTheOutageIsSavedOnce();

private:
    QWidget *notice() { return m_fixture->find<QWidget>(QStringLiteral("connectionNotice")); }
    bool comeBack();
    int ordersOf(int codCliente);

    std::unique_ptr<ReferenceServer> m_server;
    std::unique_ptr<FrameFixture> m_fixture;
};

void TestOutage::init()
{
    m_server = std::make_unique<ReferenceServer>(QStringList{}, ReferenceServer::Database::File);
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->output()));
    m_fixture = std::make_unique<FrameFixture>(m_server->baseUrl());
    QVERIFY(m_fixture->signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword));
    QVERIFY(notice() && !notice()->isVisible());
}

void TestOutage::cleanup()
{
    m_fixture.reset();
    m_server.reset();
}

// The server is started again; the notice's button probes at once instead
// of waiting for the next probe.
bool TestOutage::comeBack()
{
    if (!m_server->restart())
        return false;
    QTest::mouseClick(notice()->findChild<QPushButton *>(QStringLiteral("connectionRetry")), Qt::LeftButton);
    return QTest::qWaitFor([this] { return !notice()->isVisible(); }, 10000);
}

int TestOutage::ordersOf(int codCliente)
{
    ApiFixture api(m_server->baseUrl());
    if (!api.session.signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword))
        return -1;
    PedidoService pedidos(api.http, api.config, api.cache);
    const auto found = TaskOutcomes::await(pedidos.getPedidosByCliente(codCliente));
    return found.value ? int(found.value->size()) : -1;
}

void TestOutage::theListSaysTheServerIsAwayAndComesBack()
{
    m_fixture->shell()->pageHost().show(QStringLiteral("Pedidos"));
    QTRY_VERIFY(m_fixture->find<PedidosPage>(QStringLiteral("pedidosPage")));
    auto *page = m_fixture->find<PedidosPage>(QStringLiteral("pedidosPage"));
    DataGrid *grid = page->grid();
    QTRY_VERIFY_WITH_TIMEOUT(grid->model()->rowCount() > 0, 10000);
    const int rows = grid->model()->rowCount();
    auto *list = page->findChild<CacheQuery *>();

    // Refreshed while the server is gone: the notice says so, with when it
    // was tried and when it is tried again, and the rows stay.
    m_server->kill();
    list->refetch();
    QTRY_VERIFY_WITH_TIMEOUT(notice()->isVisible(), 15000);
    QCOMPARE(notice()->findChild<QLabel *>(QStringLiteral("connectionTitle"))->text(),
             QStringLiteral("Sem conexão com o servidor"));
    const QString detail = notice()->findChild<QLabel *>(QStringLiteral("connectionDetail"))->text();
    QVERIFY2(detail.startsWith(u"Última tentativa às "), qPrintable(detail));
    QVERIFY2(detail.contains(u"pode estar desatualizado"), qPrintable(detail));
    QCOMPARE(grid->model()->rowCount(), rows);

    // Back: the notice goes and the list is read again without a click on it.
    QTRY_VERIFY_WITH_TIMEOUT(!list->isFetching(), 15000);
    QVERIFY(list->error());
    QVERIFY(comeBack());
    QTRY_VERIFY_WITH_TIMEOUT(!list->isFetching() && !list->error(), 10000);
    QCOMPARE(grid->model()->rowCount(), rows);
}

void TestOutage::anOrderTypedThroughTheOutageIsSavedOnce()
{
    int codCliente = 0;
    int codProduto = 0;
    {
        ApiFixture api(m_server->baseUrl());
        QVERIFY(api.session.signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword));
        const OrderSeed seed(api);
        codCliente = seed.codCliente;
        codProduto = seed.codProduto;
    }
    const int before = ordersOf(codCliente);
    QVERIFY(before >= 0);
    NovoPedidoPage *page = openOrderEntry(*m_fixture, codCliente, codProduto);
    QVERIFY(page);

    // Saved into the outage: it fails, says so, and the order stays typed.
    m_server->kill();
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(notice()->isVisible(), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(page->saveButton()->isEnabled(), 15000);
    QVERIFY(!page->registeredDialog());
    QCOMPARE(page->form().cart().rowCount(), 1);

    // Back: nothing went out again on its own; the clerk saves, once.
    QVERIFY(comeBack());
    QCOMPARE(ordersOf(codCliente), before);
    QCOMPARE(page->form().cart().rowCount(), 1);
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(page->registeredDialog(), 10000);
    QCOMPARE(ordersOf(codCliente), before + 1);
}

QTEST_MAIN(TestOutage)
#include "tst_outage.moc"
