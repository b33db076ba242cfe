/*
 * Opens the dashboard in the full frame against a scripted peer that answers the login, a summary
 * carrying five recent orders, and an empty list for every other path, then measures the
 * recent-orders QTableView. It checks the header's alignment and that no section is highlighted,
 * and that rows share one height tall enough for two text lines plus padding. In both light and
 * dark themes, the value, status and date columns must lie inside the viewport and show their
 * first text line and their detail text unelided.
 */
#include "FrameFixture.h"
#include "ScriptedHttpPeer.h"
#include "app/PageHost.h"
#include "pages/inicio/DashboardPage.h"
#include "pages/inicio/RecentOrdersModel.h"

#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTableView>

using Peer = ScriptedHttpPeer;

// The dashboard's "Pedidos Recentes" drawn as the lists' grid is: its header
// left-aligned and not pressed, every row tall enough for its second line
// with the grid's padding.
class TestDashboardPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recentOrdersLookLikeTheGrid();
};

void TestDashboardPage::recentOrdersLookLikeTheGrid()
{
    // Amounts, situations and dates of every width the demo shop shows.
    const QList<double> values{25.5, 139.5, 1234.56, 64.7, 9.9};
    // Payment and status lists run in step with values, indexed by rol - 1.
    const QStringList payments{"P", "C", "I", "P", "C"};
    const QStringList statuses{"E", "S", "C", "E", "S"};
    QJsonArray orders;
    // rol 1 to 5 picks each order's value and situations; issue dates run from the 11th to the
    // 15th.
    for (int rol = 1; rol <= 5; ++rol)
        orders.append(QJsonObject{{"rol", rol},
                                  {"nomeCliente", QStringLiteral("Clínica Sorriso Paulista Ltda %1").arg(rol)},
                                  {"dtaPrazo", "2026-12-20T15:00:00Z"},
                                  {"valorTotal", values[rol - 1]},
                                  {"flgSituacaoPagamento", payments[rol - 1]},
                                  {"flgSituacaoPedido", statuses[rol - 1]},
                                  {"dtaEmissao", QStringLiteral("2026-12-%1T12:00:00Z").arg(10 + rol)}});
    // The summary body is built once and captured by reference by the peer, which serves it for
    // any path starting with the summary route, whatever the query.
    const QByteArray resumo = QJsonDocument(QJsonObject{
        {"success", true},
        {"data", QJsonObject{{"refMes", "2026-12"},
                             {"kpis", QJsonObject{{"pedidosEmAndamento", 5}}},
                             {"pedidosRecentes", orders}}}}).toJson(QJsonDocument::Compact);
    Peer peer([&resumo](const Peer::Request &request) {
        // The login answer gives a user with the Dashboard page at flag E.
        if (request.path == "/api/Auth/v1/login")
            return Peer::json(200, R"({"idUsuario":1,"nome":"Ana","username":"ana","lstModulos":[
                {"codModulo":1,"desModulo":"Access Control","lstPaginas":[
                    {"codPagina":1,"desPagina":"Dashboard","flgAcesso":"E"}]}]})");
        if (request.path.startsWith("/api/Dashboard/v1/resumo"))
            return Peer::json(200, resumo);
        return Peer::json(200, R"({"success":true,"data":[]})");
    });
    FrameFixture fixture(peer.baseUrl());
    // A fixed 1280x800 window, so column widths are measured at a known size.
    fixture.window().resize(1280, 800);
    QVERIFY(fixture.signIn(QStringLiteral("DEMO"), QStringLiteral("ana"), QStringLiteral("senha")));
    fixture.shell()->pageHost().show(QStringLiteral("Dashboard"));
    QTRY_VERIFY(fixture.find<DashboardPage>(QStringLiteral("dashboardPage")));
    QTableView *table = fixture.find<DashboardPage>(QStringLiteral("dashboardPage"))->recentOrders();
    // Waits until the model holds all five orders from the summary.
    QTRY_COMPARE_WITH_TIMEOUT(table->model()->rowCount(), 5, 10000);
    QTRY_VERIFY(table->isVisible());

    QHeaderView *header = table->horizontalHeader();
    QVERIFY(header->defaultAlignment() & Qt::AlignLeft);
    QVERIFY(!header->highlightSections());
    // Two lines and the grid's padding above and below, alike in every row.
    const int twoLines = 2 * table->fontMetrics().lineSpacing() - 4;
    for (int row = 0; row < 5; ++row)
        QVERIFY2(table->rowHeight(row) >= twoLines + 16, qPrintable(QString::number(table->rowHeight(row))));
    QCOMPARE(table->rowHeight(4), table->rowHeight(0));
    // In the window's real size, light and dark, the value, status and date
    // columns lie inside the table and show their texts whole, as drawn.
    QCOMPARE(fixture.window().size(), QSize(1280, 800));
    for (const bool dark : {false, true}) {
        // The theme change takes effect after events are processed, before anything is measured.
        fixture.services().themeStore.setDark(dark);
        QCoreApplication::processEvents();
        // Detail text is measured in a 12 px copy of the table font.
        QFont small = table->font();
        small.setPixelSize(12);
        for (const int column : {2, 3, 4}) {
            QVERIFY(header->sectionViewportPosition(column) >= 0);
            QVERIFY(header->sectionViewportPosition(column) + header->sectionSize(column) <=
                    table->viewport()->width());
            // 16 px of horizontal padding is taken off the column width.
            const int inner = table->columnWidth(column) - 16;
            for (int row = 0; row < 5; ++row) {
                const QModelIndex index = table->model()->index(row, column);
                // Only the first line of the display text is checked here; the detail role is
                // checked below.
                const QString text = index.data().toString().section(u'\n', 0, 0);
                // elidedText returns the text unchanged only when it fits the inner width.
                QCOMPARE(QFontMetrics(table->font()).elidedText(text, Qt::ElideRight, inner), text);
                const QString detail = index.data(RecentOrdersModel::DetailRole).toString();
                QCOMPARE(QFontMetrics(small).elidedText(detail, Qt::ElideRight, inner), detail);
            }
        }
    }
}

// QTEST_MAIN because the frame and table are widgets.
QTEST_MAIN(TestDashboardPage)
#include "tst_dashboardpage.moc"
