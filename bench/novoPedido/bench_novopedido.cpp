// Run: QT_QPA_PLATFORM=offscreen ./bench_novopedido [-median 9]
// The counter types into the product search with a price table of 2,000
// products loaded (goal: under 5 ms a keystroke), and adds a line to a cart
// of 200 lines with its total and the card drawn (goal: one 16 ms frame).
#include "api/Outbox.h"
#include "api/ApiConfig.h"
#include "api/HttpClient.h"
#include "api/HttpTransport.h"
#include "api/SessionHandler.h"
#include "components/NotificationStore.h"
#include "components/RequestCache.h"
#include "components/Toaster.h"
#include "pages/novoPedido/CartLineCard.h"
#include "pages/novoPedido/CartView.h"
#include "pages/novoPedido/NovoPedidoForm.h"
#include "platform/MemoryKeyValueStore.h"
#include "services/ClienteCache.h"
#include "services/ClienteService.h"
#include "services/PedidoService.h"
#include "services/ProdutoService.h"
#include "services/TabelaPrecoService.h"
#include "ui/Theme.h"
#include "ui/ThemeStore.h"

#include <QApplication>
#include <QNetworkCookieJar>
#include <QScrollArea>
#include <QTest>

namespace {

Tabelacao tabela(int count)
{
    Tabelacao result;
    result.desTabelacao = QStringLiteral("Balcão");
    result.precoTotalKg = Money::fromCents(1290);
    const QStringList kinds{QStringLiteral("Camisa"), QStringLiteral("Calça"), QStringLiteral("Vestido"),
                            QStringLiteral("Terno"), QStringLiteral("Edredom")};
    for (int i = 0; i < count; ++i)
        result.lstProdutos.append({i + 1, QStringLiteral("%1 modelo %2").arg(kinds.at(i % kinds.size())).arg(i + 1),
                                   Money::fromCents(500 + (i * 37) % 20000), Money::fromCents(900), true});
    return result;
}

// Nothing answers: both cases run without a request.
class NoSession final : public SessionHandler
{
public:
    QCoro::Task<bool> renewSession() override { co_return false; }
    void endSession() override {}
};

} // namespace

class BenchNovoPedido : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void searchTwoThousandProductsPerKeystroke();
    void addALineToTwoHundred();
};

void BenchNovoPedido::searchTwoThousandProductsPerKeystroke()
{
    HttpTransport transport(new QNetworkCookieJar, 1000);
    NoSession session;
    HttpClient http(transport, session, QStringLiteral("http://127.0.0.1:9"));
    ApiConfig config(QStringLiteral("http://127.0.0.1:9"));
    RequestCache cache;
    ProdutoService produtos(http, config, cache);
    ProductSearch search(produtos);
    search.setTabela(tabela(2000));
    const QStringList typing{QStringLiteral("c"), QStringLiteral("ca"), QStringLiteral("cam"),
                             QStringLiteral("cami"), QStringLiteral("camis"), QStringLiteral("camisa m"),
                             QStringLiteral("1234"), QStringLiteral("vestido modelo 19")};
    int keystroke = 0;
    QBENCHMARK {
        search.setText(typing.at(keystroke++ % typing.size()));
    }
    QVERIFY(search.rowCount() >= 0);
}

void BenchNovoPedido::addALineToTwoHundred()
{
    MemoryKeyValueStore storage;
    ThemeStore store(storage, [] { return false; });
    Theme theme(store, *qApp);
    NotificationStore notifications(storage);
    Toaster toaster(notifications);
    HttpTransport transport(new QNetworkCookieJar, 1000);
    NoSession session;
    HttpClient http(transport, session, QStringLiteral("http://127.0.0.1:9"));
    ApiConfig config(QStringLiteral("http://127.0.0.1:9"));
    RequestCache cache;
    Outbox outbox(http);
    ClienteService clientes(http, config, cache, outbox);
    ClienteCache clienteCache(clientes);
    TabelaPrecoService tabelas(http, config, cache);
    ProdutoService produtos(http, config, cache);
    PedidoService pedidos(http, config, cache, outbox);
    NovoPedidoForm form({clienteCache, tabelas, produtos, pedidos});
    form.setMayAdd(true);
    QScrollArea scroll;
    scroll.setWidgetResizable(true);
    auto *view = new CartView(form, theme, toaster); // the scroll area owns it
    scroll.setWidget(view);
    scroll.resize(900, 700);
    CartModel &cart = form.cart();
    for (int line = 0; line < 200; ++line)
        cart.addPiece(line + 1, QStringLiteral("Peça %1").arg(line + 1), {}, Money::fromCents(1000 + line));
    scroll.show();
    QVERIFY(QTest::qWaitForWindowExposed(&scroll));
    QCoreApplication::processEvents();
    QBENCHMARK {
        cart.addPiece(999, QStringLiteral("Camisa nova"), {}, Money::fromCents(1590));
        // The new line is the one in view, as after adding it at the counter;
        // the window then draws what is on screen (grab() would also lay out
        // and draw the 200 cards out of view, which no frame does).
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        scroll.ensureWidgetVisible(view->card(cart.rowCount() - 1));
        scroll.repaint();
        cart.remove(cart.rowCount() - 1);
    }
    QCOMPARE(cart.rowCount(), 200);
}

QTEST_MAIN(BenchNovoPedido)
#include "bench_novopedido.moc"
