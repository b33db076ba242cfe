/*
 * Unit tests for ListState, the paging, filter and sort state of a list screen, and for the
 * withRowIds helper. A fresh ListState starts on page 1 with ten rows per page. Changing the page
 * size, the filters or the sort sends it back to page 1 with exactly one changed signal, while a
 * page change alone keeps filters and order. resetFilters keeps the chosen page size, and toQuery
 * splits the "search" filter out from the other filters. withRowIds copies each record and adds an
 * "id" text taken from a key field or from a callback.
 */
#include "components/ListState.h"
#include "components/WithRowIds.h"

#include <QSignalSpy>
#include <QTest>

class TestListState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsOnPageOneWithTenPerPage();
    void changesThatGoBackToPageOne_data();
    void changesThatGoBackToPageOne();
    void pageChangeKeepsFiltersAndOrder();
    void resetClearsFiltersAndOrder();
    void queryCarriesSearchOrderAndFilters();
    void rowIdsAreTextsOfTheKey();
};

void TestListState::startsOnPageOneWithTenPerPage()
{
    ListState state;
    QCOMPARE(state.pageNum(), 1);
    QCOMPARE(state.itemsPerPage(), 10);
    QVERIFY(state.filters().isEmpty());
    QVERIFY(state.orderBy().isEmpty());
}

// The int column picks which mutation the switch in the test body applies. Every row starts from
// page 4 so that a return to page 1 can be seen.
void TestListState::changesThatGoBackToPageOne_data()
{
    QTest::addColumn<int>("change");
    QTest::newRow("setItemsPerPage") << 0;
    QTest::newRow("setFilters") << 1;
    QTest::newRow("setFilter") << 2;
    QTest::newRow("handleSort") << 3;
}

void TestListState::changesThatGoBackToPageOne()
{
    QFETCH(int, change);
    ListState state;
    // Moving to page 4 emits its own signal, which is why the spy is created only afterwards and
    // counts just the change under test.
    state.setPageNum(4);
    QCOMPARE(state.pageNum(), 4);
    QSignalSpy changed(&state, &ListState::changed);
    switch (change) {
    case 0: state.setItemsPerPage(50); QCOMPARE(state.itemsPerPage(), 50); break;
    case 1: state.setFilters({{QStringLiteral("search"), QStringLiteral("ana")}}); break;
    case 2: state.setFilter(QStringLiteral("flgAtivo"), QStringLiteral("Y")); break;
    case 3:
        state.handleSort(QStringLiteral("nome"), Qt::DescendingOrder);
        // handleSort builds orderBy as the column name, a space, then "desc" or "asc" for the
        // given Qt::SortOrder.
        QCOMPARE(state.orderBy(), QStringLiteral("nome desc"));
        break;
    }
    QCOMPARE(state.pageNum(), 1);
    // Exactly one signal is expected, even though both the page number and the changed setting
    // moved.
    QCOMPARE(changed.size(), 1);
}

void TestListState::pageChangeKeepsFiltersAndOrder()
{
    ListState state;
    // The "search" pair is read back through search(), while the other pairs stay reachable
    // through filters().
    state.setFilters({{QStringLiteral("search"), QStringLiteral("ana")}, {QStringLiteral("flgAtivo"), QStringLiteral("N")}});
    state.handleSort(QStringLiteral("nome"), Qt::AscendingOrder);
    state.setPageNum(3);
    QCOMPARE(state.pageNum(), 3);
    QCOMPARE(state.search(), QStringLiteral("ana"));
    QCOMPARE(state.filters().value(QStringLiteral("flgAtivo")), QStringLiteral("N"));
    QCOMPARE(state.orderBy(), QStringLiteral("nome asc"));

    QSignalSpy changed(&state, &ListState::changed);
    // This is the page the state is already on, so no signal is expected.
    state.setPageNum(3);
    state.setItemsPerPage(0); // not a page size
    QCOMPARE(changed.size(), 0);
}

void TestListState::resetClearsFiltersAndOrder()
{
    ListState state;
    state.setItemsPerPage(20);
    state.setFilter(QStringLiteral("search"), QStringLiteral("x"));
    state.setOrderBy(QStringLiteral("nome asc"));
    state.setPageNum(2);
    // resetFilters clears the filters and the order and returns to page 1, but the page size of 20
    // set earlier survives.
    state.resetFilters();
    QVERIFY(state.filters().isEmpty());
    QVERIFY(state.orderBy().isEmpty());
    QCOMPARE(state.pageNum(), 1);
    QCOMPARE(state.itemsPerPage(), 20);
}

void TestListState::queryCarriesSearchOrderAndFilters()
{
    ListState state;
    // Among the three pairs, "search" becomes defFilter, and flgTipoCliente is dropped from
    // query.filters because its value is empty. That leaves only flgAtivo, which is why the filter
    // size is 1.
    state.setFilters({{QStringLiteral("search"), QStringLiteral("maria")},
                      {QStringLiteral("flgAtivo"), QStringLiteral("Y")},
                      {QStringLiteral("flgTipoCliente"), QString()}});
    state.handleSort(QStringLiteral("nome"), Qt::DescendingOrder);
    state.setPageNum(2);
    const ListQuery query = state.toQuery();
    QCOMPARE(query.pageNum, 2);
    // No page size was set, so the default of 10 is carried into the query.
    QCOMPARE(query.itemsPerPage, 10);
    QCOMPARE(query.defFilter, QStringLiteral("maria"));
    QCOMPARE(query.newOrderBy, QStringLiteral("nome desc"));
    QCOMPARE(query.filters.size(), 1);
    QCOMPARE(query.filters.constFirst().first, QStringLiteral("flgAtivo"));
}

void TestListState::rowIdsAreTextsOfTheKey()
{
    // The three records cover a numeric key, a text key and a record without the key.
    const QList<QJsonObject> records{{{QStringLiteral("codCliente"), 12}},
                                     {{QStringLiteral("codCliente"), QStringLiteral("A-7")}},
                                     {{QStringLiteral("outro"), 1}}};
    const QList<QJsonObject> rows = withRowIds(records, QStringLiteral("codCliente"));
    // The number 12 becomes the text "12", a string key is used as it is, and a missing key gives
    // an empty id.
    QCOMPARE(rows.at(0).value(QStringLiteral("id")).toString(), QStringLiteral("12"));
    QCOMPARE(rows.at(1).value(QStringLiteral("id")).toString(), QStringLiteral("A-7"));
    QCOMPARE(rows.at(2).value(QStringLiteral("id")).toString(), QString());
    // The key field itself keeps its original JSON type next to the added id.
    QCOMPARE(rows.at(0).value(QStringLiteral("codCliente")).toInt(), 12);
    QVERIFY(!records.at(0).contains(QStringLiteral("id"))); // copies, the input is untouched

    // The callback overload takes the id from the lambda. rowIdText gives the same text as the
    // key-field overload, so 12 becomes "12", and the lambda prefixes it to give "k12".
    const QList<QJsonObject> keyed = withRowIds(records, [](const QJsonObject &record) -> QString {
        return QStringLiteral("k") + rowIdText(record.value(QStringLiteral("codCliente")));
    });
    QCOMPARE(keyed.at(0).value(QStringLiteral("id")).toString(), QStringLiteral("k12"));
}

QTEST_APPLESS_MAIN(TestListState)
#include "tst_liststate.moc"
