/*
 * Talks to the orders endpoints. Reads are wrapped in guarded together with a log line and a user
 * message, and lists are fetched a page at a time through ListReads and decoded into orders. Most
 * writes are wrapped in ServiceCall::invalidating with listsKey, which ties them to the order
 * lists kept in the shared RequestCache. A create goes to the shared Outbox under the caller's key
 * in one of three ways: sent now, kept for later, or sent in place of a refused kept one. Partial
 * updates share patch, which returns the server's message or a fixed success text.
 */
#include "services/PedidoService.h"

#include "api/ApiConfig.h"
#include "api/ApiEndpoints.h"
#include "api/HttpClient.h"
#include "services/ListReads.h"
#include "services/ServiceCall.h"

#include <QJsonArray>
#include <QRegularExpression>

using ServiceCall::checkedAnswer;
using ServiceCall::firstRecordOf;
using ServiceCall::guarded;
using ServiceCall::Message;

namespace {

// The endpoint helpers take the order's ROL as text.
QString key(int rol)
{
    return QString::number(rol);
}

// Keeps the records' order, one order per record.
QList<Pedido> decode(const QList<QJsonObject> &records)
{
    QList<Pedido> pedidos;
    pedidos.reserve(records.size());
    for (const QJsonObject &record : records)
        pedidos.append(Pedido::fromJson(record));
    return pedidos;
}

// The reply's data list; an answer without one is an empty list.
QJsonArray dataOf(const QJsonValue &answer)
{
    // A bare array answer is the list itself; otherwise the data member is taken. A missing or
    // non-array data yields an empty array, so the loops that read it simply add nothing.
    if (answer.isArray())
        return answer.toArray();
    return answer.toObject().value(QLatin1String("data")).toArray();
}

} // namespace

PedidoService::PedidoService(HttpClient &http, const ApiConfig &config, RequestCache &cache, Outbox &outbox)
    : m_http(http)
    , m_config(config)
    , m_cache(cache)
    , m_outbox(outbox)
{
}

QString PedidoService::url(const QString &suffix) const
{
    return m_config.getPedidosUrl(suffix);
}

// Every list read goes through here: one page from the list endpoint, wrapped with the caller's
// log line and message.
QCoro::Task<PagedResult<QJsonObject>> PedidoService::fetchListPage(ListQuery query, const char *logLine,
                                                                   QString message)
{
    return guarded(ListReads::fetchPage(m_http, m_config, url(ApiEndpoints::PEDIDOS::LIST), query), logLine,
                   std::move(message));
}

QCoro::Task<PagedResult<Pedido>> PedidoService::getAllPedidos(ListQuery query)
{
    // The page is fetched as raw records and then mapped record by record with Pedido::fromJson.
    co_return PagedResults::map<Pedido>(co_await fetchListPage(std::move(query), "Erro ao buscar pedidos:",
                                                               QStringLiteral("Falha ao carregar pedidos")),
                                        &Pedido::fromJson);
}

// Filter-only lookups ask for page 1 with 20 items, so they return at most 20 orders and drop the
// page's other data.
QCoro::Task<QList<Pedido>> PedidoService::firstPage(QueryParams filters, const char *logLine, QString message)
{
    ListQuery query;
    query.pageNum = 1;
    query.itemsPerPage = 20;
    query.filters = std::move(filters);
    co_return decode((co_await fetchListPage(query, logLine, std::move(message))).items);
}

QCoro::Task<Pedido> PedidoService::getPedidoById(int rol)
{
    const QJsonValue record = co_await guarded(firstRecordOf(m_http.get(url(ApiEndpoints::PEDIDOS::BY_ID(key(rol))))),
                                               "Erro ao buscar pedido:", QStringLiteral("Falha ao buscar pedido"));
    co_return Pedido::fromJson(record.toObject());
}

QCoro::Task<QJsonArray> PedidoService::dataList(QString address, const char *logLine, QString message)
{
    co_return dataOf(co_await guarded(m_http.get(address), logLine, std::move(message)));
}

QCoro::Task<QList<PedidoTimelineItem>> PedidoService::getPedidoTimelineResumida(int rol)
{
    QList<PedidoTimelineItem> items;
    for (const QJsonValue &item : co_await dataList(url(ApiEndpoints::PEDIDOS::TIMELINE_RESUMIDA(key(rol))),
                                                    "Erro ao obter timeline resumida do pedido:",
                                                    QStringLiteral("Falha ao carregar timeline resumida")))
        items.append(PedidoTimelineItem::fromJson(item.toObject()));
    co_return items;
}

