// Run: QT_QPA_PLATFORM=offscreen ./bench_components [-median 9]
// A page of 100 records must become a painted grid within one frame (16 ms);
// sorting 10,000 records locally must stay well under that.
#include "components/DataGrid.h"
#include "components/DataGridModel.h"
#include "components/FormatCurrency.h"
#include "components/StatusTags.h"
#include "platform/MemoryKeyValueStore.h"
#include "ui/Theme.h"
#include "ui/ThemeStore.h"

#include <QApplication>
#include <QPixmap>
#include <QTableView>
#include <QTest>

namespace {

// Names are scrambled by (i * 7919) % count, so sorting by name really reorders the records: with
// count 100, i = 1 gives "Cliente 19". Every third record, starting at i = 0, has type J, and
// every fifth is inactive. Balances are (i % 1000) * 1.25, so i = 3 gives 3.75.
QList<QJsonObject> customers(int count)
{
    QList<QJsonObject> records;
    records.reserve(count);
    for (int i = 0; i < count; ++i) {
        records.append({{QStringLiteral("id"), QString::number(i + 1)},
                        {QStringLiteral("nome"), QStringLiteral("Cliente %1").arg((i * 7919) % count)},
                        {QStringLiteral("documento"), QStringLiteral("%1").arg(10000000000LL + i)},
                        {QStringLiteral("telefone"), QStringLiteral("(11) 9%1-0000").arg(1000 + i % 9000)},
                        {QStringLiteral("flgTipoCliente"), i % 3 ? QStringLiteral("F") : QStringLiteral("J")},
                        {QStringLiteral("flgAtivo"), i % 5 ? QStringLiteral("Y") : QStringLiteral("N")},
                        {QStringLiteral("saldo"), (i % 1000) * 1.25}});
    }
    return records;
}

QList<DataGridColumn> customerColumns()
{
    // tag turns a factory that takes a string into a cell function. The function ignores the row,
    // passes the value's text to the factory and boxes the resulting spec in a QVariant.
    const auto tag = [](StatusTagSpec (*make)(const QString &)) {
        return [make](const QJsonValue &value, const QJsonObject &) {
            return QVariant::fromValue(make(value.toString()));
        };
    };
    // Only name and balance are sortable. The type and status columns have no accessorKey, only a
    // cell function.
    return {
        {.id = QStringLiteral("nome"),
         .header = QStringLiteral("Nome"),
         .accessorKey = QStringLiteral("nome"),
         .sortable = true},
        {.id = QStringLiteral("documento"),
         .header = QStringLiteral("Documento"),
         .accessorKey = QStringLiteral("documento")},
        {.id = QStringLiteral("telefone"),
         .header = QStringLiteral("Telefone"),
         .accessorKey = QStringLiteral("telefone")},
        {.id = QStringLiteral("flgTipoCliente"),
         .header = QStringLiteral("Tipo"),
         .cell = tag(&StatusTags::clientType)},
        {.id = QStringLiteral("flgAtivo"),
         .header = QStringLiteral("Status"),
         .cell =
             [](const QJsonValue &value, const QJsonObject &) {
                 // Unlike clientType, activeStatus is handed the raw JSON value rather than its
                 // string.
                 return QVariant::fromValue(StatusTags::activeStatus(value));
             }},
        {.id = QStringLiteral("saldo"),
         .header = QStringLiteral("Crédito"),
         .accessorKey = QStringLiteral("saldo"),
         .cell = [](const QJsonValue &value,
                    const QJsonObject &) { return QVariant(formatCurrency(Money::fromJson(value))); },
         .sortable = true},
    };
}

} // namespace

class BenchComponents : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pageToPaintedGrid();
    void modelAndLocalSortOf10000();
};

void BenchComponents::pageToPaintedGrid()
{
    MemoryKeyValueStore storage;
    ThemeStore store(storage, [] { return false; });
    Theme theme(store, *qApp);
    DataGrid grid(theme);
    grid.setColumns(customerColumns());
    grid.setActions({{.id = QStringLiteral("edit"),
                      .icon = QStringLiteral("pencil"),
                      .tooltip = QStringLiteral("Editar")},
                     {.id = QStringLiteral("topUp"),
                      .icon = QStringLiteral("wallet"),
                      .tooltip = QStringLiteral("Crédito")}});
    grid.setPagination(Pagination{1000, 1, 100, 10});
    grid.setOnPageChange([](int) {});
    grid.resize(1024, 800);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // Two separate lists with the same content. Each run swaps to the other one, so setData always
    // replaces the grid's data instead of receiving the list it already holds.
    const QList<QJsonObject> pages[2] = {customers(100), customers(100)};
    int page = 0;
    // page keeps counting across runs, so the focused row moves by one each run and wraps within
    // the 100 rows of a page.
    QBENCHMARK
    {
        grid.setData(pages[page++ % 2]);
        grid.setFocusedIndex(page % 100);
        const QPixmap frame = grid.grab(); // lays out and paints everything on screen
        Q_UNUSED(frame)
    }
}

void BenchComponents::modelAndLocalSortOf10000()
{
    // Only the model is measured here, with no view or painting involved: loading 10,000 records
    // and applying a sort toggle on a numeric column.
    const QList<QJsonObject> records = customers(10000);
    DataGridModel model;
    model.setColumns(customerColumns());
    model.setRecords(records);
    // One toggle on the name column before the loop, so the timed runs start from a model that has
    // already been sorted once.
    model.toggleSort(QStringLiteral("nome"));
    QBENCHMARK
    {
        model.setRecords(records);                 // sorted by name as it arrives
        model.toggleSort(QStringLiteral("saldo")); // and again by a number
    }
}

QTEST_MAIN(BenchComponents)
#include "bench_components.moc"
