/*
 * Serves the customer HTTP routes: a paged list, a picker option list with its single-option
 * lookup, the fixed filter choices, a change feed, and reading, creating, updating and deleting
 * one customer. Each handler leases a connection and ties every query to the caller's company. The
 * list routes collect text searches in a TextSearch, apply them to a SqlFilter, and let ListQuery
 * fetch the page with a ListShortcut that may carry a kept count and a deep-page start. Writes go
 * through ClienteStore inside a transaction, and creation first asks WriteReplay whether the same
 * request was already answered.
 */
#include "resources/ClientesRoutes.h"

#include "auth/PageCatalog.h"
#include "http/ApiReply.h"
#include "http/HttpError.h"
#include "http/HttpRequest.h"
#include "http/JsonBody.h"
#include "http/JsonWriter.h"
#include "http/ListQuery.h"
#include "http/Router.h"
#include "http/SqlFilter.h"
#include "platform/Database.h"
#include "platform/KeptCounts.h"
#include "platform/Sql.h"
#include "resources/ClienteFeed.h"
#include "resources/ClienteStore.h"
#include "resources/WriteReplay.h"

#include <QJsonArray>
#include <algorithm>

using namespace PageCatalog;

namespace {
// Order entry and the order and payment screens read customers too; order
// entry also creates and corrects them.
const Access kRead = Access::read({kClientes, kNovoPedido, kPedidos, kPagamentos});
const Access kWrite = Access::write({kClientes, kNovoPedido});
// Deleting is narrower than writing: only the customers page grants it, while order entry may
// create and correct but not delete.
const Access kDelete = Access::write({kClientes});

// Maps the sort names a client may send to the SQL expression sorted on; name and email sort
// without regard to case through LOWER.
const QHash<QString, QString> kSortable{
    {QStringLiteral("codCliente"), QStringLiteral("cod_cliente")},
    {QStringLiteral("nome"), QStringLiteral("LOWER(nome)")},
    {QStringLiteral("email"), QStringLiteral("LOWER(email)")},
    {QStringLiteral("celular"), QStringLiteral("celular")},
    {QStringLiteral("telefone"), QStringLiteral("telefone")},
    {QStringLiteral("cpf"), QStringLiteral("cpf")},
    {QStringLiteral("cnpj"), QStringLiteral("cnpj")},
    {QStringLiteral("flgTipoCliente"), QStringLiteral("flg_tipo_cliente")},
    {QStringLiteral("creditos"), QStringLiteral("creditos")},
    {QStringLiteral("dtaNascimento"), QStringLiteral("dta_nascimento")},
    {QStringLiteral("isActive"), QStringLiteral("is_active")},
};

// Sort names for option rows, which use the option shape built by optionRow; code and recordId
// both sort by the key, and details sorts by the CPF and CNPJ text joined.
const QHash<QString, QString> kOptionSortable{
    {QStringLiteral("description"), QStringLiteral("LOWER(nome)")},
    {QStringLiteral("code"), QStringLiteral("cod_cliente")},
    {QStringLiteral("recordId"), QStringLiteral("cod_cliente")},
    {QStringLiteral("details"), QStringLiteral("cpf || cnpj")},
};

// Reads a row selected as cod_cliente, nome, cpf, cnpj in that order; recordId is the key as a
// number and code the same key as text, so key 42 gives 42 and "42".
QJsonObject optionRow(const QSqlQuery &query)
{
    const qint64 cod = query.value(0).toLongLong();
    // Details shows the CPF, or the CNPJ when the CPF is empty: a company with cpf "" and cnpj
    // "123" gets details "123".
    const QString cpf = query.value(2).toString();
    return QJsonObject{{"recordId", cod},
                       {"code", QString::number(cod)},
                       {"description", query.value(1).toString()},
                       {"details", cpf.isEmpty() ? query.value(3).toString() : cpf}};
}
// The text searches of a customer list, with the company they are made in.
// A text of three characters or more is looked up in the trigram index of
// the searched columns (made by the migrations) where there is one. On
// SQLite that is FTS5's, which answers every customer holding it in any
// case and a few more (its case folding reaches further than LOWER); the
// usual test then keeps exactly the customers it always kept. On
// PostgreSQL pg_trgm's serves the usual test itself.
class TextSearch
{
public:
    // Whether the connection is SQLite is settled once here; textIndexed tells whether the trigram
    // index exists at all.
    TextSearch(const QSqlDatabase &db, bool textIndexed, qint64 companyId)
        : m_sqlite(!Sql::isPostgres(db))
        , m_textIndexed(textIndexed)
        , m_companyId(companyId)
    {
    }
    // An empty text adds nothing, so an absent query parameter leaves the list unnarrowed.
    void add(const QStringList &columns, const QString &text)
    {
        if (!text.isEmpty())
            m_searches.append({columns, text});
    }
    void applyTo(SqlFilter &filter) const
    {
        // True when at least one search will be answered through the index, which decides how the
        // company condition is written below.
        const bool indexed = std::any_of(m_searches.begin(), m_searches.end(),
                                         [this](const Search &search) { return byIndex(search.text); });
        // Kept out of the choice of index (the unary plus), the company
        // leaves the database the index's few matches to start from, where
        // it would read every customer of the company in name order until
        // a page of them matched.
        filter.add(indexed ? QStringLiteral("+cod_empresa = ?") : QStringLiteral("cod_empresa = ?"),
                   {m_companyId});
        // Every search keeps its contains test; on SQLite an indexed text also gets the FTS5 rowid
        // match in front of it. With the index present, a three-character "ana" gets both
        // conditions, while "an" gets only the contains test.
        for (const Search &search : m_searches) {
            if (m_sqlite && byIndex(search.text)) {
                filter.add(QStringLiteral("cod_cliente IN (SELECT rowid FROM clientes_busca WHERE clientes_busca"
                                          " MATCH ?)"),
                           {SqlFilter::trigramQuery(search.columns, search.text)});
            }
            filter.addContains(search.columns, search.text);
        }
    }

private:
    // The columns of one search are matched together by one contains test, not each as a separate
    // condition.
    struct Search
    {
        QStringList columns;
        QString text;
    };
    // Needs both the index to exist and a text that the trigram search can take.
    bool byIndex(const QString &text) const { return m_textIndexed && SqlFilter::trigramSearchable(text); }

