#pragma once

#include "platform/OutboxStore.h"
#include "services/OfflineReads.h"
#include "api/ListQuery.h"
#include "api/PagedResult.h"
#include "components/RequestCache.h"
#include "services/NovoPedido.h"
#include "services/Pedido.h"
#include "services/PedidoChangeRequests.h"
#include "services/PedidoEntrega.h"
#include "services/PedidoTimeline.h"

#include <QCoroTask>

#include <optional>

class ApiConfig;
class HttpClient;
class Outbox;

// The orders on the server (/api/Pedidos). Only the list goes through the
// request cache; a single order, its timeline, history and deliveries are read
// afresh by every screen that opens them.
class PedidoService
{
public:
    PedidoService(HttpClient &http, const ApiConfig &config, RequestCache &cache, Outbox &outbox);

    // Where its creates wait for a definitive answer.
    Outbox &outbox() const { return m_outbox; }

    QCoro::Task<PagedResult<Pedido>> getAllPedidos(ListQuery query);
    QCoro::Task<Pedido> getPedidoById(int rol);
    QCoro::Task<QList<PedidoTimelineItem>> getPedidoTimelineResumida(int rol);
    // Every change of the order, or those of one type when a type is given.
    QCoro::Task<QList<PedidoHistoricoItem>> getPedidoHistorico(int rol, QString tipoAlteracao = {});
    QCoro::Task<QList<PedidoEntrega>> getPedidoEntregas(int rol);
    QCoro::Task<QList<Pedido>> getPedidosBySituacao(QString flgSituacaoPedido);
    // Orders whose ROL is the text's leading number (the first page when it has none).
    QCoro::Task<QList<Pedido>> searchPedidos(QString text);
    QCoro::Task<QList<Pedido>> getPedidosByCliente(int codCliente);
    // The customer's last order in full; nothing when it has none or the read fails.
    QCoro::Task<std::optional<Pedido>> getUltimoPedidoCliente(int codCliente);
    QCoro::Task<int> getProximoRol();

    // Writes. Once one succeeds every cached order list is stale.
    // The create goes through the outbox under the key made when the user
    // confirmed it (summary: what it is, for whom); sent again under that key,
    // the order is made once. A refusal fails with the server's message.
    QCoro::Task<Pedido> createPedido(NovoPedido pedido, QByteArray key, QString summary);
    // The order an answer to a create carries; a failure when the server says
    // it was not made.
    static Pedido created(const QJsonValue &answer);
    // Whether the server is known to be away: orders are then kept, not sent.
    void setOfflineReads(OfflineReads offline) { m_offline = offline; }
    bool isServerAway() const { return m_offline.away(); }
    // While the server is away the order is kept to go when it answers
    // again, under a provisional number; after names the kept create of the
    // customer it is for (a customer made meanwhile), when there is one.
    // draft: what was typed, to put back on screen if it is refused.
    OutboxEntry keepPedido(const NovoPedido &pedido, const QByteArray &key, const QString &summary,
                           const QByteArray &after = {}, const QByteArray &draft = {});
    // A refused kept order, corrected: sent under its own key in the refused
    // one's place (and provisional number).
    QCoro::Task<Pedido> correctPedido(QByteArray refused, NovoPedido pedido, QByteArray key, QString summary,
                                      QByteArray draft);
    QCoro::Task<QString> updatePedido(int rol, NovoPedido pedido);
    QCoro::Task<QString> deletePedido(int rol);
    // The partial updates pass the server's message through and yield its
    // message of success, else their own.
    QCoro::Task<QString> updatePedidoStatus(int rol, AlterarStatusRequest request);
    QCoro::Task<QString> updateFormaEntrega(int rol, AlterarEntregaRequest request);
    QCoro::Task<QString> updatePagamento(int rol, AlterarPagamentoRequest request);
    // Updates sent together under one hold refresh the order lists once.
    RequestCache::Hold holdListReads() { return m_cache.holdRefetches(); }
    // A payment registered elsewhere changed an order: its lists are read again.
    void invalidateLists() { m_cache.invalidate(listsKey()); }

    // The list screen's filters (search, situacao, situacaoPagamento,
    // formaEntrega) as the request's parameters.
    static ListQuery listQuery(const QMap<QString, QString> &screenFilters, int pageNum, int itemsPerPage,
                               const QString &orderBy);
    static QJsonArray listsKey() { return {QStringLiteral("pedidos"), QStringLiteral("list")}; }
    static QJsonArray listKey(const ListQuery &query);
    // A cached page, as PagedResults::toJson of the raw records.
    RequestCache::Fetcher listFetcher(const ListQuery &query);

private:
    QString url(const QString &suffix) const;
    QCoro::Task<PagedResult<QJsonObject>> fetchListPage(ListQuery query, const char *logLine, QString message);
    QCoro::Task<QList<Pedido>> firstPage(QueryParams filters, const char *logLine, QString message);
    QCoro::Task<QJsonArray> dataList(QString url, const char *logLine, QString message);
    QCoro::Task<QString> patch(QString url, QJsonObject body, const char *logLine, QString failure,
                               QString success);
    QCoro::Task<Pedido> postPedido(QJsonObject body, QByteArray key, QString summary);
    QCoro::Task<QString> putPedido(int rol, QJsonObject body);
    QCoro::Task<QString> sendDelete(int rol);

    HttpClient &m_http;
    const ApiConfig &m_config;
    RequestCache &m_cache;
    OfflineReads m_offline;
    Outbox &m_outbox;
};
