/*
 * Wraps the customer endpoints. Each call builds its address from the configured customer root,
 * and most server calls pass through guarded with a log prefix and a user message. Reading one
 * customer and the picker options goes through the offline reads, which pair a server call with a
 * read of the local copy. The create goes through the outbox under the caller's key, while update
 * and delete go straight to HTTP. Every write is wrapped so that, once it succeeds, the cached
 * customer lists and filter options are invalidated, and update and delete also invalidate the
 * customer's detail.
 */
#include "services/ClienteService.h"

#include "api/FirstRecord.h"

#include "api/ApiConfig.h"
#include "api/ApiEndpoints.h"
#include "api/HttpClient.h"
#include "services/ListReads.h"
#include "services/Masks.h"
#include "services/ServiceCall.h"

#include <QJsonArray>

using ServiceCall::guarded;
using ServiceCall::Message;

namespace {

// Empty text counts as missing: an empty string, a missing key and a number all yield the
// fallback.
QString textOr(const QJsonObject &json, const QString &key, const QString &fallback = {})
{
    const QJsonValue value = json.value(key);
    return value.isString() && !value.toString().isEmpty() ? value.toString() : fallback;
}

// Text fields pass through textOr, so a value that is not text goes as empty. The postal code
// keeps only its digits, so "01310-100" goes as "01310100". The flags default to "N" and "Y" when
// missing or empty.
QJsonObject addressBody(const QJsonObject &address, int codEndereco, int codCliente)
{
    QJsonObject body{{QStringLiteral("codEndereco"), codEndereco},
                     {QStringLiteral("codCliente"), codCliente}};
    for (const char *key : {"logradouro", "numero", "bairro", "cidade", "uf", "complemento"})
        body.insert(QLatin1String(key), textOr(address, QLatin1String(key)));
    body.insert(QStringLiteral("cep"), Masks::digitsOf(address.value(QStringLiteral("cep")).toString()));
    body.insert(QStringLiteral("flgEnderecoPadrao"),
                textOr(address, QStringLiteral("flgEnderecoPadrao"), QStringLiteral("N")));
    body.insert(QStringLiteral("isActive"), textOr(address, QStringLiteral("isActive"), QStringLiteral("Y")));
    return body;
}

// Keeps only the page's items; the pagination is dropped.
QList<Cliente> clientesOf(const PagedResult<Cliente> &page)
{
    return page.items;
}

} // namespace

ClienteService::ClienteService(HttpClient &http, const ApiConfig &config, RequestCache &cache, Outbox &outbox)
    : m_http(http)
    , m_config(config)
    , m_cache(cache)
    , m_outbox(outbox)
{
}

QString ClienteService::url(const QString &suffix) const
{
    return m_config.getClientesUrl(suffix);
}

// Shares fetchListPage with listFetcher, which keeps the raw records instead of parsing them.
QCoro::Task<PagedResult<Cliente>> ClienteService::getAllClientes(ListQuery query)
{
    co_return PagedResults::map<Cliente>(co_await fetchListPage(std::move(query)), &Cliente::fromJson);
}

QCoro::Task<PagedResult<QJsonObject>> ClienteService::fetchListPage(ListQuery query)
{
    return guarded(ListReads::fetchPage(m_http, m_config, url(ApiEndpoints::CLIENTES::LIST), query),
                   "Erro ao buscar clientes:", QStringLiteral("Falha ao carregar clientes"));
}

QCoro::Task<Cliente> ClienteService::getClienteById(int codCliente)
{
    // The first function asks the server for the record by code; the second reads the same code
    // from the local copy.
    return m_offline.read<Cliente>(
        [this, codCliente]() -> QCoro::Task<Cliente> {
            const QJsonValue record =
                co_await guarded(ServiceCall::firstRecordOf(
                                     m_http.get(url(ApiEndpoints::CLIENTES::BY_ID(QString::number(codCliente))))),
                                 "Erro ao buscar cliente:", QStringLiteral("Falha ao buscar cliente"));
            co_return Cliente::fromJson(record.toObject());
        },
        [codCliente](const LocalCatalog &copy) { return copy.cliente(codCliente); });
}

// Builds the same write as postCliente, but the outbox keeps it under the key instead of sending
// it now.
OutboxEntry ClienteService::keepCliente(const Cliente &cliente, const QByteArray &key)
{
    const Outbox::Write write{QStringLiteral("cliente"), url(ApiEndpoints::CLIENTES::CREATE), createBody(cliente),
                              QStringLiteral("Cadastro do cliente %1").arg(cliente.nome)};
    return m_outbox.keep(key, write);
}

