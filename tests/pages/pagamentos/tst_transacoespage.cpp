/*
 * Drives the "Pagamentos" page in the signed-in application frame against a reference server
 * started once for the class. In one pass it narrows the grid to approved transactions with the
 * keyboard, opens and dismisses one transaction's details, then exports the visible rows and
 * counts them back with openpyxl. Each step relies on the state the previous one left behind, so
 * the export counts only the filtered rows.
 */
#include "FrameFixture.h"
#include "ReferenceServer.h"
#include "app/PageHost.h"
#include "components/CustomSelect.h"
#include "components/DataGrid.h"
#include "components/DataGridModel.h"
#include "components/TableFilterPills.h"
#include "pages/pagamentos/TransacaoDetalhesDialog.h"
#include "pages/pagamentos/TransacoesPagamentoPage.h"

#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QWindow>

// The page "Pagamentos" on the real frame against the reference server.
class TestTransacoesPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void filterOpenAndExport();

private:
    // Started once in initTestCase and shared by every test function of the class.
    std::unique_ptr<ReferenceServer> m_server;
};

void TestTransacoesPage::initTestCase()
{
    m_server = std::make_unique<ReferenceServer>();
    // On startup failure the server's captured output becomes the failure message.
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->output()));
}

void TestTransacoesPage::filterOpenAndExport()
{
    FrameFixture fixture(m_server->baseUrl());
    QVERIFY(
        fixture.signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword));
    fixture.shell()->pageHost().show(QStringLiteral("Pagamentos"));
    // The page is built only after show, so the test waits for it to appear by object name.
    QTRY_VERIFY(fixture.find<TransacoesPagamentoPage>(QStringLiteral("transacoesPage")));
    auto *page = fixture.find<TransacoesPagamentoPage>(QStringLiteral("transacoesPage"));
    DataGrid *grid = page->grid();
    // Waits for the first load of the list before the filter is changed.
    QTRY_VERIFY_WITH_TIMEOUT(grid->model()->rowCount() > 0, 10000);

    // Only approved transactions once "Aprovado" is chosen.
    auto *status = page->findChild<TableFilterPills *>(QStringLiteral("statusFilter"));
    // The keys go to the select itself, so it takes focus first; two Down presses from its initial
    // choice land on "APROVADO" in its option order.
    status->select()->setFocus();
    QTest::keyClick(status->select(), Qt::Key_Down);
    QTest::keyClick(status->select(), Qt::Key_Down);
    QCOMPARE(status->value(), QStringLiteral("APROVADO"));
    // Also requires at least one row, so an empty grid between reloads does not count as filtered.
    const auto onlyApproved = [grid] {
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            if (grid->recordAt(row).value(QStringLiteral("status")).toString() != QLatin1String("APROVADO"))
                return false;
        }
        return grid->model()->rowCount() > 0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(onlyApproved(), 10000);

    // The details of the first row.
    page->openDetails(grid->recordAt(0));
    auto *details = page->findChild<TransacaoDetalhesDialog *>();
    QVERIFY(details);
    // The server's own text for the status.
    QCOMPARE(details->findChild<QLabel *>(QStringLiteral("detalhe3"))->text(), QStringLiteral("Aprovado"));
    // A press on the dimmed window around the details closes them.
    QTest::mouseClick(fixture.window().windowHandle(), Qt::LeftButton, {}, QPoint(8, 8));
    // The dialog has to leave the page's children; hidden but still a child would fail this.
    QTRY_VERIFY(!page->findChild<TransacaoDetalhesDialog *>());

    // The rows on screen go to the workbook, in their order.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("export.xlsx"));
    // Gives the temporary path only when the suggested name has the export prefix; any other name
    // gets an empty string, the file never appears, and the count below fails.
    page->setFileChooser([&path](const QString &suggested) {
        return suggested.startsWith(QLatin1String("transacoes_pagamento_")) ? path : QString();
    });
    // The reader starts right after the click, so the workbook has to be written by the time the
    // click returns.
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("exportarExcel")), Qt::LeftButton);
    QProcess reader;
    // Skips the header row and prints column F, the status, one line per exported transaction.
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, openpyxl\n"
                                 "ws = openpyxl.load_workbook(sys.argv[1])['Dados']\n"
                                 "for row in ws.iter_rows(min_row=2, values_only=True):\n"
                                 "    print(row[5])\n"),
                  path});
    QVERIFY(reader.waitForFinished(20000));
    const QStringList statuses =
        QString::fromUtf8(reader.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // As many exported rows as the grid shows; after the filter above, that is only the approved
    // ones.
    QCOMPARE(statuses.size(), grid->model()->rowCount());
}

QTEST_MAIN(TestTransacoesPage)
#include "tst_transacoespage.moc"