QCoro::Task<QList<PedidoHistoricoItem>> PedidoService::getPedidoHistorico(int rol, QString tipoAlteracao)
{
    QueryParams params;
    // An empty type adds no tipoAlteracao parameter, so the history address stays unfiltered.
    if (!tipoAlteracao.isEmpty())
        params.append({QStringLiteral("tipoAlteracao"), tipoAlteracao});
    QList<PedidoHistoricoItem> items;
    for (const QJsonValue &item :
         co_await dataList(m_config.buildQueryUrl(url(ApiEndpoints::PEDIDOS::HISTORICO(key(rol))), params),
                           "Erro ao obter histórico do pedido:",
                           QStringLiteral("Falha ao carregar histórico do pedido")))
        items.append(PedidoHistoricoItem::fromJson(item.toObject()));
    co_return items;
}

QCoro::Task<QList<PedidoEntrega>> PedidoService::getPedidoEntregas(int rol)
{
    QList<PedidoEntrega> items;
    for (const QJsonValue &item :
         co_await dataList(url(ApiEndpoints::PEDIDOS::ENTREGAS(key(rol))), "Erro ao buscar entregas do pedido:",
                           QStringLiteral("Falha ao carregar entregas do pedido")))
        items.append(PedidoEntrega::fromJson(item.toObject()));
    co_return items;
}

QCoro::Task<QList<Pedido>> PedidoService::getPedidosBySituacao(QString flgSituacaoPedido)
{
    return firstPage({{QStringLiteral("flgSituacaoPedido"), flgSituacaoPedido}},
                     "Erro ao buscar pedidos por situação:", QStringLiteral("Falha ao buscar pedidos por situação"));
}

QCoro::Task<QList<Pedido>> PedidoService::searchPedidos(QString text)
{
    // Built once and shared by every call. Only digits at the very start, after optional blanks,
    // count: "  123 abc" gives 123, while "abc 123" gives no match.
    static const QRegularExpression leadingNumber(QStringLiteral("^\\s*(\\d+)"));
    QueryParams filters;
    const QRegularExpressionMatch match = leadingNumber.match(text);
    // No match, a ROL of 0, or digits too long for qlonglong (toLongLong then yields 0) add no
    // filter. The search then falls back to the unfiltered first page.
    const qlonglong rol = match.hasMatch() ? match.captured(1).toLongLong() : 0;
    if (rol > 0)
        filters.append({QStringLiteral("rol"), rol});
    return firstPage(filters, "Erro ao buscar pedidos:", QStringLiteral("Falha ao buscar pedidos"));
}

QCoro::Task<QList<Pedido>> PedidoService::getPedidosByCliente(int codCliente)
{
    return firstPage({{QStringLiteral("codCliente"), codCliente}}, "Erro ao buscar pedidos por cliente:",
                     QStringLiteral("Falha ao buscar pedidos por cliente"));
}

QCoro::Task<std::optional<Pedido>> PedidoService::getUltimoPedidoCliente(int codCliente)
{
    // Asks for at most 5 orders, newest dtaConclusao first, and uses only the first of them.
    ListQuery query;
    query.pageNum = 1;
    query.itemsPerPage = 5;
    query.newOrderBy = QStringLiteral("dtaConclusao desc");
    query.filters = {{QStringLiteral("codCliente"), codCliente}};
    // An ApiError from either read becomes nullopt; other exceptions still propagate. The empty
    // message strings passed to guarded leave the user no text for these failures.
    try {
        const PagedResult<QJsonObject> page =
            co_await guarded(ListReads::fetchPage(m_http, m_config, url(ApiEndpoints::PEDIDOS::LIST), query),
                             "Erro ao buscar último pedido do cliente:", QString());
        if (page.items.isEmpty())
            co_return std::nullopt;
        // The list record supplies only its rol; the order returned is the one read afresh by id.
        const int rol = page.items.first().value(QLatin1String("rol")).toInt();
        const QJsonValue record =
            co_await guarded(firstRecordOf(m_http.get(url(ApiEndpoints::PEDIDOS::BY_ID(key(rol))))),
                             "Erro ao buscar último pedido do cliente:", QString());
        co_return Pedido::fromJson(record.toObject());
    } catch (const ApiError &) {
        // Already logged; the answer is simply none.
        co_return std::nullopt;
    }
}

QCoro::Task<int> PedidoService::getProximoRol()
{
    // The lambda takes the client and address as parameters rather than captures. The temporary
    // closure is destroyed once this expression ends, while a coroutine frame keeps its own
    // parameters. The task it returns is handed to guarded with Message::Own.
    co_return co_await guarded(
        [](HttpClient &http, QString address) -> QCoro::Task<int> {
            const QJsonValue answer = co_await http.get(address);
            ServiceCall::requireSuccess(answer, QStringLiteral("Erro ao obter próximo ROL"));
            const QJsonValue data = answer.toObject().value(QLatin1String("data"));
            // A data value that is not a number, such as a missing one or "12" as text, fails as a
            // server error instead of yielding ROL 0.
            if (!data.isDouble())
                throw ApiError::server(QStringLiteral("Resposta inválida ao obter próximo ROL"));
            co_return data.toInt();
        }(m_http, url(ApiEndpoints::PEDIDOS::PROXIMO_ROL)),
        "Erro ao obter próximo ROL:", QString(), Message::Own);
}

