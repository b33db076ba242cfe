/*
 * Tests DataGrid through its model, its table view and child widgets found by object name. init
 * builds a new grid for every test with three columns (a sortable name, a sortable balance
 * formatted as currency and an unsortable status tag), shows it and attaches a
 * QAbstractItemModelTester that fails the running test if the model breaks item-model rules during
 * any change. Each test installs callbacks such as setOnSortChange or setOnPageChange as lambdas
 * that record their calls. Paging and page-size controls stay hidden until their callbacks are
 * set.
 */
#include "ThemeFixture.h"
#include "components/DataGrid.h"
#include "components/DataGridModel.h"
#include "components/FormatCurrency.h"
#include "components/StatusTags.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

class TestDataGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void headerClicksSortAscDescAsc();
    void serverSortLeavesTheOrderToTheScreen();
    void emptyAnswerShowsOneRowAndDisablesPaging();
    void pageButtonsAtTheEnds_data();
    void pageButtonsAtTheEnds();
    void footerEchoesTheSearch();
    void statusLineShowsLoadingThenError();
    void anUnreadListNeverSaysItIsEmpty();
    void previousPageStaysWhileLoading();
    void focusedRowIsScrolledIntoView();
    void rowActionsShowOnHoverAndSkipDisabled();
    void refreshButtonOnlyWithCallbackAndIdle();

private:
    // For count 4: ids "1" to "4", names "Cliente 004" down to "Cliente 001", balances 0, 10.5,
    // 21, 0 and flags Y, N, Y, N.
    static QList<QJsonObject> customers(int count);
    QStringList shownNames() const;
    void clickHeader(int section);

    std::unique_ptr<ThemeFixture> m_theme;
    std::unique_ptr<DataGrid> m_grid;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

QList<QJsonObject> TestDataGrid::customers(int count)
{
    QList<QJsonObject> records;
    for (int i = 0; i < count; ++i) {
        records.append(
            {{QStringLiteral("id"), QString::number(i + 1)},
             {QStringLiteral("nome"), QStringLiteral("Cliente %1").arg(count - i, 3, 10, QLatin1Char('0'))},
             {QStringLiteral("saldo"), (i % 3) * 10.5},
             {QStringLiteral("flgAtivo"), i % 2 ? QStringLiteral("N") : QStringLiteral("Y")}});
    }
    return records;
}