    bool m_sqlite;
    bool m_textIndexed;
    qint64 m_companyId;
    QList<Search> m_searches;
};

// A whole-number query parameter of at least `min`; `fallback` when absent.
qint64 wholeParam(const HttpRequest &req, const char *name, qint64 min, qint64 fallback)
{
    // An absent or empty parameter yields the fallback; otherwise the trimmed text must parse as a
    // whole number of at least min. With min 1, "0" and "abc" throw 400, naming the parameter and
    // the minimum.
    const auto found = req.params.find(name);
    if (found == req.params.end() || found->second.empty())
        return fallback;
    bool ok = false;
    const qint64 number = QString::fromStdString(found->second).trimmed().toLongLong(&ok);
    if (!ok || number < min)
        throw HttpError::badRequest(
            QStringLiteral("O parâmetro %1 deve ser um número inteiro a partir de %2.")
                .arg(QString::fromLatin1(name))
                .arg(min));
    return number;
}

// While nothing but `filters` narrows a list of the company's customers
// (active or inactive ones, or either when `active` is empty), the database
// keeps its count (KeptCounts); otherwise its rows are counted.
ListShortcut keptCount(const ListQuery &list, const QStringList &filters, qint64 companyId,
                       const QString &active)
{
    ListShortcut shortcut;
    // Only when the list is narrowed by nothing outside filters is the count statement from
    // KeptCounts used; any other filter leaves the shortcut empty, so the matching rows are
    // counted.
    if (list.filteredOnlyBy(filters)) {
        const KeptCounts::Statement count = KeptCounts::customers(companyId, active);
        shortcut.count = count.sql;
        shortcut.countBinds = count.binds;
    }
    return shortcut;
}

// On PostgreSQL, a page far from the first, in name order, of a list
// narrowed by nothing but the company and `isActive`: its customers' keys
// are found first, walking only the (company, name, key) index, and then
// read, instead of reading every customer before them from the table.
// SQLite walks the index alone already, and would walk it again to place
// the keys found.
void startDeepPage(ListShortcut &shortcut, const ListQuery &list, const SqlFilter &filter,
                   const QSqlDatabase &db)
{
    // Each condition alone skips the shortcut: another database, another order, the first page, or
    // any filter other than isActive.
    if (!Sql::isPostgres(db) || !list.inDefaultOrder() || list.offset() == 0 ||
        !list.filteredOnlyBy({QStringLiteral("isActive")}))
        return;
    // The inner query repeats the outer filter's WHERE text, so it picks keys from the same
    // customers in the same order as the page would.
    shortcut.start =
        QStringLiteral("cod_cliente IN (SELECT cod_cliente FROM clientes%1 ORDER BY LOWER(nome) ASC,"
                       " cod_cliente LIMIT ? OFFSET ?)")
            .arg(filter.where());
    shortcut.startBinds = filter.binds();
    // Binds follow the placeholders in order: the filter's own values, then LIMIT, then OFFSET.
    // Page 51 at 20 per page gives LIMIT 20 OFFSET 1000.
    shortcut.startBinds << list.itemsPerPage() << list.offset();
    // Skipped carries the offset that the subquery already applied.
    shortcut.skipped = list.offset();
}

// Answers carry the one record as a list of one.
auto asList(ClienteStore &store, qint64 codCliente)
{
    // The lambda holds the store by reference, so it has to run while the handler's store still
    // lives.
    return [&store, codCliente](JsonWriter &data) {
        data.beginArray();
        store.write(codCliente, data);
        data.endArray();
    };
}
} // namespace

