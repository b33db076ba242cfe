#pragma once

#include "api/ListQuery.h"
#include "api/PagedResult.h"
#include "components/RequestCache.h"
#include "platform/OutboxStore.h"
#include "services/Cliente.h"
#include "services/ItemFiltro.h"
#include "services/OfflineReads.h"

#include <QCoroTask>
#include <QJsonObject>

class ApiConfig;
class HttpClient;
class Outbox;

// The customers on the server (/api/Clientes), with the cached reads and
// writes the screens use.
class ClienteService
{
public:
    ClienteService(HttpClient &http, const ApiConfig &config, RequestCache &cache, Outbox &outbox);

    QCoro::Task<PagedResult<Cliente>> getAllClientes(ListQuery query);
    QCoro::Task<Cliente> getClienteById(int codCliente);
    // Writes. Once one succeeds the customer lists, the customer and the
    // filter options are marked stale, so that open screens read them again.
    // Yields the stored customer. The create goes through the outbox under
    // the key made when the user confirmed it.
    QCoro::Task<Cliente> createCliente(Cliente cliente, QByteArray key);
    // Yields the server's message.
    QCoro::Task<QString> updateCliente(int codCliente, Cliente cliente);
    QCoro::Task<QString> deleteCliente(int codCliente);
    QCoro::Task<QList<Cliente>> searchClientes(QString nome);
    QCoro::Task<QList<Cliente>> getClientesByType(QString flgTipoCliente);
    QCoro::Task<QJsonValue> getFiltrosTela();
    QCoro::Task<QJsonValue> getFiltroSelecionado(QString id);
    QCoro::Task<QList<ItemFiltro>> queryForFilter(QString search = {}, int pageNum = 1, int itemsPerPage = 20,
                                                  QString sort = {});
    QCoro::Task<QList<ItemFiltro>> queryForFilterAll(QString sort = QStringLiteral("description asc"),
                                                     int pageSize = 200, int cap = 5000);

    // The bodies as the server takes them: documents and postal codes as
    // digits, phones as typed.
    static QJsonObject createBody(const Cliente &cliente);
    static QJsonObject updateBody(int codCliente, const Cliente &cliente);
    // The list screen's filters ("type", "status") under the server's names.
    static QueryParams serverFilters(const QueryParams &screenFilters);

    // Cache keys.
    static QJsonArray root() { return {QStringLiteral("clientes")}; }
    static QJsonArray listsKey() { return {QStringLiteral("clientes"), QStringLiteral("list")}; }
    static QJsonArray listKey(const ListQuery &query);
    static QJsonArray detailKey(int codCliente);
    static QJsonArray filterOptionsKey()
    {
        return {QStringLiteral("clientes"), QStringLiteral("filterOptions")};
    }

    // Cached reads: a page (as PagedResults::toJson) and one customer (nothing
    // is asked for without a key).
    RequestCache::Fetcher listFetcher(const ListQuery &query);
    QCoro::Task<std::optional<Cliente>> cachedCliente(int codCliente);
    // The customer's cached record is stale: its credit moved elsewhere.
    void invalidateCliente(int codCliente) { m_cache.invalidate(detailKey(codCliente)); }

    // While the server is away, the reads an order needs come from the copy.
    void setOfflineReads(OfflineReads offline) { m_offline = offline; }
    // The customer's create kept to go when the server answers again; the
    // entry says when and under which key, for what waits on it.
    OutboxEntry keepCliente(const Cliente &cliente, const QByteArray &key);
    bool isServerAway() const { return m_offline.away(); }
    // The id of the customer a done create made.
    static std::optional<qint64> createdId(const QJsonValue &answer);

private:
    QString url(const QString &suffix) const;
    QCoro::Task<Cliente> postCliente(Cliente cliente, QByteArray key);
    QCoro::Task<QList<ItemFiltro>> filterOptions(QString search, int pageNum, int itemsPerPage, QString sort);
    QCoro::Task<QString> putCliente(int codCliente, Cliente cliente);
    QCoro::Task<QString> sendDelete(int codCliente);
    QCoro::Task<PagedResult<QJsonObject>> fetchListPage(ListQuery query);
    QString optionsPageUrl(int page, int pageSize, const QString &sort) const;

    HttpClient &m_http;
    const ApiConfig &m_config;
    RequestCache &m_cache;
    OfflineReads m_offline;
    Outbox &m_outbox;
};
