// Run: QT_QPA_PLATFORM=offscreen ./bench_tabelaprodutos [-median 9]
// A price table of 2,000 products adjusted by a percentage must be shown
// again, figures included, within 50 ms.
#include "pages/tabelasPreco/PriceAdjustment.h"
#include "pages/tabelasPreco/ProdutoAcoesDelegate.h"
#include "pages/tabelasPreco/TabelaProdutosModel.h"
#include "platform/MemoryKeyValueStore.h"
#include "ui/Theme.h"
#include "ui/ThemeStore.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTest>

namespace {

// Builds count rows with ids from 1 and prices in cents of 500 + (i * 37) % 20000, so they run
// from 5.00 to 204.99; for i = 3 that is 500 + 111 = 611 cents. The last two fields are
// std::nullopt and true on every row.
QList<TabelacaoProduto> rows(int count)
{
    QList<TabelacaoProduto> result;
    result.reserve(count);
    for (int i = 0; i < count; ++i)
        result.append({i + 1, QStringLiteral("Produto %1").arg(i + 1), Money::fromCents(500 + (i * 37) % 20000),
                       std::nullopt, true});
    return result;
}

} // namespace

class BenchTabelaProdutos : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void adjustAndShowTwoThousandProducts();
};

void BenchTabelaProdutos::adjustAndShowTwoThousandProducts()
{
    MemoryKeyValueStore storage;
    ThemeStore store(storage, [] { return false; });
    Theme theme(store, *qApp);
    TabelaProdutosModel model;
    model.setRows(rows(2000));
    // The view reads through a filtering proxy on the description role. No filter text is ever
    // set, so all 2,000 rows pass, and each repaint still goes through the proxy's index mapping.
    QSortFilterProxyModel filtered;
    filtered.setSourceModel(&model);
    filtered.setFilterRole(TabelaProdutosModel::DescricaoRole);
    filtered.setFilterCaseSensitivity(Qt::CaseInsensitive);
    QTableView view;
    view.setModel(&filtered);
    ProdutoAcoesDelegate actions(theme);
    // Only the actions column gets the custom delegate; every other column is painted by the
    // view's default delegate.
    view.setItemDelegateForColumn(TabelaProdutosModel::AcoesColumn, &actions);
    view.verticalHeader()->setDefaultSectionSize(48);
    view.horizontalHeader()->setSectionResizeMode(TabelaProdutosModel::ProdutoColumn, QHeaderView::Stretch);
    view.resize(860, 420);
    // The label is never shown. Setting its text still formats the count, the priced count and the
    // average on every run, and those figures are part of the measured work.
    QLabel figures;
    view.show();
    // Waiting for exposure means grab() in the loop paints a window that is already laid out, so
    // the first show is not timed as a frame.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    int step = 0;
    // QBENCHMARK may run its body many times. step keeps counting across all of them, so even runs
    // add 1000 and odd runs subtract 1000.
    QBENCHMARK {
        // Up and down in turn, so that prices stay in range run after run.
        model.applyPercentage(step++ % 2 ? -1000 : 1000);
        figures.setText(QStringLiteral("%1 %2 %3")
                            .arg(model.rowCount())
                            .arg(model.withPriceCount())
                            .arg(TabelaProdutosModel::moneyText(model.average())));
        const QPixmap frame = view.grab();
        QVERIFY(!frame.isNull());
    }
}

QTEST_MAIN(BenchTabelaProdutos)
#include "bench_tabelaprodutos.moc"
