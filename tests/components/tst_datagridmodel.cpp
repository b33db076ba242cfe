/*
 * Tests DataGridModel, and in every test but the accent one under QAbstractItemModelTester, which
 * checks the model's consistency after each change. Cells take their value from a column's cell
 * function, else from its accessorKey field, else are empty. Header clicks cycle ascending,
 * descending, ascending and put an arrow on the sorted header. Local sorting ignores case and
 * accents, compares numbers by value, keeps tie order and is applied again to each new page; with
 * local sorting off, rows stay in the order given. The helpers build records and the four columns,
 * and read back row ids in display order.
 */
#include "components/DataGridModel.h"
#include "components/FormatCurrency.h"
#include "components/StatusTags.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QTest>

class TestDataGridModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cellsComeFromCellThenAccessor();
    void headerClicksCycleAscDescAsc();
    void localSortIsNaturalAndStable_data();
    void localSortIsNaturalAndStable();
    void textsSortAsPeopleRead();
    void serverSortKeepsTheGivenOrder();
    void actionColumnIsLast();
};

namespace {

// Builds one test record with id and nome; nome may be any JSON value, so record 4 in the sort
// test passes null to stand for a missing name.
QJsonObject rec(const QString &id, const QJsonValue &nome, const QJsonValue &saldo = {})
{
    QJsonObject record{{QStringLiteral("id"), id}, {QStringLiteral("nome"), nome}};
    if (!saldo.isUndefined())
        record.insert(QStringLiteral("saldo"), saldo);
    return record;
}

// Column order is what the tests index by: 0 nome by accessor, 1 saldo formatted as currency by
// its cell function, 2 flgAtivo with only a cell function returning a status tag, 3 nada with
// neither.
QList<DataGridColumn> columns()
{
    const DataGridColumn nome{.id = QStringLiteral("nome"),
                              .header = QStringLiteral("Nome"),
                              .accessorKey = QStringLiteral("nome"),
                              .sortable = true};
    const DataGridColumn saldo{
        .id = QStringLiteral("saldo"),
        .header = QStringLiteral("Crédito"),
        .accessorKey = QStringLiteral("saldo"),
        .cell = [](const QJsonValue &value,
                   const QJsonObject &) { return QVariant(formatCurrency(Money::fromJson(value))); },
        .sortable = true};
    const DataGridColumn status{.id = QStringLiteral("flgAtivo"),
                                .header = QStringLiteral("Status"),
                                .cell = [](const QJsonValue &value, const QJsonObject &) {
                                    return QVariant::fromValue(StatusTags::activeStatus(value));
                                }};
    const DataGridColumn blank{.id = QStringLiteral("nada"), .header = QStringLiteral("Nada")};
    return {nome, saldo, status, blank};
}

// Reads each row's id through model.record in display order, so a sort shows up as a reordered
// list.
QStringList ids(const DataGridModel &model)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        result << model.record(row).value(QStringLiteral("id")).toString();
    return result;
}

} // namespace

void TestDataGridModel::cellsComeFromCellThenAccessor()
{
    DataGridModel model;
    // Reports through QtTest any model invariant broken by the calls below.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setColumns(columns());
    // 1234.5 reais is 123450 cents, so column 1 must show the same text as formatting
    // Money::fromCents(123450).
    QJsonObject record = rec(QStringLiteral("1"), QStringLiteral("Ana"), 1234.5);
    record.insert(QStringLiteral("flgAtivo"), QStringLiteral("Y"));
    model.setRecords({record});
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.columnCount(), 4);
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("Ana"));
    QCOMPARE(model.index(0, 1).data().toString(), formatCurrency(Money::fromCents(123450)));
    // Column 2 has no accessorKey, yet its cell function yields a tag labelled Ativo under
    // TagRole, and the plain display role shows the same label.
    const auto tag = model.index(0, 2).data(DataGridModel::TagRole).value<StatusTagSpec>();
    QCOMPARE(tag.label, QStringLiteral("Ativo"));
    QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("Ativo"));
    QVERIFY(!model.index(0, 3).data().isValid()); // neither cell nor accessorKey: nothing
    // RecordRole hands back the whole record from any cell of its row.
    QCOMPARE(model.index(0, 0).data(DataGridModel::RecordRole).toJsonObject(), record);
}

void TestDataGridModel::headerClicksCycleAscDescAsc()
{
    DataGridModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setColumns(columns());
    model.setRecords(
        {rec(QStringLiteral("a"), QStringLiteral("B")), rec(QStringLiteral("b"), QStringLiteral("A"))});
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nome"));
    // Records "a" named B and "b" named A, so the ascending order reverses the input order.
    QCOMPARE(model.toggleSort(QStringLiteral("nome")), Qt::AscendingOrder);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nome ↑"));
    QCOMPARE(model.toggleSort(QStringLiteral("nome")), Qt::DescendingOrder);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nome ↓"));
    // A third click returns to ascending rather than to unsorted, giving b before a.
    QCOMPARE(model.toggleSort(QStringLiteral("nome")), Qt::AscendingOrder);
    QCOMPARE(ids(model), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
    // Another column starts ascending, and the first loses its arrow.
    QCOMPARE(model.toggleSort(QStringLiteral("saldo")), Qt::AscendingOrder);
    // Only the sorted column carries an arrow.
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nome"));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Crédito ↑"));
}

