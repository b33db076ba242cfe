// Run: QT_QPA_PLATFORM=offscreen ./bench_pedidos [-median 9]
// A page of 100 orders must go from the server's answer to a painted grid
// within one frame (16 ms); the details of an order with 50 pieces must be
// painted within 50 ms of the answers (median of 21 openings).
#include "api/Outbox.h"
#include "api/ApiConfig.h"
#include "api/HttpClient.h"
#include "api/HttpTransport.h"
#include "api/PagedResult.h"
#include "components/DataGrid.h"
#include "components/RequestCache.h"
#include "components/WithRowIds.h"
#include "pages/pedidos/PedidosPage.h"
#include "features/pedidoDetalhes/PedidoDetailsDialog.h"
#include "platform/MemoryKeyValueStore.h"
#include "services/ClienteService.h"
#include "services/EmpresaConfigService.h"
#include "services/PagamentoService.h"
#include "services/PedidoService.h"
#include "session/AuthService.h"
#include "session/AuthStore.h"
#include "session/SessionRenewal.h"
#include "ui/Theme.h"
#include "ui/ThemeStore.h"

#include <QApplication>
#include <algorithm>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkCookieJar>
#include <QPixmap>
#include <QTest>

namespace {

// Builds one order as the server sends it, with its pieces inline. The rol chooses the flags:
// situacao and pagamento by rol % 3, delivery "R" when odd and "E" when even, and no deadline when
// rol is a multiple of 4. For example, rol 12 gives "E", "P", delivery "E" and a null dtaPrazo.
// For each piece, codProduto is 10 + item % 7 and preco is 12.5 + item, so item 1 is product 11 at
// 13.5.
QJsonObject order(int rol, int pieces)
{
    static const char *const situacoes[] = {"E", "S", "C"};
    static const char *const pagamentos[] = {"P", "C", "I"};
    QJsonArray lines;
    for (int item = 1; item <= pieces; ++item)
        lines.append(QJsonObject{{"rol", rol},          {"item", item},           {"codProduto", 10 + item % 7},
                                 {"desProduto", "Camisa social"}, {"marca", "Hering"}, {"cor", "AZUL_MARINHO"},
                                 {"flgTipoServico", "LP"}, {"preco", 12.5 + item}});
    return {{"rol", rol},
            {"codCliente", 7},
            {"nomeCliente", QStringLiteral("Cliente %1").arg(rol)},
            {"valorTotal", 100.0 + rol},
            {"dtaEmissao", "2026-03-05T13:30:00.000Z"},
            {"dtaPrazo", rol % 4 ? QJsonValue("2026-03-09T03:00:00.000Z") : QJsonValue()},
            {"flgSituacaoPedido", situacoes[rol % 3]},
            {"flgSituacaoPagamento", pagamentos[rol % 3]},
            {"flgFormaEntrega", rol % 2 ? "R" : "E"},
            {"updatedBy", "admin"},
            {"cliente", QJsonObject{{"codCliente", 7}, {"nome", "Cliente"}}},
            {"lstProdutos", lines}};
}

// One page of 100 orders without pieces, with rols first to first + 99, in the
// success/data/pagination envelope. The envelope claims 1000 records over 10 pages of 100. It is
// serialised compactly, as the answer comes over the wire.
QByteArray pageAnswer(int first)
{
    QJsonArray rows;
    for (int i = 0; i < 100; ++i)
        rows.append(order(first + i, 0));
    return QJsonDocument(QJsonObject{{"success", true},
                                     {"data", rows},
                                     {"pagination", QJsonObject{{"totalRecords", 1000}, {"pageNum", 1},
                                                                {"itemsPerPage", 100}, {"totalPages", 10}}}})
        .toJson(QJsonDocument::Compact);
}

} // namespace

// Each private slot is run by QTEST_MAIN as one benchmark.
class BenchPedidos : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pageOfOrdersToPaintedGrid();
    void detailsOfFiftyPiecesToFirstPaint();
};