ClientesRoutes::ClientesRoutes(Database &database, const Clock &clock)
    : m_database(database)
    , m_clock(clock)
{
}

void ClientesRoutes::registerRoutes(Router &router)
{
    router.get(
        "/api/Clientes/v1", kRead,
        [this](const HttpRequest &req, HttpResponse &res, const Caller &caller) {
            // The list defaults to name order, case-blind, and gets the sortable names from
            // kSortable.
            const ListQuery list = ListQuery::parse(req, kSortable, QStringLiteral("LOWER(nome) ASC"),
                                                    QStringLiteral("cod_cliente"));
            auto lease = m_database.lease();
            TextSearch search(lease.db(), m_database.textIndexed(), caller.companyId);
            // The general filter text is one search across six columns; each field parameter below
            // adds its own single-column search, and every search added must match.
            search.add({QStringLiteral("nome"), QStringLiteral("email"), QStringLiteral("celular"),
                        QStringLiteral("telefone"), QStringLiteral("cpf"), QStringLiteral("cnpj")},
                       list.defFilter());
            for (const QString &key :
                 {QStringLiteral("nome"), QStringLiteral("email"), QStringLiteral("celular"),
                  QStringLiteral("cpf"), QStringLiteral("cnpj")})
                search.add({key}, list.param(key));
            SqlFilter filter;
            search.applyTo(filter);
            // Upper-casing lets "f" and "j" pass; any other value is refused with 400 rather than
            // matching nothing.
            const QString tipo = list.param(QStringLiteral("flgTipoCliente")).toUpper();
            if (!tipo.isEmpty()) {
                if (tipo != u"F" && tipo != u"J")
                    throw HttpError::badRequest(
                        QStringLiteral("O filtro flgTipoCliente aceita apenas F ou J."));
                filter.addEquals(QStringLiteral("flg_tipo_cliente"), tipo);
            }
            if (const QString active = list.flagParam(QStringLiteral("isActive")); !active.isEmpty())
                filter.addEquals(QStringLiteral("is_active"), active);

            qint64 total = 0;
            // The kept count serves only while isActive is the sole filter; a text or type filter
            // makes the rows be counted.
            ListShortcut shortcut = keptCount(list, {QStringLiteral("isActive")}, caller.companyId,
                                              list.flagParam(QStringLiteral("isActive")));
            // May add the deep-page start to the same shortcut that carries the kept count.
            startDeepPage(shortcut, list, filter, lease.db());
            QSqlQuery query = list.fetch(
                lease.db(),
                QStringLiteral("cod_cliente, nome, telefone, celular, email, cpf, cnpj, flg_tipo_cliente,"
                               " creditos, dta_nascimento, is_active"),
                QStringLiteral("clientes"), filter, &total, {}, shortcut);
            ApiReply::page(
                res,
                [&query](JsonWriter &rows) {
                    // Columns are read by position, in the order of the select list passed to
                    // fetch.
                    while (query.next()) {
                        rows.beginObject()
                            .member("codCliente", query.value(0).toLongLong())
                            .member("nome", query.value(1).toString())
                            .member("telefone", query.value(2).toString())
                            .member("celular", query.value(3).toString())
                            .member("email", query.value(4).toString())
                            .member("cpf", query.value(5).toString())
                            .member("cnpj", query.value(6).toString())
                            .member("flgTipoCliente", query.value(7).toString())
                            .key("creditos").amount(query.value(8).toLongLong())
                            .member("dtaNascimento", query.value(9).toString())
                            .member("isActive", query.value(10).toString())
                            .endObject();
                    }
                },
                list.pagination(total), QStringLiteral("Clientes carregados com sucesso."));
        },
        Router::Reads::OneStatement);

    router.get("/api/Clientes/v1/queryForFilter", kRead,
               [this](const HttpRequest &req, HttpResponse &res, const Caller &caller) {
                   const ListQuery list =
                       ListQuery::parse(req, kOptionSortable, QStringLiteral("LOWER(nome) ASC"),
                                        QStringLiteral("cod_cliente"));
                   auto lease = m_database.lease();
                   TextSearch search(lease.db(), m_database.textIndexed(), caller.companyId);
                   // The picker searches name, CPF, CNPJ and mobile as one search, with no
                   // per-field parameters.
                   search.add({QStringLiteral("nome"), QStringLiteral("cpf"), QStringLiteral("cnpj"),
                               QStringLiteral("celular")},
                              list.defFilter());
                   SqlFilter filter;
                   search.applyTo(filter);
                   // Option rows feed new orders, which only active customers take.
                   filter.addEquals(QStringLiteral("is_active"), QStringLiteral("Y"));
                   qint64 total = 0;
                   QSqlQuery query = list.fetch(lease.db(), QStringLiteral("cod_cliente, nome, cpf, cnpj"),
                                                QStringLiteral("clientes"), filter, &total, {},
                                                keptCount(list, {}, caller.companyId, QStringLiteral("Y")));
                   QJsonArray rows;
                   while (query.next())
                       rows.append(optionRow(query));
                   ApiReply::page(res, rows, list.pagination(total),
                                  QStringLiteral("Clientes carregados com sucesso."));
               },
               Router::Reads::OneStatement);

    router.get(
        "/api/Clientes/v1/consultarParaFiltrosTela/?", kRead,
        [](const HttpRequest &, HttpResponse &res, const Caller &) {
            // The filter choices are fixed, so this route reads no database and takes no lease.
            const QJsonObject filters{
                {"flgTipoCliente",
                 QJsonArray{QJsonObject{{"value", "F"}, {"label", QStringLiteral("Pessoa Física")}},
                            QJsonObject{{"value", "J"}, {"label", QStringLiteral("Pessoa Jurídica")}}}},
                {"isActive", QJsonArray{QJsonObject{{"value", "Y"}, {"label", QStringLiteral("Ativos")}},
                                        QJsonObject{{"value", "N"}, {"label", QStringLiteral("Inativos")}}}}};
            ApiReply::ok(res, filters, QStringLiteral("Filtros carregados com sucesso."));
        });

    router.get(
        R"(/api/Clientes/v1/filtroSelecionado/(\d+))", kRead,
        [this](const HttpRequest &req, HttpResponse &res, const Caller &caller) {
            auto lease = m_database.lease();
            // The company condition makes another company's key answer 404 just as a missing one
            // does.
            QSqlQuery query = Sql::exec(lease.db(),
                                        QStringLiteral("SELECT cod_cliente, nome, cpf, cnpj FROM clientes "
                                                       "WHERE cod_cliente = ? AND cod_empresa = ?"),
                                        {Router::idParam(req), caller.companyId});
            if (!query.next())
                throw HttpError::notFound(QStringLiteral("Cliente não encontrado."));
            // The single option is wrapped in an array, like the list answers.
            ApiReply::ok(res, QJsonArray{optionRow(query)}, QStringLiteral("Cliente carregado com sucesso."));
        });

    // What changed after a number the client got from here before (see
    // ClienteFeed), for counters that keep a copy of the customers.
    router.get("/api/Clientes/v1/alteracoes", kRead,
               [this](const HttpRequest &req, HttpResponse &res, const Caller &caller) {
                   // Since defaults to 0 and limit to the feed's default; a limit above kMaxLimit
                   // is cut down to it, while a limit below 1 is refused with 400.
                   const qint64 since = wholeParam(req, "desde", 0, 0);
                   const int limit = static_cast<int>(std::min<qint64>(
                       wholeParam(req, "limite", 1, ClienteFeed::kDefaultLimit), ClienteFeed::kMaxLimit));
                   auto lease = m_database.lease();
                   ClienteFeed feed(lease.db(), caller.companyId);
                   ApiReply::ok(res, [&](JsonWriter &data) { feed.write(since, limit, data); },
                                QStringLiteral("Alterações de clientes carregadas com sucesso."));
               });

    router.get(R"(/api/Clientes/v1/(\d+))", kRead,
               [this](const HttpRequest &req, HttpResponse &res, const Caller &caller) {
                   auto lease = m_database.lease();
                   // Store.write throws 404 for a key of no or another company, so nothing else
                   // checks here.
                   ClienteStore store(lease.db(), caller.companyId);
                   ApiReply::ok(res, asList(store, Router::idParam(req)),
                                QStringLiteral("Cliente carregado com sucesso."));
               });

    router.post("/api/Clientes/v1", kWrite,
                [this](const HttpRequest &req, HttpResponse &res, const Caller &caller) {
                    // The body is checked before a connection is leased, so a bad body fails with
                    // 400 without touching the database.
                    const ClienteStore::Input input =
                        ClienteStore::parse(JsonFields(JsonBody::object(req)), true);
                    auto lease = m_database.lease();
                    ClienteStore store(lease.db(), caller.companyId);
                    WriteReplay replay(lease.db(), m_clock, caller, req);
                    // A request already answered gets its remembered answer and inserts nothing
                    // again.
                    if (replay.answered(res))
                        return;
                    // Only inserts: nothing read that another writer could
                    // change meanwhile.
                    Sql::Transaction transaction(lease.db(), Sql::Isolation::ReadCommitted);
                    const qint64 codCliente = store.create(input, caller.username);
                    // The answer is built from the stored record, read back inside the same
                    // transaction as the insert, with status 201.
                    ApiReply::ok(res, asList(store, codCliente),
                                 QStringLiteral("Cliente cadastrado com sucesso."), 201);
                    // The answer is remembered before commit, so the replay record is committed
                    // together with the customer or not at all.
                    replay.remember(res);
                    transaction.commit();
                });

    router.put(R"(/api/Clientes/v1/(\d+))", kWrite,
               [this](const HttpRequest &req, HttpResponse &res, const Caller &caller) {
                   const qint64 codCliente = Router::idParam(req);
                   const ClienteStore::Input input =
                       ClienteStore::parse(JsonFields(JsonBody::object(req)), false);
                   auto lease = m_database.lease();
                   ClienteStore store(lease.db(), caller.companyId);
                   // Update runs under the transaction's default isolation, unlike create, because
                   // it reads stored addresses and links it then changes.
                   Sql::Transaction transaction(lease.db());
                   store.update(codCliente, input, caller.username);
                   transaction.commit();
                   // The record is read back after commit, so the answer shows what was stored,
                   // including the kept credit.
                   ApiReply::ok(res, asList(store, codCliente),
                                QStringLiteral("Cliente atualizado com sucesso."));
               });

    router.del(R"(/api/Clientes/v1/(\d+))", kDelete,
               [this](const HttpRequest &req, HttpResponse &res, const Caller &caller) {
                   auto lease = m_database.lease();
                   ClienteStore store(lease.db(), caller.companyId);
                   Sql::Transaction transaction(lease.db());
                   // A missing or foreign key is left to remove; on success the answer's data is
                   // null.
                   store.remove(Router::idParam(req));
                   transaction.commit();
                   ApiReply::ok(res, QJsonValue::Null, QStringLiteral("Cliente excluído com sucesso."));
               });
}