QCoro::Task<QString> PedidoService::patch(QString address, QJsonObject body, const char *logLine, QString failure,
                                          QString success)
{
    // The same failure text goes both to checkedAnswer for a refused answer and to guarded.
    const QJsonValue answer =
        co_await guarded(checkedAnswer(m_http.patch(address, body), failure), logLine, failure, Message::Own);
    const QString message = ServiceCall::processMessage(answer);
    // An answer without a message yields the caller's success text, for example "Status atualizado
    // com sucesso".
    co_return message.isEmpty() ? success : message;
}

QCoro::Task<QString> PedidoService::updatePedidoStatus(int rol, AlterarStatusRequest request)
{
    // listsKey() is made of the first two elements of every listKey(query), so the wrapper is
    // given the part that all order list keys share.
    return ServiceCall::invalidating(patch(url(ApiEndpoints::PEDIDOS::UPDATE_STATUS(key(rol))), request.toBody(),
                                           "Erro ao atualizar status do pedido:",
                                           QStringLiteral("Erro ao atualizar status do pedido"),
                                           QStringLiteral("Status atualizado com sucesso")),
                                     m_cache, {listsKey()});
}

QCoro::Task<QString> PedidoService::updateFormaEntrega(int rol, AlterarEntregaRequest request)
{
    return ServiceCall::invalidating(patch(url(ApiEndpoints::PEDIDOS::UPDATE_DELIVERY(key(rol))), request.toBody(),
                                           "Erro ao atualizar forma de entrega:",
                                           QStringLiteral("Erro ao atualizar forma de entrega"),
                                           QStringLiteral("Forma de entrega atualizada com sucesso")),
                                     m_cache, {listsKey()});
}

QCoro::Task<QString> PedidoService::updatePagamento(int rol, AlterarPagamentoRequest request)
{
    return ServiceCall::invalidating(patch(url(ApiEndpoints::PEDIDOS::UPDATE_PAYMENT(key(rol))), request.toBody(),
                                           "Erro ao atualizar pagamento do pedido:",
                                           QStringLiteral("Erro ao atualizar pagamento"),
                                           QStringLiteral("Situação de pagamento atualizada com sucesso")),
                                     m_cache, {listsKey()});
}

QCoro::Task<Pedido> PedidoService::postPedido(QJsonObject body, QByteArray key, QString summary)
{
    // postPedido itself is not a coroutine. The outbox, key and write are passed into the lambda
    // as parameters so that the coroutine frame owns them after this function returns.
    const Outbox::Write write{QStringLiteral("pedido"), url(ApiEndpoints::PEDIDOS::LIST), body, summary};
    return guarded(
        [](Outbox &outbox, QByteArray sentKey, Outbox::Write sent) -> QCoro::Task<Pedido> {
            // created checks the answer and decodes its data, so a refusal surfaces as a failure
            // of this task.
            co_return created(co_await outbox.send(std::move(sentKey), sent));
        }(m_outbox, std::move(key), write),
        "Erro ao criar pedido:", QStringLiteral("Falha ao criar pedido"), ServiceCall::Message::Own);
}

OutboxEntry PedidoService::keepPedido(const NovoPedido &pedido, const QByteArray &key, const QString &summary,
                                     const QByteArray &after, const QByteArray &draft)
{
    // Not a coroutine: the entry comes straight back from keep, and nothing here invalidates the
    // cache.
    Outbox::Write write{QStringLiteral("pedido"), url(ApiEndpoints::PEDIDOS::LIST), pedido.toJson(), summary};
    // Every kept order is marked numbered.
    write.numbered = true;
    write.draft = draft;
    // Only when a kept customer create is named is the order linked to it, with codCliente as the
    // field to fill. An empty after leaves both after and fill unset.
    if (!after.isEmpty()) {
        write.after = after;
        write.fill = QStringLiteral("codCliente");
    }
    return m_outbox.keep(key, write);
}