void TestDataGridModel::localSortIsNaturalAndStable_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QStringList>("expected");
    // Records: 1 "b" 10, 2 "B" 9, 3 "a" 10, 4 (no name) 100, 5 "b" 2
    QTest::newRow("text ascending, capitals ignored")
        << QStringLiteral("nome") << 1 << QStringList{"4", "3", "1", "2", "5"};
    // Descending is not the reverse of ascending: the three b/B rows tie and stay in input order
    // 1, 2, 5, then a (3), then the missing name (4), which sorts lowest.
    QTest::newRow("text descending, ties keep order")
        << QStringLiteral("nome") << 2 << QStringList{"1", "2", "5", "3", "4"};
    // By value 2 < 9 < 10 = 10 < 100 gives 5, 2, 1, 3, 4; compared as text, "10" and "100" would
    // come before "2".
    QTest::newRow("numbers by value, not as text")
        << QStringLiteral("saldo") << 1 << QStringList{"5", "2", "1", "3", "4"};
    // Records 1 and 3 both hold 10 and keep their input order.
    QTest::newRow("numbers descending, ties keep order")
        << QStringLiteral("saldo") << 2 << QStringList{"4", "1", "3", "2", "5"};
}

void TestDataGridModel::localSortIsNaturalAndStable()
{
    QFETCH(QString, field);
    QFETCH(int, clicks);
    QFETCH(QStringList, expected);
    DataGridModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setColumns(columns());
    model.setRecords(
        {rec(QStringLiteral("1"), QStringLiteral("b"), 10), rec(QStringLiteral("2"), QStringLiteral("B"), 9),
         rec(QStringLiteral("3"), QStringLiteral("a"), 10), rec(QStringLiteral("4"), QJsonValue(), 100),
         rec(QStringLiteral("5"), QStringLiteral("b"), 2)});
    for (int i = 0; i < clicks; ++i)
        model.toggleSort(field);
    QCOMPARE(ids(model), expected);
    // A new page arrives: sorted the same way at once.
    model.setRecords(
        {rec(QStringLiteral("x"), QStringLiteral("z"), 1), rec(QStringLiteral("y"), QStringLiteral("c"), 3)});
    // The first click sorts ascending and each further click flips, so an odd count means
    // ascending.
    const bool ascending = clicks % 2 == 1;
    // The new page sorts by name c before z, giving y, x; by saldo 1 before 3, giving x, y.
    const QStringList next = field == QLatin1String("nome") ? QStringList{"y", "x"} : QStringList{"x", "y"};
    const QStringList reversed{next.at(1), next.at(0)};
    QCOMPARE(ids(model), ascending ? next : reversed);
}

void TestDataGridModel::textsSortAsPeopleRead()
{
    DataGridModel model;
    model.setColumns(columns());
    QList<QJsonObject> records;
    // Each id equals its name, so ids() reads the names back; the expected order drops accents and
    // case (érica before Érico) and compares the digits by value (Érico 2 before Érico 10).
    for (const char *nome : {"Zuleica", "fábio", "Érico 10", "Eduarda", "érica", "Érico 2"})
        records.append(rec(QString::fromUtf8(nome), QString::fromUtf8(nome), 0));
    model.setRecords(records);
    model.toggleSort(QStringLiteral("nome"));
    QCOMPARE(ids(model), (QStringList{QStringLiteral("Eduarda"), QString::fromUtf8("érica"),
                                      QString::fromUtf8("Érico 2"), QString::fromUtf8("Érico 10"),
                                      QString::fromUtf8("fábio"), QStringLiteral("Zuleica")}));
}

void TestDataGridModel::serverSortKeepsTheGivenOrder()
{
    DataGridModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setColumns(columns());
    // With local sorting off, toggleSort still reports the direction and the header shows its
    // arrow, but rows keep the order they were given in.
    model.setUseLocalSort(false);
    model.setRecords(
        {rec(QStringLiteral("1"), QStringLiteral("b")), rec(QStringLiteral("2"), QStringLiteral("a"))});
    QCOMPARE(model.toggleSort(QStringLiteral("nome")), Qt::AscendingOrder);
    QCOMPARE(ids(model), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nome ↑"));
}

void TestDataGridModel::actionColumnIsLast()
{
    DataGridModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setColumns(columns());
    // The action column is added after the four given columns, at index 4, with header "Ações"; it
    // answers ActionsRole with true and has no display value.
    model.setActionColumn(true);
    model.setRecords({rec(QStringLiteral("1"), QStringLiteral("b"))});
    QCOMPARE(model.columnCount(), 5);
    QCOMPARE(model.headerData(4, Qt::Horizontal).toString(), QStringLiteral("Ações"));
    QVERIFY(model.index(0, 4).data(DataGridModel::ActionsRole).toBool());
    QVERIFY(!model.index(0, 4).data().isValid());
}

// The model needs no application object, so the test runs without one.
QTEST_APPLESS_MAIN(TestDataGridModel)
#include "tst_datagridmodel.moc"
