/*
 * Opens each list screen at the window's first size, signed in to the reference server as admin,
 * and measures its grid against what the item delegate and header ask for. Each row of data
 * focuses the first record so its actions are drawn. It then checks the total column width and
 * both scroll bars, then the figure cells and the headers, and finally clicks every sortable
 * header and checks the headers again. cutFigures and cutHeaders return readable complaints, and
 * an empty list means everything fits, so each QVERIFY2 prints exactly what was cut.
 */
#include "FrameFixture.h"
#include "ReferenceServer.h"
#include "app/PageHost.h"
#include "components/DataGrid.h"
#include "components/DataGridModel.h"

#include <QAbstractItemDelegate>
#include <QHeaderView>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableView>

// Every list screen with the demo company, in the window's first size:
// amounts, dates, codes and statuses show whole, so do the headers (also
// with a sort arrow), every column is in sight and a page of rows fits.
// Names may give way with "…"; figures never do.
class TestListFigures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void figuresShowWhole_data();
    void figuresShowWhole();

private:
    // What cannot be read in full, as "column header: cell text".
    static QStringList cutFigures(DataGrid *grid);
    static QStringList cutHeaders(DataGrid *grid);

    std::unique_ptr<ReferenceServer> m_server;
    std::unique_ptr<FrameFixture> m_fixture;
};

// Runs once, so every row of data shares one server and one signed-in window, including whatever
// sort the previous row's header clicks left behind.
void TestListFigures::initTestCase()
{
    m_server = std::make_unique<ReferenceServer>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->output()));
    m_fixture = std::make_unique<FrameFixture>(m_server->baseUrl());
    m_fixture->window().resize(MainWindow::kInitialSize);
    QVERIFY(
        m_fixture->signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword));
    // Checked after sign-in, so a change to kInitialSize, or a sign-in that resizes the window,
    // fails here rather than showing up as cut columns.
    QCOMPARE(m_fixture->window().size(), QSize(1280, 800));
}

// Each row gives the menu entry passed to PageHost::show and the object name searched for;
// "Pagamentos" opens the object named transacoesPage.
void TestListFigures::figuresShowWhole_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("object");
    QTest::newRow("Usuários") << QStringLiteral("Usuários") << QStringLiteral("usuariosPage");
    QTest::newRow("Clientes") << QStringLiteral("Clientes") << QStringLiteral("clientesPage");
    QTest::newRow("Pedidos") << QStringLiteral("Pedidos") << QStringLiteral("pedidosPage");
    QTest::newRow("Produtos") << QStringLiteral("Produtos") << QStringLiteral("produtosPage");
    QTest::newRow("Tabelas de Preço") << QStringLiteral("Tabelas de Preço") << QStringLiteral("tabelasPrecoPage");
    QTest::newRow("Pagamentos") << QStringLiteral("Pagamentos") << QStringLiteral("transacoesPage");
}

