#include "FrameFixture.h"
#include "OtherShapesPeer.h"
#include "app/PageHost.h"
#include "components/DataGrid.h"
#include "components/DataGridModel.h"

#include <QLabel>
#include <QToolButton>

// The list screens of the order road on the real frame against a second
// server that answers in the other shapes the interface allows: signed in
// with lower-case page flags, each list pages through records whose server
// reports no totals.
class TestOtherShapesScreens : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void listsPageWithoutTotals_data();
    void listsPageWithoutTotals();

private:
    std::unique_ptr<OtherShapesPeer> m_peer;
    std::unique_ptr<FrameFixture> m_fixture;
};

void TestOtherShapesScreens::initTestCase()
{
    m_peer = std::make_unique<OtherShapesPeer>();
    m_fixture = std::make_unique<FrameFixture>(m_peer->baseUrl());
    QVERIFY(m_fixture->signIn(QStringLiteral("OUTRO"), QStringLiteral("balcao"), QStringLiteral("senha")));
}

void TestOtherShapesScreens::cleanupTestCase()
{
    m_fixture.reset();
    m_peer.reset();
}

void TestOtherShapesScreens::listsPageWithoutTotals_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("object");
    QTest::newRow("clientes") << QStringLiteral("Clientes") << QStringLiteral("clientesPage");
    QTest::newRow("pedidos") << QStringLiteral("Pedidos") << QStringLiteral("pedidosPage");
    QTest::newRow("produtos") << QStringLiteral("Produtos") << QStringLiteral("produtosPage");
    QTest::newRow("tabelas") << QStringLiteral("Tabelas de Preço") << QStringLiteral("tabelasPrecoPage");
}

void TestOtherShapesScreens::listsPageWithoutTotals()
{
    QFETCH(QString, page);
    QFETCH(QString, object);
    m_fixture->shell()->pageHost().show(page);
    QTRY_VERIFY_WITH_TIMEOUT(m_fixture->find<QWidget>(object) != nullptr, 10000);
    QWidget *screen = m_fixture->find<QWidget>(object);
    auto *grid = screen->findChild<DataGrid *>();
    QVERIFY(grid);
    auto *label = grid->findChild<QLabel *>(QStringLiteral("pageLabel"));
    auto *next = grid->findChild<QToolButton *>(QStringLiteral("nextPage"));
    QVERIFY(label && next);

    // A full first page: there may be a next one, and it can be reached.
    QTRY_COMPARE_WITH_TIMEOUT(grid->model()->rowCount(), 10, 10000);
    QCOMPARE(label->text(), QStringLiteral("Página 1 de 2"));
    QVERIFY(next->isEnabled());
    next->click();
    QTRY_COMPARE_WITH_TIMEOUT(grid->model()->rowCount(), 2, 10000);
    QCOMPARE(label->text(), QStringLiteral("Página 2 de 2"));
    QVERIFY(!next->isEnabled());
}

QTEST_MAIN(TestOtherShapesScreens)
#include "tst_othershapesscreens.moc"