// The grid is built, given its columns, actions and pagination, and exposed once outside
// QBENCHMARK, so only the arrival of the data is measured.
void BenchPedidos::pageOfOrdersToPaintedGrid()
{
    MemoryKeyValueStore storage;
    ThemeStore store(storage, [] { return false; });
    Theme theme(store, *qApp);
    DataGrid grid(theme);
    grid.setColumns(PedidosPage::gridColumns());
    grid.setActions({{.id = QStringLiteral("view"), .icon = QStringLiteral("eye"), .tooltip = QStringLiteral("Ver")},
                     {.id = QStringLiteral("labels"), .icon = QStringLiteral("tag"), .tooltip = QStringLiteral("Etiquetas")}});
    grid.setPagination(Pagination{1000, 1, 100, 10});
    grid.setOnPageChange([](int) {});
    grid.resize(1024, 800);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // Two different pages, rols 1 to 100 and 101 to 200, alternate between iterations. Each
    // setData therefore replaces rows that differ from those on screen.
    const QByteArray answers[2] = {pageAnswer(1), pageAnswer(101)};
    int page = 0;
    QBENCHMARK
    {
        // As the answer arrives: parsed, made a page, given ids, shown and painted.
        const QJsonValue answer = QJsonDocument::fromJson(answers[page++ % 2]).object();
        const PagedResult<QJsonObject> result = PagedResults::fromJson(PagedResults::toJson(PagedResults::fromAnswer(answer)));
        grid.setData(withRowIds(result.items, QStringLiteral("rol")));
        const QPixmap frame = grid.grab();
        Q_UNUSED(frame)
    }
}

// Measures, over 21 fresh dialogs, the time from handing the details to the form until the dialog
// is rendered. It reports the median in milliseconds.
void BenchPedidos::detailsOfFiftyPiecesToFirstPaint()
{
    MemoryKeyValueStore storage;
    ThemeStore store(storage, [] { return false; });
    Theme theme(store, *qApp);
    // Services that are never called: the answers are handed to the form.
    HttpTransport transport(new QNetworkCookieJar, 1000);
    ApiConfig config(QStringLiteral("http://127.0.0.1:1"));
    AuthService authService(transport, config, storage, 1000);
    AuthStore auth(authService, storage);
    SessionRenewal renewal(authService, auth, [] {});
    HttpClient http(transport, renewal, config.getUrl(QString()));
    RequestCache cache;
    Outbox outbox(http);
    PedidoService pedidos(http, config, cache, outbox);
    PagamentoService pagamentos(http, config, outbox);
    ClienteService clientes(http, config, cache, outbox);
    EmpresaConfigService empresa(http, config);

    // order(123, 50) has a deadline (123 % 4 = 3), situacao "E" and pagamento "P" (123 % 3 = 0),
    // and delivery "R" (odd).
    const Pedido pedido = Pedido::fromJson(order(123, 50));
    QList<PedidoTimelineItem> timeline;
    // Four timeline entries, one per change type, each counting two changes by two users.
    for (const char *tipo : {"STATUS_PEDIDO", "STATUS_PAGAMENTO", "STATUS_FORMA_ENTREGA", "VALOR_TOTAL"})
        timeline.append(PedidoTimelineItem::fromJson(
            {{"tipoAlteracao", tipo}, {"valorAtual", "E"}, {"totalAlteracoes", 2}, {"usuariosEnvolvidos", QJsonArray{"admin", "ana"}}}));
    const QList<PedidoEntrega> entregas{PedidoEntrega::fromJson({{"flgTipoEntrega", "R"}})};
    // The dialog is open (and drawn loading) before the answers come; the
    // time that counts is from their arrival to the painted details.
    QList<qint64> times;
    // A new dialog is made for each run, so every measure starts from a freshly opened dialog.
    // With 21 runs the median is index 10 after sorting.
    for (int run = 0; run < 21; ++run) {
        PedidoDetailsDialog dialog({pedidos, pagamentos, clientes, empresa, auth}, theme, 123, false);
        dialog.resize(1152, 760);
        dialog.show();
        // The wait for exposure comes before the timer starts, so the dialog's own opening and
        // first paint are not counted.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QElapsedTimer timer;
        timer.start();
        dialog.form().setDetails({pedido, timeline, entregas, ResumoPagamentoPedido{}, std::nullopt});
        const QPixmap frame = dialog.grab();
        // nsecsElapsed keeps sub-millisecond resolution. The division by 1e6 below turns it into
        // milliseconds.
        times.append(timer.nsecsElapsed());
        Q_UNUSED(frame)
    }
    std::sort(times.begin(), times.end());
    // setBenchmarkResult makes Qt Test report this median in place of a QBENCHMARK figure.
    QTest::setBenchmarkResult(double(times.at(times.size() / 2)) / 1e6, QTest::WalltimeMilliseconds);
}

// QTEST_MAIN creates the application object that qApp refers to in both benchmarks.
QTEST_MAIN(BenchPedidos)
#include "bench_pedidos.moc"