QCoro::Task<Pedido> PedidoService::correctPedido(QByteArray refused, NovoPedido pedido, QByteArray key,
                                                 QString summary, QByteArray draft)
{
    // Unlike keepPedido, no numbered flag or after link is set. outbox.correct receives the
    // refused key beside the new one, and a success invalidates the order lists.
    Outbox::Write write{QStringLiteral("pedido"), url(ApiEndpoints::PEDIDOS::LIST), pedido.toJson(), summary};
    write.draft = draft;
    return ServiceCall::invalidating(
        guarded(
            [](Outbox &outbox, QByteArray refusedKey, QByteArray sentKey, Outbox::Write sent) -> QCoro::Task<Pedido> {
                co_return created(co_await outbox.correct(std::move(refusedKey), std::move(sentKey), sent));
            }(m_outbox, std::move(refused), std::move(key), write),
            "Erro ao criar pedido:", QStringLiteral("Falha ao criar pedido"), ServiceCall::Message::Own),
        m_cache, {listsKey()});
}

Pedido PedidoService::created(const QJsonValue &answer)
{
    // Passing requireSuccess is not enough: an answer without a data object also fails, with the
    // same text.
    ServiceCall::requireSuccess(answer, QStringLiteral("Falha ao criar pedido"));
    const QJsonValue data = answer.toObject().value(QLatin1String("data"));
    if (!data.isObject())
        throw ApiError::server(QStringLiteral("Falha ao criar pedido"));
    return Pedido::fromJson(data.toObject());
}

QCoro::Task<QString> PedidoService::putPedido(int rol, QJsonObject body)
{
    // checkedAnswer gets an empty failure text here, while guarded carries the user message.
    const QJsonValue answer = co_await guarded(
        checkedAnswer(m_http.put(url(ApiEndpoints::PEDIDOS::BY_ID(key(rol))), body), QString()),
        "Erro ao atualizar pedido:", QStringLiteral("Falha ao atualizar pedido"));
    // Unlike patch, an empty server message is returned as is.
    co_return ServiceCall::processMessage(answer);
}

QCoro::Task<QString> PedidoService::sendDelete(int rol)
{
    const QJsonValue answer =
        co_await guarded(checkedAnswer(m_http.del(url(ApiEndpoints::PEDIDOS::BY_ID(key(rol)))), QString()),
                         "Erro ao deletar pedido:", QStringLiteral("Falha ao deletar pedido"));
    co_return ServiceCall::processMessage(answer);
}

QCoro::Task<Pedido> PedidoService::createPedido(NovoPedido pedido, QByteArray key, QString summary)
{
    // The order lists are invalidated around the outbox send. keepPedido leaves the cache alone.
    return ServiceCall::invalidating(postPedido(pedido.toJson(), std::move(key), std::move(summary)), m_cache,
                                     {listsKey()});
}

QCoro::Task<QString> PedidoService::updatePedido(int rol, NovoPedido pedido)
{
    return ServiceCall::invalidating(putPedido(rol, pedido.toJson()), m_cache, {listsKey()});
}

QCoro::Task<QString> PedidoService::deletePedido(int rol)
{
    return ServiceCall::invalidating(sendDelete(rol), m_cache, {listsKey()});
}

// search becomes the free-text defFilter, and the other three screen names are renamed to the
// server's flag parameters. A missing or empty value adds no filter. For example, {search:"ana",
// situacao:"A", formaEntrega:""} gives defFilter "ana" and the single filter flgSituacaoPedido=A.
ListQuery PedidoService::listQuery(const QMap<QString, QString> &screenFilters, int pageNum, int itemsPerPage,
                                   const QString &orderBy)
{
    ListQuery query;
    query.pageNum = pageNum;
    query.itemsPerPage = itemsPerPage;
    query.defFilter = screenFilters.value(QStringLiteral("search"));
    query.newOrderBy = orderBy;
    static const std::pair<const char *, const char *> renames[] = {
        {"situacao", "flgSituacaoPedido"},
        {"situacaoPagamento", "flgSituacaoPagamento"},
        {"formaEntrega", "flgFormaEntrega"},
    };
    for (const auto &[screen, request] : renames) {
        const QString value = screenFilters.value(QLatin1String(screen));
        if (!value.isEmpty())
            query.filters.append({QLatin1String(request), value});
    }
    return query;
}

QJsonArray PedidoService::listKey(const ListQuery &query)
{
    // The query's key parameters follow the two elements of listsKey, so queries with different
    // parameters get different keys.
    return {QStringLiteral("pedidos"), QStringLiteral("list"), ListReads::keyParameters(query)};
}

RequestCache::Fetcher PedidoService::listFetcher(const ListQuery &query)
{
    // The fetcher captures this and a copy of query, so it depends on this service outliving it.
    return [this, query]() -> QCoro::Task<QJsonValue> {
        // The page is stored as the server's raw records, not as decoded orders.
        co_return PagedResults::toJson(
            co_await fetchListPage(query, "Erro ao buscar pedidos:", QStringLiteral("Falha ao carregar pedidos")));
    };
}