// An ApiError while reading the answer, or a code of zero or less, yields nothing.
std::optional<qint64> ClienteService::createdId(const QJsonValue &answer)
{
    try {
        const int cod = Cliente::fromJson(firstRecord(answer).toObject()).codCliente;
        if (cod > 0)
            return cod;
    } catch (const ApiError &) {
    }
    return std::nullopt;
}

QCoro::Task<Cliente> ClienteService::postCliente(Cliente cliente, QByteArray key)
{
    const Outbox::Write write{QStringLiteral("cliente"), url(ApiEndpoints::CLIENTES::CREATE), createBody(cliente),
                              QStringLiteral("Cadastro do cliente %1").arg(cliente.nome)};
    // The outbox sends the write under the key, and the answer's first record is parsed as the
    // created customer.
    const QJsonValue record =
        co_await guarded(ServiceCall::firstRecordOf(ServiceCall::checkedAnswer(
                             m_outbox.send(std::move(key), write), QStringLiteral("Erro ao criar cliente"))),
                         "Erro ao criar cliente:", QStringLiteral("Falha ao criar cliente"), Message::Own);
    co_return Cliente::fromJson(record.toObject());
}

QCoro::Task<QString> ClienteService::putCliente(int codCliente, Cliente cliente)
{
    const QJsonValue answer =
        co_await guarded(m_http.put(url(ApiEndpoints::CLIENTES::BY_ID(QString::number(codCliente))),
                                    updateBody(codCliente, cliente)),
                         "Erro ao atualizar cliente:", QStringLiteral("Falha ao atualizar cliente"));
    co_return ServiceCall::processMessage(answer);
}

QCoro::Task<QString> ClienteService::sendDelete(int codCliente)
{
    const QJsonValue answer =
        co_await guarded(m_http.del(url(ApiEndpoints::CLIENTES::BY_ID(QString::number(codCliente)))),
                         "Erro ao deletar cliente:", QStringLiteral("Falha ao deletar cliente"));
    co_return ServiceCall::processMessage(answer);
}

QCoro::Task<QList<Cliente>> ClienteService::searchClientes(QString nome)
{
    // Only the first 50 matches come back; later pages are never asked for.
    ListQuery query;
    query.pageNum = 1;
    query.itemsPerPage = 50;
    query.filters = {{QStringLiteral("nome"), nome}};
    co_return clientesOf(co_await guarded(
        getAllClientes(query), "Erro ao buscar clientes:", QStringLiteral("Falha ao buscar clientes")));
}

QCoro::Task<QList<Cliente>> ClienteService::getClientesByType(QString flgTipoCliente)
{
    // The same read for one type, cut at the first 100.
    ListQuery query;
    query.pageNum = 1;
    query.itemsPerPage = 100;
    query.filters = {{QStringLiteral("flgTipoCliente"), flgTipoCliente}};
    co_return clientesOf(co_await guarded(getAllClientes(query), "Erro ao buscar clientes por tipo:",
                                          QStringLiteral("Falha ao buscar clientes por tipo")));
}

QCoro::Task<QJsonValue> ClienteService::getFiltrosTela()
{
    return guarded(m_http.get(url(QStringLiteral("/v1/consultarParaFiltrosTela/"))),
                   "Erro ao buscar filtros da tela:", QStringLiteral("Falha ao buscar filtros da tela"));
}

// The id is appended to the path as given, with no encoding here.
QCoro::Task<QJsonValue> ClienteService::getFiltroSelecionado(QString id)
{
    return guarded(
        m_http.get(url(QStringLiteral("/v1/filtroSelecionado/") + id)),
        "Erro ao buscar filtro selecionado:", QStringLiteral("Falha ao buscar filtro selecionado"));
}

QCoro::Task<QList<ItemFiltro>> ClienteService::queryForFilter(QString search, int pageNum, int itemsPerPage,
                                                              QString sort)
{
    return m_offline.read<QList<ItemFiltro>>(
        [this, search, pageNum, itemsPerPage, sort] { return filterOptions(search, pageNum, itemsPerPage, sort); },
        [search, pageNum, itemsPerPage](const LocalCatalog &copy) -> std::optional<QList<ItemFiltro>> {
            // The copy's search gives one list cut at the limit, so page 1 is all it has and later
            // pages are empty; the sort is not used offline.
            if (pageNum > 1)
                return QList<ItemFiltro>();
            return copy.searchClientes(search, itemsPerPage);
        });
}