void TestDataGrid::init()
{
    m_theme = std::make_unique<ThemeFixture>();
    m_grid = std::make_unique<DataGrid>(m_theme->theme);
    // In QtTest mode the tester reports broken model rules as failures of the current test.
    m_tester = std::make_unique<QAbstractItemModelTester>(
        m_grid->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    m_grid->setColumns({
        {.id = QStringLiteral("nome"),
         .header = QStringLiteral("Nome"),
         .accessorKey = QStringLiteral("nome"),
         .sortable = true},
        {.id = QStringLiteral("saldo"),
         .header = QStringLiteral("Crédito"),
         .accessorKey = QStringLiteral("saldo"),
         .cell = [](const QJsonValue &value,
                    const QJsonObject &) { return QVariant(formatCurrency(Money::fromJson(value))); },
         .sortable = true,
         .width = 140},
        {.id = QStringLiteral("flgAtivo"),
         .header = QStringLiteral("Status"),
         .cell =
             [](const QJsonValue &value, const QJsonObject &) {
                 return QVariant::fromValue(StatusTags::activeStatus(value));
             }},
    });
    m_grid->resize(900, 600);
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
}

void TestDataGrid::cleanup()
{
    // The tester goes before the grid because it watches the grid's model.
    m_tester.reset();
    m_grid.reset();
    m_theme.reset();
}

QStringList TestDataGrid::shownNames() const
{
    QStringList names;
    // Column 0 is the name column, so this reads the names in the order currently shown.
    for (int row = 0; row < m_grid->model()->rowCount(); ++row)
        names << m_grid->model()->index(row, 0).data().toString();
    return names;
}

void TestDataGrid::clickHeader(int section)
{
    QHeaderView *header = m_grid->table()->horizontalHeader();
    // The x of the section's centre in viewport coordinates, so the click lands on that header
    // whatever the column widths are.
    const int x = header->sectionViewportPosition(section) + header->sectionSize(section) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
}

void TestDataGrid::headerClicksSortAscDescAsc()
{
    QList<std::pair<QString, Qt::SortOrder>> calls;
    m_grid->setOnSortChange([&calls](const QString &column, Qt::SortOrder order) {
        calls.append({column, order});
    });
    m_grid->setData(
        {{{QStringLiteral("id"), QStringLiteral("1")}, {QStringLiteral("nome"), QStringLiteral("Bruno")}},
         {{QStringLiteral("id"), QStringLiteral("2")}, {QStringLiteral("nome"), QStringLiteral("Ana")}},
         {{QStringLiteral("id"), QStringLiteral("3")}, {QStringLiteral("nome"), QStringLiteral("Carla")}}});
    // Rows are shown in the order given until a header is clicked.
    QCOMPARE(shownNames(), (QStringList{"Bruno", "Ana", "Carla"}));

    clickHeader(0);
    QCOMPARE(shownNames(), (QStringList{"Ana", "Bruno", "Carla"}));
    // The sorted column's header gets an arrow: ↑ ascending, ↓ descending.
    QCOMPARE(m_grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nome ↑"));
    clickHeader(0);
    QCOMPARE(shownNames(), (QStringList{"Carla", "Bruno", "Ana"}));
    QCOMPARE(m_grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nome ↓"));
    // A third click returns to ascending instead of clearing the sort.
    clickHeader(0);
    QCOMPARE(shownNames(), (QStringList{"Ana", "Bruno", "Carla"}));
    // Each click also reports the column id and order to the sort callback.
    QCOMPARE(calls, (QList<std::pair<QString, Qt::SortOrder>>{{QStringLiteral("nome"), Qt::AscendingOrder},
                                                              {QStringLiteral("nome"), Qt::DescendingOrder},
                                                              {QStringLiteral("nome"), Qt::AscendingOrder}}));
    // The status column is not sortable: a click changes nothing.
    clickHeader(2);
    // Clicking the unsortable status column neither calls the callback nor adds an arrow.
    QCOMPARE(calls.size(), 3);
    QCOMPARE(m_grid->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Status"));
}

void TestDataGrid::serverSortLeavesTheOrderToTheScreen()
{
    QString orderBy;
    // With local sorting off, a click only reports the order; sorting is left to whoever loads the
    // data.
    m_grid->setUseLocalSort(false);
    m_grid->setOnSortChange([&orderBy](const QString &column, Qt::SortOrder order) {
        orderBy = column + (order == Qt::AscendingOrder ? QStringLiteral(" asc") : QStringLiteral(" desc"));
    });
    m_grid->setData(customers(3));
    const QStringList before = shownNames();
    clickHeader(1);
    clickHeader(1);
    // Two clicks on column 1, the balance: ascending, then descending.
    QCOMPARE(orderBy, QStringLiteral("saldo desc"));
    QCOMPARE(shownNames(), before);
}

void TestDataGrid::emptyAnswerShowsOneRowAndDisablesPaging()
{
    QList<int> pages;
    m_grid->setOnPageChange([&pages](int page) { pages.append(page); });
    // The fields are, in order: total records, current page, page size and total pages; here there
    // are no records and no pages.
    m_grid->setPagination(Pagination{0, 1, 10, 0});
    m_grid->setData({});
    auto *empty = m_grid->findChild<QLabel *>(QStringLiteral("emptyRow"));
    QVERIFY(empty->isVisible());
    QCOMPARE(empty->text(), QStringLiteral("Nenhum item encontrado"));
    // The empty-row label spans the whole width of the viewport.
    QCOMPARE(empty->width(), m_grid->table()->viewport()->width());
    QCOMPARE(m_grid->findChild<QLabel *>(QStringLiteral("pageLabel"))->text(),
             QStringLiteral("Página 1 de 0"));
    QCOMPARE(m_grid->findChild<QLabel *>(QStringLiteral("totalRecords"))->text(),
             QStringLiteral("0 itens no total"));
    for (const char *name : {"firstPage", "previousPage", "nextPage", "lastPage"}) {
        auto *button = m_grid->findChild<QToolButton *>(QLatin1String(name));
        // All four buttons show but are disabled, so clicking them reaches no callback.
        QVERIFY2(button->isVisible() && !button->isEnabled(), name);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QVERIFY(pages.isEmpty());

    m_grid->setEmptyMessage(QStringLiteral("Nenhum cliente encontrado"));
    QCOMPARE(empty->text(), QStringLiteral("Nenhum cliente encontrado"));
    // Data with rows hides the empty-row label again.
    m_grid->setData(customers(2));
    QVERIFY(!empty->isVisible());
}

void TestDataGrid::pageButtonsAtTheEnds_data()
{
    QTest::addColumn<int>("pageNum");
    QTest::addColumn<int>("totalPages");
    QTest::addColumn<QList<int>>("clicked"); // what first, previous, next, last ask for; 0 when disabled
    // On page 1 of 5, first and previous are disabled; next asks for 2 and last asks for 5.
    QTest::newRow("first page") << 1 << 5 << QList<int>{0, 0, 2, 5};
    QTest::newRow("middle page") << 3 << 5 << QList<int>{1, 2, 4, 5};
    QTest::newRow("last page") << 5 << 5 << QList<int>{1, 4, 0, 0};
    QTest::newRow("only page") << 1 << 1 << QList<int>{0, 0, 0, 0};
}

void TestDataGrid::pageButtonsAtTheEnds()
{
    QFETCH(int, pageNum);
    QFETCH(int, totalPages);
    QFETCH(QList<int>, clicked);
    QList<int> asked;
    m_grid->setOnPageChange([&asked](int page) { asked.append(page); });
    // The total is totalPages × 10, so it matches the page size of 10.
    m_grid->setPagination(Pagination{totalPages * 10, pageNum, 10, totalPages});
    m_grid->setData(customers(10));
    const char *names[] = {"firstPage", "previousPage", "nextPage", "lastPage"};
    for (int i = 0; i < 4; ++i) {
        asked.clear();
        auto *button = m_grid->findChild<QToolButton *>(QLatin1String(names[i]));
        QCOMPARE(button->isEnabled(), clicked.at(i) != 0);
        QTest::mouseClick(button, Qt::LeftButton);
        // An enabled button asks for its page exactly once; a disabled one asks for nothing.
        QCOMPARE(asked, clicked.at(i) ? QList<int>{clicked.at(i)} : QList<int>{});
    }
    QCOMPARE(m_grid->findChild<QLabel *>(QStringLiteral("pageLabel"))->text(),
             QStringLiteral("Página %1 de %2").arg(pageNum).arg(totalPages));
}

void TestDataGrid::footerEchoesTheSearch()
{
    m_grid->setPagination(Pagination{42, 1, 10, 5});
    auto *total = m_grid->findChild<QLabel *>(QStringLiteral("totalRecords"));
    QCOMPARE(total->text(), QStringLiteral("42 itens no total"));
    m_grid->setFilters({{QStringLiteral("search"), QStringLiteral("maria")}});
    // A search filter is echoed in the footer after the total.
    QCOMPARE(total->text(), QStringLiteral("42 itens no total - Busca: \"maria\""));
    // Without callbacks the page buttons and the page size are left out.
    QVERIFY(!m_grid->findChild<QToolButton *>(QStringLiteral("nextPage"))->isVisible());
    // The page-size control stays hidden until setOnItemsPerPageChange gives it a callback.
    QVERIFY(!m_grid->findChild<QWidget *>(QStringLiteral("itemsPerPage"))->isVisible());
    int chosen = 0;
    m_grid->setOnItemsPerPageChange([&chosen](int size) { chosen = size; });
    QVERIFY(m_grid->findChild<QWidget *>(QStringLiteral("itemsPerPage"))->isVisible());
    // chosen is never changed here; the test only checks that the control appears.
    Q_UNUSED(chosen)
}

void TestDataGrid::statusLineShowsLoadingThenError()
{
    auto *status = m_grid->findChild<QLabel *>(QStringLiteral("gridStatusText"));
    // Taken before any change, so the error can be shown not to change the status line's height.
    const int height = m_grid->findChild<QWidget *>(QStringLiteral("gridStatus"))->height();
    m_grid->setLoading(true);
    QCOMPARE(status->text(), QStringLiteral("Carregando..."));
    m_grid->setLoadingMessage(QStringLiteral("Carregando clientes..."));
    QCOMPARE(status->text(), QStringLiteral("Carregando clientes..."));
    m_grid->setLoading(false);
    m_grid->setError(QStringLiteral("Falha ao carregar clientes"));
    QCOMPARE(status->text(), QStringLiteral("Erro: Falha ao carregar clientes"));
    // The "error" property lets the style mark the line as an error.
    QVERIFY(status->property("error").toBool());
    QCOMPARE(m_grid->findChild<QWidget *>(QStringLiteral("gridStatus"))->height(), height);
    m_grid->setError(QString());
    QVERIFY(status->text().isEmpty());
}

void TestDataGrid::anUnreadListNeverSaysItIsEmpty()
{
    m_grid->setOnPageChange([](int) {});
    m_grid->setPagination(Pagination{0, 1, 10, 0});
    m_grid->setData({});
    auto *empty = m_grid->findChild<QLabel *>(QStringLiteral("emptyRow"));
    auto *footer = m_grid->findChild<QLabel *>(QStringLiteral("totalRecords"));
    // The first read, however long its time-outs and retries take.
    m_grid->setLoadingMessage(QStringLiteral("Carregando pedidos..."));
    m_grid->setLoading(true);
    // With no rows read yet, the empty-row label shows the loading message and the footer's total
    // stays hidden.
    QVERIFY(empty->isVisible());
    QCOMPARE(empty->text(), QStringLiteral("Carregando pedidos..."));
    QVERIFY(!footer->isVisible());
    // It failed: nothing was read, which is not the same as nothing existing.
    m_grid->setLoading(false);
    m_grid->setError(QStringLiteral("Timeout"));
    // A failed first read says the list could not be loaded rather than that it is empty.
    QCOMPARE(empty->text(), QStringLiteral("Não foi possível carregar a lista."));
    QVERIFY(!footer->isVisible());
    // An answer with no rows.
    m_grid->setError(QString());
    // Once the error is cleared, the grid shows the empty message and the footer with a total of
    // 0.
    QCOMPARE(empty->text(), QStringLiteral("Nenhum item encontrado"));
    QVERIFY(footer->isVisible());
    QCOMPARE(footer->text(), QStringLiteral("0 itens no total"));
}

void TestDataGrid::previousPageStaysWhileLoading()
{
    m_grid->setData(customers(5));
    m_grid->setLoading(true);
    // Loading again keeps the rows already shown and does not show the empty row.
    QCOMPARE(m_grid->model()->rowCount(), 5);
    QVERIFY(!m_grid->findChild<QLabel *>(QStringLiteral("emptyRow"))->isVisible());
}

void TestDataGrid::focusedRowIsScrolledIntoView()
{
    m_grid->resize(900, 400);
    m_grid->setData(customers(100));
    QCoreApplication::processEvents(); // the new size and rows laid out, as before any key press
    QTableView *table = m_grid->table();
    QCOMPARE(table->verticalScrollBar()->value(), 0);
    // Row 60 is beyond the first screen, so focusing it must scroll it into the viewport.
    m_grid->setFocusedIndex(60);
    QVERIFY(table->viewport()->rect().contains(table->visualRect(m_grid->model()->index(60, 0))));
    m_grid->setFocusedIndex(2);
    QVERIFY(table->viewport()->rect().contains(table->visualRect(m_grid->model()->index(2, 0))));
    // An index past the last row leaves the scroll position where it was.
    m_grid->setFocusedIndex(500); // no such row: nothing moves
    QVERIFY(table->viewport()->rect().contains(table->visualRect(m_grid->model()->index(2, 0))));
}

void TestDataGrid::rowActionsShowOnHoverAndSkipDisabled()
{
    QStringList clicks;
    m_grid->setActions({
        {.id = QStringLiteral("edit"),
         .icon = QStringLiteral("pencil"),
         .tooltip = QStringLiteral("Editar"),
         .onClick =
             [&clicks](const QJsonObject &r) {
                 clicks << QStringLiteral("edit ") + r[QStringLiteral("id")].toString();
             }},
        {.id = QStringLiteral("topUp"),
         .icon = QStringLiteral("wallet"),
         .tooltip = QStringLiteral("Adicionar crédito"),
         .onClick =
             [&clicks](const QJsonObject &r) {
                 clicks << QStringLiteral("topUp ") + r[QStringLiteral("id")].toString();
             },
         .disabled =
             [](const QJsonObject &r) {
                 // Top-up is disabled for every record whose flag is not "Y".
                 return r[QStringLiteral("flgAtivo")].toString() != QLatin1String("Y");
             }},
    });
    m_grid->setData(customers(4)); // rows keep their order: no sort yet
    // The actions column is added after the three data columns, at index 3.
    QCOMPARE(m_grid->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Ações"));
    QWidget *viewport = m_grid->table()->viewport();
    // actionRect takes a row and an action index; it stays empty until the row is hovered or
    // focused.
    QVERIFY(m_grid->actionRect(1, 0).isEmpty()); // neither hovered nor focused

    const QRect rowOne = m_grid->table()->visualRect(m_grid->model()->index(1, 0));
    QTest::mouseMove(viewport, rowOne.center());
    // Hover is tracked through mouse-move events, hence the retrying check.
    QTRY_COMPARE(m_grid->hoveredRow(), 1);
    QVERIFY(!m_grid->actionRect(1, 0).isEmpty());
    QTest::mouseClick(viewport, Qt::LeftButton, {}, m_grid->actionRect(1, 0).center());
    // Row 1 (id "2", flag N) has top-up disabled, so this click records nothing.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, m_grid->actionRect(1, 1).center()); // inactive: disabled
    // A focused row shows its actions without hovering, so row 2 (id "3", active) can top up.
    m_grid->setFocusedIndex(2);
    QVERIFY(!m_grid->actionRect(2, 1).isEmpty());
    QTest::mouseClick(viewport, Qt::LeftButton, {}, m_grid->actionRect(2, 1).center());
    QCOMPARE(clicks, (QStringList{QStringLiteral("edit 2"), QStringLiteral("topUp 3")}));

    // The same actions by keyboard: the row's menu names them, the disabled one off.
    m_grid->openRowMenu(1);
    // The keyboard menu is found by its object name and must be open.
    auto *menu = m_grid->findChild<QMenu *>(QStringLiteral("rowActions"));
    QVERIFY(menu && menu->isVisible());
    QStringList items;
    for (const QAction *action : menu->actions())
        items << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
    QCOMPARE(items, (QStringList{QStringLiteral("Editar"), QStringLiteral("Adicionar crédito (off)")}));
    // Return triggers the first enabled item, "Editar" for row 1 (id "2").
    QTest::keyClick(menu, Qt::Key_Return);
    QCOMPARE(clicks.last(), QStringLiteral("edit 2"));
    // What a screen reader reads of the action cell.
    QCOMPARE(m_grid->model()->index(1, 3).data(Qt::AccessibleTextRole).toString(),
             QStringLiteral("Editar, Adicionar crédito"));
}

void TestDataGrid::refreshButtonOnlyWithCallbackAndIdle()
{
    auto *refresh = m_grid->findChild<QToolButton *>(QStringLiteral("refreshButton"));
    // The refresh button stays hidden until a refresh callback is set.
    QVERIFY(!refresh->isVisible());
    int refreshes = 0;
    m_grid->setOnRefresh([&refreshes] { ++refreshes; });
    QVERIFY(refresh->isVisible());
    QCOMPARE(refresh->toolTip(), QStringLiteral("Atualizar lista"));
    QTest::mouseClick(refresh, Qt::LeftButton);
    QCOMPARE(refreshes, 1);
    // Refreshing and loading each disable the button, and it comes back only when both are off.
    m_grid->setRefreshing(true);
    QVERIFY(!refresh->isEnabled());
    m_grid->setRefreshing(false);
    m_grid->setLoading(true);
    QVERIFY(!refresh->isEnabled());
    m_grid->setLoading(false);
    QVERIFY(refresh->isEnabled());
}

QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
