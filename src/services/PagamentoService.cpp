/*
 * Talks to the payment transaction endpoints. Charges, status reads, summaries and refunds go
 * straight through HttpClient, and each answer passes through unwrapped. Charges and manual
 * registrations also pass through accepted, which turns success false into an ApiError. Manual
 * payments and credit top-ups go through the Outbox with the caller's key. aguardarPagamento polls
 * getStatus, using the injected pause and clock, until it sees a terminal state, runs out of
 * attempts, or finds that m_waitGeneration differs from the value it started with.
 */
#include "services/PagamentoService.h"

#include "api/ApiConfig.h"
#include "api/ApiEndpoints.h"
#include "api/ApiError.h"
#include "api/HttpClient.h"
#include "api/Outbox.h"
#include "services/FormaPagamento.h"
#include "services/ListReads.h"
#include "services/ServiceCall.h"
#include "services/StatusPagamento.h"

#include <QCoroTimer>
#include <QJsonObject>

// Pause and clock may both be left empty: pause then sleeps on a real timer, and clock reads the
// current UTC time.
PagamentoService::PagamentoService(HttpClient &http, const ApiConfig &config, Outbox &outbox, Pause pause,
                                   Clock clock)
    : m_http(http)
    , m_config(config)
    , m_pause(pause ? std::move(pause) : Pause([](std::chrono::milliseconds delay) -> QCoro::Task<> {
        co_await QCoro::sleepFor(delay);
    }))
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
    , m_outbox(outbox)
{
}

QString PagamentoService::url(const QString &suffix) const
{
    return m_config.getTransacoesPagamentoUrl(suffix);
}

QJsonValue PagamentoService::unwrapped(const QJsonValue &answer)
{
    const QJsonObject body = answer.toObject();
    // Unwraps only an envelope that has both data and success keys; any other answer, including a
    // bare array or an object with data alone, is returned unchanged.
    if (answer.isObject() && body.contains(QStringLiteral("data")) &&
        body.contains(QStringLiteral("success")))
        return body.value(QStringLiteral("data"));
    return answer;
}

QJsonValue PagamentoService::accepted(const QJsonValue &answer)
{
    // A payment the server says it did not take is a failure, whatever the
    // HTTP status: showing it as approved would tell the counter money came in.
    const QJsonObject body = answer.toObject();
    // Only an explicit false counts as a refusal; a missing success field or any other value
    // passes on to unwrapped.
    if (answer.isObject() && body.value(QStringLiteral("success")) == QJsonValue(false)) {
        // The server's own outcome text first, as everywhere an answer is shown.
        for (const char *key : {"processMessage", "message"}) {
            const QString text = body.value(QLatin1String(key)).toString();
            if (!text.isEmpty())
                throw ApiError::server(text);
        }
        throw ApiError::server(QStringLiteral("O pagamento não foi aceito pelo servidor."));
    }
    return unwrapped(answer);
}

QCoro::Task<PagamentoStatus> PagamentoService::cobrar(PagamentoRequest request)
{
    const QJsonValue answer = co_await m_http.post(url(QStringLiteral("/v1/cobrar")), request.toChargeJson());
    co_return PagamentoStatus::fromJson(accepted(answer).toObject());
}

QCoro::Task<PagamentoStatus> PagamentoService::getStatus(QString transacaoId)
{
    // The id is percent-encoded so that a slash or a space in it stays inside one path segment.
    const QJsonValue answer = co_await m_http.get(
        url(QStringLiteral("/v1/status/") + QString::fromLatin1(QUrl::toPercentEncoding(transacaoId))));
    co_return PagamentoStatus::fromJson(unwrapped(answer).toObject());
}

QCoro::Task<ResumoPagamentoPedido> PagamentoService::getPagamentosPedido(int rol)
{
    const QJsonValue answer = co_await m_http.get(url(QStringLiteral("/v1/pedido/%1").arg(rol)));
    co_return ResumoPagamentoPedido::fromJson(unwrapped(answer).toObject());
}

QCoro::Task<PagamentoStatus> PagamentoService::estornar(QString transacaoId)
{
    // The refund posts an empty object, not an empty body.
    const QJsonValue answer = co_await m_http.post(
        url(QStringLiteral("/v1/estornar/") + QString::fromLatin1(QUrl::toPercentEncoding(transacaoId))),
        QJsonObject());
    co_return PagamentoStatus::fromJson(unwrapped(answer).toObject());
}

QCoro::Task<PagamentoStatus> PagamentoService::registrarManual(PagamentoRequest request, QByteArray key)
{
    const QString summary = QStringLiteral("Pagamento de %1 (%2) do pedido ROL #%3")
                                .arg(request.valor.toString(), FormasPagamento::label(request.formaPagamento))
                                .arg(request.pedidoRol);
    // Named, not braced inside the co_await: GCC 12 destroys such a temporary twice.
    const Outbox::Write write{QStringLiteral("pagamento"), url(QStringLiteral("/v1/registrar-manual")),
                              request.toRegistrationJson(), summary};
    // The outbox's answer goes through registration, which applies the same accepted check as a
    // charge, so success false still throws.
    const QJsonValue answer = co_await m_outbox.send(std::move(key), write);
    co_return registration(answer);
}

