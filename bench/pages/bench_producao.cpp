// Run: QT_QPA_PLATFORM=offscreen ./bench_producao
// Advancing a piece on the production panel, with a queue of 15 orders and an
// order of 30 pieces on screen, must be drawn again within one frame (16 ms):
// the time from the click to the painted card, and from the server's answer
// to the painted card, median of 60 advances.
#include "api/Outbox.h"
#include "api/ApiConfig.h"
#include "api/HttpClient.h"
#include "api/HttpTransport.h"
#include "components/ListState.h"
#include "components/NotificationStore.h"
#include "components/RequestCache.h"
#include "components/Toaster.h"
#include "pages/producao/FilaPedidosModel.h"
#include "pages/producao/PainelProducaoPage.h"
#include "pages/producao/PecasProducaoModel.h"
#include "platform/MemoryKeyValueStore.h"
#include "services/EtapaService.h"
#include "services/PedidoService.h"
#include "session/AuthService.h"
#include "session/AuthStore.h"
#include "session/SessionRenewal.h"
#include "ui/PageIcons.h"
#include "ui/Theme.h"
#include "ui/ThemeStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QNetworkCookieJar>
#include <QTest>

#include <algorithm>

namespace {

// Builds the order directly as a Pedido rather than from JSON: 30 or so pieces of the same shirt,
// with codProduto cycling through 10 + item % 7.
Pedido order(int rol, int pieces)
{
    Pedido pedido;
    pedido.rol = rol;
    pedido.nomeCliente = QStringLiteral("Cliente %1").arg(rol);
    pedido.dtaPrazo = QStringLiteral("2026-03-09T03:00:00.000Z");
    for (int item = 1; item <= pieces; ++item) {
        PedidoProduto peca;
        peca.rol = rol;
        peca.item = item;
        peca.codProduto = 10 + item % 7;
        peca.desProduto = QStringLiteral("Camisa social manga longa");
        peca.marca = QStringLiteral("Hering");
        peca.cor = QStringLiteral("AZUL_MARINHO");
        peca.flgTipoServico = QStringLiteral("LS");
        pedido.lstProdutos.append(peca);
    }
    return pedido;
}

// Takes the list by value, so the caller's list stays unsorted. It returns milliseconds. With 60
// times it picks index 30, the upper of the two middle values.
double median(QList<qint64> times)
{
    std::sort(times.begin(), times.end());
    return double(times.at(times.size() / 2)) / 1e6;
}

} // namespace

class BenchProducao : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void advanceRepaintsWithinAFrame();
};

// Advances pieces 60 times. Each advance times two stages separately: from iniciarAvanco to the
// repaint, and from concluirAvanco to the repaint.
void BenchProducao::advanceRepaintsWithinAFrame()
{
    MemoryKeyValueStore storage;
    ThemeStore store(storage, [] { return false; });
    Theme theme(store, *qApp);
    // Services over an address nobody answers: the answers are played here.
    HttpTransport transport(new QNetworkCookieJar, 1000);
    ApiConfig config(QStringLiteral("http://127.0.0.1:1"));
    AuthService authService(transport, config, storage, 1000);
    AuthStore auth(authService, storage);
    SessionRenewal renewal(authService, auth, [] {});
    HttpClient http(transport, renewal, config.getUrl(QString()));
    RequestCache cache;
    Outbox outbox(http);
    PedidoService pedidos(http, config, cache, outbox);
    EtapaService etapas(http, config, cache);
    NotificationStore notifications(storage);
    Toaster toaster(notifications);
    ListState listState;
    PageIcons icons;
    // The navigation callback does nothing; the page is never asked to leave.
    const ScreenContext context{[](const QString &) {}, auth, notifications, theme, toaster, listState, icons};

    PainelProducaoPage page(context, {pedidos, etapas});
    page.resize(1040, 740);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QList<Pedido> queue;
    for (int i = 0; i < 15; ++i)
        queue.append(order(500 + i, 30));
    // Fifteen orders of 30 pieces fill the queue, and the first one is the order whose pieces are
    // on screen.
    page.fila().setPedidos(queue);
    PecasProducaoModel &pecas = page.pecas();
    pecas.setPedido(queue.first());
    // Letting events run here paints the loaded page before any timing starts.
    QApplication::processEvents();

    QList<qint64> toSent;
    QList<qint64> toAnswered;
    for (int run = 0; run < 60; ++run) {
        // row = run % 30 walks the 30 pieces twice, so each piece is advanced two times over the
        // 60 runs.
        const int row = run % 30;
        // The focus change and its repaint happen before the timer starts, so they are not
        // counted.
        pecas.setFocado(row);
        QApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        // The clock runs from the click's model call through the event processing that paints the
        // card.
        const PecasProducaoModel::Avanco avanco = pecas.iniciarAvanco(row);
        QApplication::processEvents(); // the card drawn with its spinner
        toSent.append(timer.nsecsElapsed());
        timer.restart();
        // The rol and item returned by iniciarAvanco pick out the same piece that was started. The
        // answer is played here, with no request sent.
        pecas.concluirAvanco(avanco.rol, avanco.item, true);
        QApplication::processEvents(); // the card drawn at its new stage
        toAnswered.append(timer.nsecsElapsed());
    }
    qInfo("advance, click to painted card: median %.3f ms", median(toSent));
    qInfo("advance, answer to painted card: median %.3f ms (frame budget 16 ms)", median(toAnswered));
    // Only the answer-to-paint median becomes the benchmark result; the click-to-paint median is
    // only logged.
    QTest::setBenchmarkResult(median(toAnswered), QTest::WalltimeMilliseconds);
}

QTEST_MAIN(BenchProducao)
#include "bench_producao.moc"