QCoro::Task<QList<ItemFiltro>> ClienteService::filterOptions(QString search, int pageNum, int itemsPerPage,
                                                            QString sort)
{
    const QString address = m_config.buildQueryUrl(url(ApiEndpoints::CLIENTES::QUERY_FOR_FILTER),
                                                   {{QStringLiteral("pageNum"), pageNum},
                                                    {QStringLiteral("itemsPerPage"), itemsPerPage},
                                                    {QStringLiteral("defFilter"), search},
                                                    {QStringLiteral("newOrderBy"), sort}});
    const QJsonValue answer = co_await guarded(
        ServiceCall::checkedAnswer(m_http.get(address), QStringLiteral("Erro ao buscar clientes (filtro)")),
        "Erro ao buscar clientes para filtro:", QStringLiteral("Falha ao buscar clientes para filtro"),
        Message::Own);
    QList<ItemFiltro> items;
    // Rows are read from the envelope's data array; a missing array yields no options.
    for (const QJsonValue &row : answer.toObject().value(QStringLiteral("data")).toArray())
        items.append(ItemFiltro::fromJson(row.toObject()));
    co_return items;
}

QCoro::Task<QList<ItemFiltro>> ClienteService::queryForFilterAll(QString sort, int pageSize, int cap)
{
    QList<ItemFiltro> rows;
    int pageCount = 1;
    // Pages are asked for one at a time until the server's page count, the cap or a short page is
    // reached. With pageSize 200, cap 5000 and totalPages 40, page 25 brings the rows to 5000 and
    // the loop stops.
    for (int page = 1; page <= pageCount && rows.size() < cap; ++page) {
        // Unlike the other reads, this one is not wrapped by guarded, so its errors reach the
        // caller as thrown.
        const QJsonValue answer = co_await m_http.get(optionsPageUrl(page, pageSize, sort));
        ServiceCall::requireSuccess(answer, QStringLiteral("Erro ao buscar clientes (filtro)"));
        const QJsonObject envelope = answer.toObject();
        const QJsonArray data = envelope.value(QStringLiteral("data")).toArray();
        for (const QJsonValue &row : data)
            rows.append(ItemFiltro::fromJson(row.toObject()));
        const QJsonValue totalPages =
            envelope.value(QStringLiteral("pagination")).toObject().value(QStringLiteral("totalPages"));
        // pageCount starts at 1 so the first page is always read; a totalPages that is not a
        // number leaves it unchanged.
        if (totalPages.isDouble())
            pageCount = totalPages.toInt();
        // A page shorter than pageSize is the last one, even when totalPages says there are more.
        if (data.size() < pageSize)
            break;
    }
    // The last page can overshoot: 4,900 rows plus a page of 200 are cut back to 5,000.
    co_return rows.mid(0, cap);
}

QString ClienteService::optionsPageUrl(int page, int pageSize, const QString &sort) const
{
    // Built outside the coroutine: GCC 12 mishandles initializer lists inside coroutine loops.
    return m_config.buildQueryUrl(url(ApiEndpoints::CLIENTES::QUERY_FOR_FILTER),
                                  {{QStringLiteral("pageNum"), page},
                                   {QStringLiteral("itemsPerPage"), pageSize},
                                   {QStringLiteral("newOrderBy"), sort}});
}

QJsonObject ClienteService::createBody(const Cliente &record)
{
    const QJsonObject cliente = record.toJson();
    QJsonArray addresses;
    // Addresses go with codEndereco and codCliente 0, as does the customer itself. Of each linked
    // table only its code and default flag are sent.
    for (const QJsonValue &address : cliente.value(QStringLiteral("lstEnderecos")).toArray())
        addresses.append(addressBody(address.toObject(), 0, 0));
    QJsonArray links;
    for (const QJsonValue &link : cliente.value(QStringLiteral("lstTabelacoes")).toArray()) {
        const QJsonObject row = link.toObject();
        links.append(QJsonObject{{QStringLiteral("codTabelacao"), row.value(QStringLiteral("codTabelacao"))},
                                 {QStringLiteral("flgPadrao"), row.value(QStringLiteral("flgPadrao"))}});
    }
    // Phone and birth date pass through textOr, and documents keep only their digits, so
    // "123.456.789-00" goes as "12345678900". The other fields go as toJson wrote them.
    return {{QStringLiteral("codCliente"), 0},
            {QStringLiteral("nome"), cliente.value(QStringLiteral("nome"))},
            {QStringLiteral("telefone"), textOr(cliente, QStringLiteral("telefone"))},
            {QStringLiteral("celular"), cliente.value(QStringLiteral("celular"))},
            {QStringLiteral("email"), cliente.value(QStringLiteral("email"))},
            {QStringLiteral("cpf"), Masks::digitsOf(cliente.value(QStringLiteral("cpf")).toString())},
            {QStringLiteral("cnpj"), Masks::digitsOf(cliente.value(QStringLiteral("cnpj")).toString())},
            {QStringLiteral("flgTipoCliente"), cliente.value(QStringLiteral("flgTipoCliente"))},
            {QStringLiteral("creditos"), cliente.value(QStringLiteral("creditos"))},
            {QStringLiteral("dtaNascimento"), textOr(cliente, QStringLiteral("dtaNascimento"))},
            {QStringLiteral("isActive"), cliente.value(QStringLiteral("isActive"))},
            {QStringLiteral("lstEnderecos"), addresses},
            {QStringLiteral("lstTabelacoes"), links}};
}