// Hands the write to m_outbox.keep instead of send, with after set from the caller and fill naming
// pedidoRol. It returns the entry that keep gives back, and its summary names the provisional
// order as P-n.
OutboxEntry PagamentoService::keepManual(const PagamentoRequest &request, const QByteArray &key,
                                         const QByteArray &after, int provisional)
{
    const QString summary = QStringLiteral("Pagamento de %1 (%2) do pedido provisório P-%3")
                                .arg(request.valor.toString(), FormasPagamento::label(request.formaPagamento))
                                .arg(provisional);
    Outbox::Write write{QStringLiteral("pagamento"), url(QStringLiteral("/v1/registrar-manual")),
                        request.toRegistrationJson(), summary};
    write.after = after;
    write.fill = QStringLiteral("pedidoRol");
    return m_outbox.keep(key, write);
}

PagamentoStatus PagamentoService::registration(const QJsonValue &answer)
{
    return PagamentoStatus::fromJson(accepted(answer).toObject());
}

// The brand is added only when it is set; the outbox answer is awaited but never read, so only a
// failure reaches the caller.
QCoro::Task<> PagamentoService::adicionarSaldo(int codCliente, AdicionarSaldoRequest request, QByteArray key)
{
    QJsonObject body{{QStringLiteral("valor"), request.valor.toJson()},
                     {QStringLiteral("formaPagamento"), request.formaPagamento}};
    if (request.bandeira)
        body.insert(QStringLiteral("bandeira"), *request.bandeira);
    const QString summary = QStringLiteral("Crédito de %1 (%2) para o cliente #%3")
                                .arg(request.valor.toString(), FormasPagamento::label(request.formaPagamento))
                                .arg(codCliente);
    const Outbox::Write write{QStringLiteral("saldo"),
                              m_config.getClientesUrl(QStringLiteral("/v1/%1/adicionar-saldo").arg(codCliente)),
                              body, summary};
    co_await m_outbox.send(std::move(key), write);
}

QCoro::Task<PagamentoStatus> PagamentoService::aguardarPagamento(QString transacaoId, Observer observer,
                                                                 int attempts,
                                                                 std::chrono::milliseconds pause)
{
    // The generation at the start identifies this wait. Once m_waitGeneration changes, cancelled
    // turns true, which stops the loop before its next attempt and drops any answer that was still
    // pending.
    const int generation = m_waitGeneration;
    const auto cancelled = [this, generation] {
        return generation != m_waitGeneration;
    };
    // Example: with 3 attempts that all stay pending, the loop reads three times and pauses after
    // each read, including the last, then returns a timed-out record; a cancelled wait returns one
    // too.
    for (int attempt = 1; attempt <= attempts && !cancelled(); ++attempt) {
        try {
            const PagamentoStatus status = co_await getStatus(transacaoId);
            // An answer that arrives after a cancellation reaches nobody.
            if (cancelled())
                break;
            if (observer)
                observer(status);
            if (StatusPagamento::isTerminal(status.status))
                co_return status;
        } catch (const ApiError &error) {
            // A failed read is logged with its attempt number and still uses up that attempt; the
            // loop carries on after the pause.
            qCWarning(lcServices).noquote()
                << QStringLiteral("Erro ao verificar status (tentativa %1):").arg(attempt) << error.message();
        }
        co_await m_pause(pause);
    }
    co_return PagamentoStatus::timedOut(transacaoId, m_clock());
}

QCoro::Task<PagedResult<QJsonObject>> PagamentoService::fetchListPage(ListQuery query)
{
    // Wraps the shared list read in ServiceCall::guarded with this service's log line and user
    // message.
    return ServiceCall::guarded(
        ListReads::fetchPage(m_http, m_config, url(ApiEndpoints::TRANSACOES_PAGAMENTO::LIST), query),
        "Erro ao buscar transações de pagamento:",
        QStringLiteral("Falha ao carregar transações de pagamento"));
}

QCoro::Task<PagedResult<TransacaoPagamento>> PagamentoService::getAll(ListQuery query)
{
    co_return PagedResults::map<TransacaoPagamento>(co_await fetchListPage(std::move(query)),
                                                    &TransacaoPagamento::fromJson);
}

QJsonArray PagamentoService::listKey(const ListQuery &query)
{
    // The key starts with the resource and operation names and ends with the query's parameters,
    // so each distinct query gets its own entry.
    return {QStringLiteral("transacoes-pagamento"), QStringLiteral("list"), ListReads::keyParameters(query)};
}

RequestCache::Fetcher PagamentoService::listFetcher(const ListQuery &query)
{
    // Captures this and a copy of the query, so the fetcher must not outlive the service; it turns
    // the page back into JSON for the cache.
    return [this, query]() -> QCoro::Task<QJsonValue> {
        co_return PagedResults::toJson(co_await fetchListPage(query));
    };
}
