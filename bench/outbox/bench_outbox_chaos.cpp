// Takes orders, each with a cash payment, through the client's services while
// the reference server is stopped, resumed, killed and started again at
// random every few seconds; then counts what the server holds. Every write
// goes through the outbox: the goal is no order or payment lost and none
// doubled. Loopback only, bounded in orders and time.
#include "ApiFixture.h"
#include "OrderSeed.h"
#include "ReferenceServer.h"
#include "TaskOutcome.h"
#include "api/Outbox.h"
#include "services/PagamentoService.h"
#include "services/PedidoService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// A short client timeout makes requests to a paused server give up quickly. The whole run is
// capped at 30 minutes.
constexpr int kClientTimeoutMs = 1500;
constexpr qint64 kDeadlineMs = 30 * 60 * 1000;

// Stops, kills and brings back the server at random moments.
class Chaos
{
public:
    // The first interruption comes 1 to 4 s after construction; bounded excludes the upper end.
    explicit Chaos(ReferenceServer &server)
        : m_server(server)
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { step(); });
        schedule(1000, 4000);
    }

    // The server is brought back if it is down, so the final flush and the counts can reach it.
    void stop()
    {
        m_timer.stop();
        bringBack();
    }
    int interruptions() const { return m_interruptions; }

private:
    void schedule(int from, int to) { m_timer.start(QRandomGenerator::global()->bounded(from, to)); }

    // Alternates between two states. A down server is brought back and the next outage follows 1
    // to 4 s later. A running server is killed or paused on a coin flip and stays down for 0.3 to
    // 2.5 s.
    void step()
    {
        if (m_down) {
            bringBack();
            schedule(1000, 4000);
            return;
        }
        m_killed = QRandomGenerator::global()->bounded(2) == 0;
        if (m_killed)
            m_server.kill();
        else
            m_server.pause();
        m_down = true;
        ++m_interruptions;
        schedule(300, 2500);
    }

    void bringBack()
    {
        if (!m_down)
            return;
        if (m_killed) {
            // A killed server gets up to 20 restart attempts, 200 ms apart.
            for (int attempt = 0; attempt < 20 && !m_server.restart(); ++attempt)
                QThread::msleep(200);
        } else {
            m_server.resume();
        }
        m_down = false;
    }

    ReferenceServer &m_server;
    QTimer m_timer;
    bool m_down = false;
    bool m_killed = false;
    int m_interruptions = 0;
};

// Sends the intent under its key until the server answers it definitively.
template<typename T, typename Send>
std::optional<T> untilAnswered(Send send, int &unknown)
{
    // A value ends the loop. An error that Outbox::leftUnknown does not mark as unknown is a
    // refusal. Otherwise the same send, with the key the caller captured, is retried after 200 ms
    // while the event loop runs.
    for (;;) {
        TaskOutcome<T> outcome = TaskOutcomes::await(send());
        if (outcome.value)
            return outcome.value;
        if (!Outbox::leftUnknown(*outcome.error)) {
            std::fprintf(stderr, "refused: %s\n", qPrintable(outcome.message()));
            return std::nullopt;
        }
        ++unknown;
        QEventLoop loop;
        QTimer::singleShot(200, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

// -1 marks a count that could not be read.
int total(QCoro::Task<int> count)
{
    const auto outcome = TaskOutcomes::await(std::move(count));
    return outcome.value.value_or(-1);
}

QCoro::Task<int> orderCount(PedidoService &pedidos)
{
    // A page size of 1 is enough, because only totalRecords is used.
    ListQuery query;
    query.pageNum = 1;
    query.itemsPerPage = 1;
    co_return (co_await pedidos.getAllPedidos(query)).totalRecords;
}

QCoro::Task<int> paymentCount(PagamentoService &pagamentos)
{
    ListQuery query;
    query.pageNum = 1;
    query.itemsPerPage = 1;
    co_return (co_await pagamentos.getAll(query)).totalRecords;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int orders = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 500;
    ReferenceServer server({}, ReferenceServer::Database::File);
    if (!server.isRunning()) {
        std::fprintf(stderr, "the server did not start\n%s\n", qPrintable(server.output()));
        return 1;
    }
    ApiFixture api(server.baseUrl(), kClientTimeoutMs);
    if (!api.session.signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword))
        return 1;
    QTemporaryDir files;
    Outbox outbox(api.http);
    outbox.open(files.filePath(QStringLiteral("envios.sqlite")));
    PedidoService pedidos(api.http, api.config, api.cache, outbox);
    PagamentoService pagamentos(api.http, api.config, outbox);
    OrderSeed seed(api);
    // Counts taken before the chaos starts, so only new orders and payments are compared.
    const int ordersBefore = total(orderCount(pedidos));
    const int paymentsBefore = total(paymentCount(pagamentos));

    Chaos chaos(server);
    QElapsedTimer clock;
    clock.start();
    int taken = 0;
    int refused = 0;
    int unknown = 0;
    for (int n = 0; n < orders && clock.elapsed() < kDeadlineMs; ++n) {
        const NovoPedido order = seed.order({Money::fromCents(1000 + n)});
        // The key is made once per order, outside the lambda, so every retry of this order carries
        // the same key.
        const QByteArray orderKey = Outbox::newKey();
        const std::optional<Pedido> pedido = untilAnswered<Pedido>(
            [&] { return pedidos.createPedido(order, orderKey, QStringLiteral("Pedido %1").arg(n)); }, unknown);
        if (!pedido) {
            ++refused;
            continue;
        }
        const QByteArray paymentKey = Outbox::newKey();
        // The cash payment uses the created order's rol and the order's total.
        const PagamentoRequest cash{pedido->rol, order.valorTotal, QStringLiteral("DINHEIRO"), 1, {}, {}};
        // A refused payment counts as refused, but the order still counts as taken.
        if (!untilAnswered<PagamentoStatus>([&] { return pagamentos.registrarManual(cash, paymentKey); }, unknown))
            ++refused;
        ++taken;
    }
    chaos.stop();
    // What the outbox still holds goes before the count.
    for (int round = 0; round < 100 && !outbox.waiting().isEmpty(); ++round)
        QCoro::waitFor(outbox.flush());

    const int ordersMade = total(orderCount(pedidos)) - ordersBefore;
    const int paymentsMade = total(paymentCount(pagamentos)) - paymentsBefore;
    std::printf("orders taken (N)          %d\n", taken);
    std::printf("server interruptions      %d\n", chaos.interruptions());
    std::printf("sends without an answer   %d\n", unknown);
    std::printf("refused by the server     %d\n", refused);
    std::printf("orders on the server      %d\n", ordersMade);
    std::printf("payments on the server    %d\n", paymentsMade);
    std::printf("left in the outbox        %lld\n", static_cast<long long>(outbox.waiting().size()));
    // The run is exact only if both counts equal taken, the outbox is empty and nothing was
    // refused. With 500 taken, 499 orders and 501 payments, it prints 1 lost and 1 doubled.
    const bool exact = ordersMade == taken && paymentsMade == taken && outbox.waiting().isEmpty() && refused == 0;
    std::printf("%s: %d lost, %d doubled\n", exact ? "exactly once" : "NOT exactly once",
                std::max(0, taken - std::min(ordersMade, paymentsMade)),
                std::max(0, std::max(ordersMade, paymentsMade) - taken));
    return exact ? 0 : 1;
}