void TestListFigures::figuresShowWhole()
{
    QFETCH(QString, page);
    QFETCH(QString, object);
    m_fixture->shell()->pageHost().show(page);
    QTRY_VERIFY(m_fixture->find<QWidget>(object));
    auto *grid = m_fixture->find<QWidget>(object)->findChild<DataGrid *>();
    QVERIFY(grid);
    // Rows come from the server, so the wait is up to 10 s; with no rows the cell check would pass
    // with nothing measured.
    QTRY_VERIFY_WITH_TIMEOUT(grid->model()->rowCount() > 0, 10000);
    // The first row focused shows its actions, delete among them.
    grid->setFocusedIndex(0);
    // Lets the focus change lay out the row's actions before anything is measured.
    QCoreApplication::processEvents();

    QTableView *table = grid->table();
    QHeaderView *header = table->horizontalHeader();
    // length() is the sum of the section sizes, e.g. 1210 px of columns in a 1200 px viewport
    // fails with that message.
    QVERIFY2(header->length() <= table->viewport()->width(),
             qPrintable(QStringLiteral("%1 px of columns in %2 px").arg(header->length()).arg(table->viewport()->width())));
    QVERIFY(!table->horizontalScrollBar()->isVisible());
    // A hidden vertical bar means every loaded row fits, which is the "page of rows" this test
    // requires.
    QVERIFY2(!table->verticalScrollBar()->isVisible(),
             qPrintable(QStringLiteral("%1 rows do not fit").arg(grid->model()->rowCount())));
    const QStringList figures = cutFigures(grid);
    QVERIFY2(figures.isEmpty(), qPrintable(figures.join(QStringLiteral("; "))));
    const QStringList headers = cutHeaders(grid);
    QVERIFY2(headers.isEmpty(), qPrintable(headers.join(QStringLiteral("; "))));

    // Sorted by each column in turn, the arrow still fits in its header.
    const QList<DataGridColumn> &columns = grid->model()->columns();
    for (int column = 0; column < columns.size(); ++column) {
        if (!columns.at(column).sortable)
            continue;
        // Clicks 4 px inside the section's left edge at half the header's height; non-sortable
        // columns are skipped, so their headers are only checked unsorted.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 4, header->height() / 2));
        const QStringList sorted = cutHeaders(grid);
        QVERIFY2(sorted.isEmpty(), qPrintable(sorted.join(QStringLiteral("; "))));
        // The column total is checked again after each click, not only the section hints.
        QVERIFY(header->length() <= table->viewport()->width());
    }
}

// Only pills (cells with a valid TagRole) and texts matching the pattern are measured: text
// starting with "R$", a dd/dd/dddd slash date anywhere in the text, or only digits with an
// optional trailing "x" such as "12" or "3x". A name such as "Ana Souza" matches none of these, so
// it may elide.
QStringList TestListFigures::cutFigures(DataGrid *grid)
{
    static const QRegularExpression figure(
        QStringLiteral(R"(^R\$|\d{2}/\d{2}/\d{4}|^\d+x?$)"));
    QTableView *table = grid->table();
    // The option carries only the table's font and metrics, with no rect, so sizeHint gives the
    // content's natural width.
    QStyleOptionViewItem option;
    option.font = table->font();
    option.fontMetrics = table->fontMetrics();
    QStringList cut;
    const DataGridModel *model = grid->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            const bool pill = index.data(DataGridModel::TagRole).isValid();
            const QString text = index.data(Qt::DisplayRole).toString();
            if (!pill && !figure.match(text).hasMatch())
                continue;
            const int needed = table->itemDelegate()->sizeHint(option, index).width();
            // A cell counts as cut when its hint exceeds the column, reported as e.g. "Valor: R$
            // 1.234,50 (96 of 88 px)", with "pill" standing in for a tag cell's text.
            if (needed > table->columnWidth(column))
                cut << QStringLiteral("%1: %2 (%3 of %4 px)")
                           .arg(model->headerData(column, Qt::Horizontal).toString(),
                                pill ? QStringLiteral("pill") : text)
                           .arg(needed)
                           .arg(table->columnWidth(column));
        }
    }
    return cut;
}

// Compares each section's own size hint with its actual size; figuresShowWhole calls it again
// after every sort click, so the sorted section is measured while it shows its arrow.
QStringList TestListFigures::cutHeaders(DataGrid *grid)
{
    QHeaderView *header = grid->table()->horizontalHeader();
    QStringList cut;
    for (int column = 0; column < header->count(); ++column) {
        if (header->sectionSizeHint(column) > header->sectionSize(column))
            cut << QStringLiteral("%1 (%2 of %3 px)")
                       .arg(grid->model()->headerData(column, Qt::Horizontal).toString())
                       .arg(header->sectionSizeHint(column))
                       .arg(header->sectionSize(column));
    }
    return cut;
}

QTEST_MAIN(TestListFigures)
#include "tst_listfigures.moc"