QJsonObject ClienteService::updateBody(int codCliente, const Cliente &cliente)
{
    const QJsonObject data = cliente.toJson();
    // Starts from every field toJson writes, so linked tables, phones and credit go as they are;
    // the code given in the path overrides the record's own.
    QJsonObject body = data;
    body.insert(QStringLiteral("codCliente"), codCliente);
    for (const QString &key : {QStringLiteral("cpf"), QStringLiteral("cnpj")}) {
        const QString value = data.value(key).toString();
        // An empty document stays empty; any other keeps only its digits.
        body.insert(key, value.isEmpty() ? QString() : Masks::digitsOf(value));
    }
    QJsonArray addresses;
    for (const QJsonValue &address : data.value(QStringLiteral("lstEnderecos")).toArray()) {
        const QJsonObject row = address.toObject();
        // Each address keeps its own codEndereco but takes the code of the customer being updated.
        addresses.append(addressBody(row, row.value(QStringLiteral("codEndereco")).toInt(), codCliente));
    }
    body.insert(QStringLiteral("lstEnderecos"), addresses);
    return body;
}

QueryParams ClienteService::serverFilters(const QueryParams &screenFilters)
{
    QueryParams filters;
    for (const auto &[name, value] : screenFilters) {
        // Filters without a text value are left out, and names other than type and status are
        // dropped.
        if (!QueryParamText::textOf(value))
            continue;
        if (name == QLatin1String("type"))
            filters.append({QStringLiteral("flgTipoCliente"), value});
        else if (name == QLatin1String("status"))
            filters.append({QStringLiteral("isActive"), value});
    }
    return filters;
}

QJsonArray ClienteService::listKey(const ListQuery &query)
{
    // listsKey is the first two parts of every key made here.
    return {QStringLiteral("clientes"), QStringLiteral("list"), ListReads::keyParameters(query)};
}

QJsonArray ClienteService::detailKey(int codCliente)
{
    return {QStringLiteral("clientes"), QStringLiteral("detail"), codCliente};
}

RequestCache::Fetcher ClienteService::listFetcher(const ListQuery &query)
{
    // The lambda captures the query by value and this by pointer, so the service must outlive the
    // cache's use of the fetcher.
    return [this, query]() -> QCoro::Task<QJsonValue> {
        co_return PagedResults::toJson(co_await fetchListPage(query));
    };
}

QCoro::Task<std::optional<Cliente>> ClienteService::cachedCliente(int codCliente)
{
    // A code of zero or less yields nothing without asking the cache or the server.
    if (codCliente <= 0)
        co_return std::nullopt;
    const QJsonValue record =
        co_await m_cache.fetch(detailKey(codCliente), [this, codCliente]() -> QCoro::Task<QJsonValue> {
            co_return (co_await getClienteById(codCliente)).toJson();
        });
    co_return Cliente::fromJson(record.toObject());
}

QCoro::Task<Cliente> ClienteService::createCliente(Cliente cliente, QByteArray key)
{
    // A new customer has no detail entry yet, so only the lists and filter options are
    // invalidated.
    return ServiceCall::invalidating(postCliente(std::move(cliente), std::move(key)), m_cache,
                                     {listsKey(), filterOptionsKey()});
}

QCoro::Task<QString> ClienteService::updateCliente(int codCliente, Cliente cliente)
{
    return ServiceCall::invalidating(putCliente(codCliente, std::move(cliente)), m_cache,
                                     {listsKey(), detailKey(codCliente), filterOptionsKey()});
}

QCoro::Task<QString> ClienteService::deleteCliente(int codCliente)
{
    return ServiceCall::invalidating(sendDelete(codCliente), m_cache,
                                     {listsKey(), detailKey(codCliente), filterOptionsKey()});
}
