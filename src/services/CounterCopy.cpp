/*
 * Keeps a local copy of customers, products and price tables in a store file, with an in-memory
 * search index of the active customers and maps for the catalog. open loads both from the store.
 * refresh reads the catalog and then the customers from the server, applying changes after the
 * stored change number or replacing everything when it starts from nothing. Each refresh carries a
 * Run, and after every await it goes on only while isCurrent holds; close, which open also calls,
 * bumps the generation. Customers saved through keep during a refresh win over what that refresh
 * read.
 */
#include "services/CounterCopy.h"

#include "api/ApiConfig.h"
#include "api/ApiEndpoints.h"
#include "api/ApiError.h"
#include "platform/CounterCopyStore.h"
#include "services/CounterCopyReads.h"
#include "services/Masks.h"
#include "services/ServiceCall.h"

#include <QJsonDocument>
#include <QPointer>
#include <QSet>

#include <algorithm>

namespace {

// The most products searchProdutos returns.
constexpr int kProdutosFound = 50;

// Only the searched fields are read here (a full refresh makes 50,000 of
// these); Cliente::fromJson reads the whole record when it is asked for.
CounterCopyStore::ClienteEntry entryOf(const QJsonObject &record)
{
    const auto text = [&record](const char *key) { return record.value(QLatin1String(key)).toString(); };
    const QString nome = text("nome");
    const QString isActive = text("isActive");
    // Joins the digits of both phones with a space: "(11) 4444-5555" with no cell phone gives
    // "1144445555 ".
    const QString telefones = Masks::digitsOf(text("telefone")) + u' ' + Masks::digitsOf(text("celular"));
    // A customer counts as active when isActive is "Y" or empty; the whole record is kept beside
    // the row as compact JSON.
    return {{record.value(QLatin1String("codCliente")).toInt(), nome, ClienteSearchIndex::folded(nome), text("cpf"),
             text("cnpj"), telefones, isActive.isEmpty() || isActive == QLatin1String("Y")},
            QJsonDocument(record).toJson(QJsonDocument::Compact)};
}

ClienteSearchIndex::Entry indexEntryOf(const CounterCopyStore::ClienteRow &row)
{
    return {row.cod, row.nome, row.chave, row.cpf, row.cnpj, row.telefones};
}

QList<CounterCopyStore::Record> recordsOf(const QList<QJsonObject> &records, const QString &codKey)
{
    QList<CounterCopyStore::Record> found;
    found.reserve(records.size());
    for (const QJsonObject &record : records)
        found.append({record.value(codKey).toInt(), QJsonDocument(record).toJson(QJsonDocument::Compact)});
    return found;
}

QList<int> codsOf(const QList<QJsonObject> &records, const QString &codKey)
{
    QList<int> cods;
    cods.reserve(records.size());
    for (const QJsonObject &record : records)
        cods.append(record.value(codKey).toInt());
    return cods;
}

QJsonObject objectOf(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

// Only transport failures and timeouts count as the server being away.
bool noConnection(const ApiError &error)
{
    return error.kind() == ApiError::Kind::Transport || error.kind() == ApiError::Kind::Timeout;
}

} // namespace

// Held by value in each refresh step. self turns null once the copy is destroyed, and generation
// is compared with m_generation to detect a close or reopen since the run began.
struct CounterCopy::Run
{
    QPointer<CounterCopy> self;
    quint64 generation = 0;
};

struct CounterCopy::Entries
{
    QList<CounterCopyStore::ClienteEntry> list;
};

CounterCopy::CounterCopy(HttpClient &http, const ApiConfig &config, Clock clock, QObject *parent)
    : QObject(parent)
    , m_http(http)
    , m_config(config)
    , m_clock(std::move(clock))
{
}

CounterCopy::~CounterCopy() = default;

bool CounterCopy::open(const QString &file)
{
    // Closing first drops the old store, so a failed open leaves the copy closed rather than still
    // on the previous file.
    close();
    auto store = std::make_unique<CounterCopyStore>(file);
    if (!store->isOpen())
        return false;
    m_store = std::move(store);
    loadIndex();
    loadCatalogo();
    return true;
}

void CounterCopy::close()
{
    // A refresh in flight now sees a different generation and discards what it read.
    ++m_generation;
    m_refreshing = false;
    m_keptMeanwhile.clear();
    m_store.reset();
    m_index.clear();
    m_produtos.clear();
    m_produtosByName.clear();
    m_tabelas.clear();
}

bool CounterCopy::isCurrent(const Run &run)
{
    return run.self && run.self->m_store && run.self->m_generation == run.generation;
}

void CounterCopy::loadIndex()
{
    QList<ClienteSearchIndex::Entry> entries;
    for (const CounterCopyStore::ClienteRow &row : m_store->clienteRows()) {
        // Inactive customers stay in the store but are left out of the index.
        if (row.ativo)
            entries.append(indexEntryOf(row));
    }
    m_index.reset(entries);
}

void CounterCopy::loadCatalogo()
{
    m_produtos.clear();
    m_produtosByName.clear();
    m_tabelas.clear();
    for (const CounterCopyStore::Record &record : m_store->produtos()) {
        const Produto produto = Produto::fromJson(objectOf(record.registro));
        m_produtos.insert(produto.codProduto, produto);
        m_produtosByName.append(produto);
    }
    // Names are folded inside each comparison, and equal names fall back to the code.
    std::sort(m_produtosByName.begin(), m_produtosByName.end(), [](const Produto &a, const Produto &b) {
        const QString left = ClienteSearchIndex::folded(a.desProduto);
        const QString right = ClienteSearchIndex::folded(b.desProduto);
        return left != right ? left < right : a.codProduto < b.codProduto;
    });
    for (const CounterCopyStore::Record &record : m_store->tabelas()) {
        const Tabelacao tabela = Tabelacao::fromJson(objectOf(record.registro));
        m_tabelas.insert(tabela.codTabelacao, tabela);
    }
}

QList<ItemFiltro> CounterCopy::searchClientes(const QString &text, int limit) const
{
    return m_index.search(text, limit);
}

std::optional<Cliente> CounterCopy::cliente(int codCliente) const
{
    // Yields nothing when closed or when the store has no record under the code.
    if (!m_store)
        return std::nullopt;
    const std::optional<QByteArray> record = m_store->clienteRecord(codCliente);
    if (!record)
        return std::nullopt;
    return Cliente::fromJson(objectOf(*record));
}

std::optional<Tabelacao> CounterCopy::tabela(int codTabelacao) const
{
    const auto found = m_tabelas.constFind(codTabelacao);
    return found == m_tabelas.cend() ? std::nullopt : std::optional<Tabelacao>(*found);
}

std::optional<Produto> CounterCopy::produto(int codProduto) const
{
    const auto found = m_produtos.constFind(codProduto);
    return found == m_produtos.cend() ? std::nullopt : std::optional<Produto>(*found);
}

QList<Produto> CounterCopy::searchProdutos(const QString &text) const
{
    const QString needle = ClienteSearchIndex::folded(text);
    QList<Produto> found;
    for (const Produto &produto : m_produtosByName) {
        if (found.size() == kProdutosFound)
            break;
        // Every product name is folded again on each search, scanning in name order until 50 hits.
        // An empty text matches every name and gives the first 50.
        if (ClienteSearchIndex::folded(produto.desProduto).contains(needle))
            found.append(produto);
    }
    return found;
}

QDateTime CounterCopy::refreshedAt() const
{
    return m_store ? m_store->refreshedAt() : QDateTime();
}

void CounterCopy::keep(const Cliente &cliente)
{
    // Does nothing while closed or for a customer without a positive code.
    if (!m_store || cliente.codCliente <= 0)
        return;
    const CounterCopyStore::ClienteEntry entry = entryOf(cliente.toJson());
    // When the store write fails, the index stays as it was.
    if (!m_store->updateClientes({entry}, {}))
        return;
    if (entry.row.ativo)
        m_index.update({indexEntryOf(entry.row)}, {});
    else
        m_index.update({}, {entry.row.cod});
    // Remembered so that applyClientes in the running refresh prefers this save over the older
    // record it read.
    if (m_refreshing)
        m_keptMeanwhile.insert(cliente.codCliente, cliente);
}

QCoro::Task<> CounterCopy::refresh()
{
    // A call while closed or during another refresh returns at once, without waiting for that
    // refresh.
    if (!m_store || m_refreshing)
        co_return;
    const Run run{this, m_generation};
    m_refreshing = true;
    m_keptMeanwhile.clear();
    bool written = false;
    try {
        written = co_await refreshCatalogo(run);
        // refreshClientes is awaited before written is tested, so customers are read whatever the
        // catalog's result, and written stays true only if both parts were stored.
        if (isCurrent(run))
            written = co_await refreshClientes(run) && written;
    } catch (const ApiError &error) {
        // A stale run leaves the flags alone, since they now belong to the copy's current state.
        if (!isCurrent(run))
            co_return;
        run.self->m_refreshing = false;
        run.self->m_keptMeanwhile.clear();
        // With no connection, the error is only logged and the refresh ends quietly, leaving
        // refreshedAt as it was.
        if (noConnection(error)) {
            qCInfo(lcServices).noquote() << "Cópia local do balcão não atualizada:" << error.message();
            co_return;
        }
        qCWarning(lcServices).noquote() << "Erro ao atualizar a cópia local do balcão:" << error.message();
        // Other errors go on to the caller with the same kind and status under a general message.
        throw ApiError(error.kind(), QStringLiteral("Falha ao atualizar a cópia local do balcão"), error.status());
    }
    if (!isCurrent(run))
        co_return;
    m_refreshing = false;
    m_keptMeanwhile.clear();
    // refreshedAt moves, and refreshed is emitted, only when both parts were stored.
    if (!written)
        co_return;
    m_store->setRefreshedAt(m_clock());
    Q_EMIT refreshed();
}

QCoro::Task<bool> CounterCopy::refreshCatalogo(Run run)
{
    // The reads use these references rather than this; after each await, isCurrent decides whether
    // this may be touched again.
    HttpClient &http = m_http;
    const ApiConfig &config = m_config;
    const auto wanted = [run] { return isCurrent(run); };
    const QList<QJsonObject> produtos = co_await CounterCopyReads::allPages(
        http, config, config.getProdutosUrl(ApiEndpoints::PRODUTOS::LIST), wanted);
    const QList<QJsonObject> rows = co_await CounterCopyReads::allPages(
        http, config, config.getTabelacoesUrl(ApiEndpoints::TABELACOES::LIST), wanted);
    // The list pages give only codes, and each price table is then read whole by its code.
    const QList<QJsonObject> tabelas = co_await CounterCopyReads::eachRecord(
        codsOf(rows, QStringLiteral("codTabelacao")),
        [&](int cod) { return CounterCopyReads::tabela(http, config, cod); }, wanted);
    if (!isCurrent(run))
        co_return false;
    // The catalog is replaced as a whole; if the store refuses it, the in-memory maps keep the
    // previous catalog.
    if (!m_store->replaceCatalogo(recordsOf(produtos, QStringLiteral("codProduto")),
                                  recordsOf(tabelas, QStringLiteral("codTabelacao"))))
        co_return false;
    loadCatalogo();
    co_return true;
}

QCoro::Task<bool> CounterCopy::refreshClientes(Run run)
{
    HttpClient &http = m_http;
    const ApiConfig &config = m_config;
    // From nothing, every customer comes in and replaces the copy at the end,
    // so that customers removed before are gone and a failure midway leaves
    // the copy whole; after that each page goes in with its change number.
    const qint64 from = m_store->clientesVersao();
    qint64 desde = from;
    Entries whole;
    for (;;) {
        const std::optional<ClienteChanges> page = co_await CounterCopyReads::changes(http, config, desde);
        if (!isCurrent(run))
            co_return false;
        // When no page comes back, every customer is read in full and replaces the copy.
        if (!page)
            co_return co_await readAllClientes(run);
        // Asking again after the same number would loop forever: with desde at 120, a page saying
        // 120 with more to come is an error. A last page may keep the same number.
        if (page->haMais && page->versao <= desde)
            throw ApiError::server(QStringLiteral("Alterações de clientes sem avanço de versão."));
        Entries entries;
        for (const QJsonObject &record : page->clientes)
            entries.list.append(entryOf(record));
        desde = page->versao;
        // When starting from nothing the removed codes are not applied; the replacement holds only
        // what the pages brought.
        if (from == 0)
            whole.list += entries.list;
        else if (!applyClientes(std::move(entries), page->removidos, desde, false))
            co_return false;
        if (!page->haMais)
            break;
    }
    // After a stored number each page was already applied, so the result is true. From nothing,
    // the gathered entries replace the copy under the last number.
    co_return from != 0 || applyClientes(std::move(whole), {}, desde, true);
}

QCoro::Task<bool> CounterCopy::readAllClientes(Run run)
{
    HttpClient &http = m_http;
    const ApiConfig &config = m_config;
    const auto wanted = [run] { return isCurrent(run); };
    const QList<QJsonObject> rows = co_await CounterCopyReads::allPages(
        http, config, config.getClientesUrl(ApiEndpoints::CLIENTES::LIST), wanted);
    const QList<QJsonObject> records = co_await CounterCopyReads::eachRecord(
        codsOf(rows, QStringLiteral("codCliente")),
        [&](int cod) { return CounterCopyReads::cliente(http, config, cod); }, wanted);
    if (!isCurrent(run))
        co_return false;
    Entries entries;
    entries.list.reserve(records.size());
    for (const QJsonObject &record : records)
        entries.list.append(entryOf(record));
    // Stored under change number 0, which refreshClientes treats as starting from nothing.
    co_return applyClientes(std::move(entries), {}, 0, true);
}

bool CounterCopy::applyClientes(Entries entries, const QList<int> &removed, qint64 versao, bool whole)
{
    // What this counter saved while the server was being read is newer than
    // what was read.
    QSet<int> kept;
    for (CounterCopyStore::ClienteEntry &entry : entries.list) {
        // The entry read for a code is swapped for one built from the customer kept during this
        // refresh.
        if (const auto found = m_keptMeanwhile.constFind(entry.row.cod); found != m_keptMeanwhile.cend()) {
            entry = entryOf(found->toJson());
            kept.insert(entry.row.cod);
        }
    }
    // A whole replace would drop customers saved meanwhile that the read did not bring, so they
    // are added back.
    if (whole) {
        for (const Cliente &cliente : std::as_const(m_keptMeanwhile)) {
            if (!kept.contains(cliente.codCliente))
                entries.list.append(entryOf(cliente.toJson()));
        }
    }
    // A failed store write leaves the index untouched and reports false.
    const bool stored = whole ? m_store->replaceClientes(entries.list, versao)
                              : m_store->updateClientes(entries.list, removed, versao);
    if (!stored)
        return false;
    QList<ClienteSearchIndex::Entry> active;
    // Inactive customers among the entries leave the index along with the removed codes.
    QList<int> gone = removed;
    for (const CounterCopyStore::ClienteEntry &entry : std::as_const(entries.list)) {
        if (entry.row.ativo)
            active.append(indexEntryOf(entry.row));
        else
            gone.append(entry.row.cod);
    }
    // A whole replace rebuilds the index from the active entries alone.
    if (whole)
        m_index.reset(active);
    else
        m_index.update(active, gone);
    return true;
}
