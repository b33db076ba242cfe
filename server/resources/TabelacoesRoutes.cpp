/*
 * Serves the price tables of the caller's company: a paged, filterable list, a short option list
 * for the customer editor, single reads, creation, update and deletion, and bulk replacement of
 * the product prices a table gives. Each route reads the caller's company and scopes its queries
 * to it, and prices travel as integer cents through Money. readTabelacao is the shared single
 * read: the routes use it to check that a table exists for the company, to see its previous
 * values, and to answer with the stored record after a write. Updates and the product replacement
 * run inside a transaction and commit before reading back.
 */
#include "resources/TabelacoesRoutes.h"

#include "auth/PageCatalog.h"
#include "http/ApiReply.h"
#include "http/HttpError.h"
#include "http/HttpRequest.h"
#include "http/JsonBody.h"
#include "http/ListQuery.h"
#include "http/Router.h"
#include "http/SqlFilter.h"
#include "platform/Database.h"
#include "platform/Money.h"
#include "platform/Sql.h"
#include "resources/ClienteChanges.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

using namespace PageCatalog;

namespace {
// The customer editor links tables and order entry prices with them.
const Access kRead = Access::read({kTabelasPreco, kClientes, kNovoPedido, kPedidos});
// Only the price table page grants writes; the other pages listed in kRead can only read.
const Access kWrite = Access::write({kTabelasPreco});

// The column order here fixes the value indexes that tabelacaoRow reads, 0 through 8.
const QString kColumns =
    QStringLiteral("cod_tabelacao, des_tabelacao, preco_total_kg, flg_tipo, observacao, is_active,"
                   " created_at, updated_at, updated_by");

// Maps the client's sort keys to SQL expressions, so only these expressions can reach ORDER BY.
// Tables without a price sort as -1, so ascending order puts them before any price, all of which
// parseTabelacao keeps non-negative.
const QHash<QString, QString> kSortable{
    {QStringLiteral("codTabelacao"), QStringLiteral("cod_tabelacao")},
    {QStringLiteral("desTabelacao"), QStringLiteral("LOWER(des_tabelacao)")},
    {QStringLiteral("precoTotalKg"), QStringLiteral("COALESCE(preco_total_kg, -1)")},
    {QStringLiteral("flgTipo"), QStringLiteral("flg_tipo")},
    {QStringLiteral("observacao"), QStringLiteral("LOWER(observacao)")},
    {QStringLiteral("isActive"), QStringLiteral("is_active")},
};

// recordId and code both sort by the numeric table code.
const QHash<QString, QString> kOptionSortable{
    {QStringLiteral("description"), QStringLiteral("LOWER(des_tabelacao)")},
    {QStringLiteral("code"), QStringLiteral("cod_tabelacao")},
    {QStringLiteral("recordId"), QStringLiteral("cod_tabelacao")},
};

// A null column stays JSON null, so a table with no price per kilo is told apart from one priced
// at zero.
QJsonValue optionalMoney(const QVariant &cents)
{
    return cents.isNull() ? QJsonValue(QJsonValue::Null) : Money::toJson(cents.toLongLong());
}

// Reads columns by position, in the order kColumns lists them.
QJsonObject tabelacaoRow(const QSqlQuery &query)
{
    return QJsonObject{
        {"codTabelacao", query.value(0).toLongLong()},   {"desTabelacao", query.value(1).toString()},
        {"precoTotalKg", optionalMoney(query.value(2))}, {"flgTipo", query.value(3).toString()},
        {"observacao", query.value(4).toString()},       {"isActive", query.value(5).toString()},
        {"createdAt", query.value(6).toString()},        {"updatedAt", query.value(7).toString()},
        {"updatedBy", query.value(8).toString()}};
}

// The table with the products it prices.
QJsonObject readTabelacao(QSqlDatabase &db, qint64 companyId, qint64 codTabelacao)
{
    // Matching both code and company makes a table of another company answer the same 404 as a
    // missing one.
    QSqlQuery query = Sql::exec(
        db,
        QStringLiteral("SELECT %1 FROM tabelacoes WHERE cod_tabelacao = ? AND cod_empresa = ?").arg(kColumns),
        {codTabelacao, companyId});
    if (!query.next())
        throw HttpError::notFound(QStringLiteral("Tabela de preço não encontrada."));
    QJsonObject tabela = tabelacaoRow(query);
    // Products are ordered by case-insensitive description with the code breaking ties, so
    // products with equal names keep a stable order.
    QSqlQuery products = Sql::exec(
        db,
        QStringLiteral(
            "SELECT p.cod_produto, p.des_produto, tp.preco, p.preco_padrao FROM tabelacao_produtos tp"
            " JOIN produtos p ON p.cod_produto = tp.cod_produto"
            " WHERE tp.cod_tabelacao = ? ORDER BY LOWER(p.des_produto), p.cod_produto"),
        {codTabelacao});
    QJsonArray rows;
    while (products.next()) {
        rows.append(QJsonObject{{"codProduto", products.value(0).toLongLong()},
                                {"codTabelacao", codTabelacao},
                                {"desProduto", products.value(1).toString()},
                                {"precoTabelacao", optionalMoney(products.value(2))},
                                {"precoPadrao", optionalMoney(products.value(3))}});
    }
    tabela.insert(QStringLiteral("lstProdutos"), rows);
    return tabela;
}

// Validated body of a table create or update; precoTotalKg stays a null QVariant when no price was
// sent.
struct TabelacaoInput
{
    QString desTabelacao;
    QVariant precoTotalKg;
    QString flgTipo;
    QString observacao;
    QString isActive;
};

TabelacaoInput parseTabelacao(const JsonFields &body)
{
    TabelacaoInput input;
    input.desTabelacao = body.requiredText(QStringLiteral("desTabelacao"));
    // A missing price leaves the field null, which is stored as NULL; a negative amount is
    // refused.
    if (const std::optional<qint64> price = body.money(QStringLiteral("precoTotalKg"))) {
        if (*price < 0)
            throw HttpError::badRequest(QStringLiteral("O campo precoTotalKg não pode ser negativo."));
        input.precoTotalKg = *price;
    }
    // The default is empty, so an absent flgTipo is caught as missing right below, while a value
    // other than A or C is left to body.code to handle.
    input.flgTipo =
        body.code(QStringLiteral("flgTipo"), {QStringLiteral("A"), QStringLiteral("C")}, QString());
    if (input.flgTipo.isEmpty())
        throw HttpError::badRequest(QStringLiteral("O campo flgTipo é obrigatório."));
    input.observacao = body.optionalText(QStringLiteral("observacao"), 1000);
    // isActive defaults to Y when not sent.
    input.isActive = body.code(QStringLiteral("isActive"), {QStringLiteral("Y"), QStringLiteral("N")},
                               QStringLiteral("Y"));
    return input;
}

// One product price to store in tabelacao_produtos; preco is null when no price was given.
struct PriceRow
{
    qint64 codProduto;
    QVariant preco;
};

// Checks each item before anything is written. Every codProduto must be positive and appear only
// once, e.g. two items with codProduto 5 give a 400. An item's codTabelacao may be left out, and
// it then takes the table from the address, but a different value is refused. A missing
// precoTabelacao leaves the price null.
QList<PriceRow> parsePriceRows(const QJsonArray &body, qint64 codTabelacao)
{
    QList<PriceRow> rows;
    QSet<qint64> seen;
    for (const QJsonValue &value : body) {
        if (!value.isObject())
            throw HttpError::badRequest(QStringLiteral("Cada item da lista deve ser um objeto."));
        const JsonFields row(value.toObject());
        const qint64 codProduto = row.integer(QStringLiteral("codProduto"), 0);
        if (codProduto <= 0)
            throw HttpError::badRequest(QStringLiteral("O campo codProduto é obrigatório."));
        if (seen.contains(codProduto))
            throw HttpError::badRequest(
                QStringLiteral("O produto %1 aparece mais de uma vez.").arg(codProduto));
        seen.insert(codProduto);
        if (row.integer(QStringLiteral("codTabelacao"), codTabelacao) != codTabelacao)
            throw HttpError::badRequest(
                QStringLiteral("O campo codTabelacao difere da tabela informada no endereço."));
        QVariant preco;
        if (const std::optional<qint64> cents = row.money(QStringLiteral("precoTabelacao"))) {
            if (*cents < 0)
                throw HttpError::badRequest(QStringLiteral("O campo precoTabelacao não pode ser negativo."));
            preco = *cents;
        }
        rows << PriceRow{codProduto, preco};
    }
    return rows;
}
} // namespace

TabelacoesRoutes::TabelacoesRoutes(Database &database)
    : m_database(database)
{
}

void TabelacoesRoutes::registerRoutes(Router &router)
{
    router.get(
        "/api/Tabelacoes/v1", kRead,
        [this](const HttpRequest &req, HttpResponse &res, const Caller &caller) {
            const ListQuery list = ListQuery::parse(
                req, kSortable, QStringLiteral("LOWER(des_tabelacao) ASC"), QStringLiteral("cod_tabelacao"));
            SqlFilter filter;
            filter.addEquals(QStringLiteral("cod_empresa"), caller.companyId);
            // defFilter takes precedence over the search parameter when both are given.
            const QString search =
                list.defFilter().isEmpty() ? list.param(QStringLiteral("search")) : list.defFilter();
            if (!search.isEmpty()) {
                bool isCode = false;
                // For search "12" the filter matches code 12 or any description containing "12";
                // for "kg" the text does not parse, so the code is compared with -1.
                const qint64 code = search.toLongLong(&isCode);
                filter.add(QStringLiteral("LOWER(des_tabelacao) LIKE ? ESCAPE '\\' OR cod_tabelacao = ?"),
                           {SqlFilter::likePattern(search), isCode ? code : -1});
            }
            if (!list.param(QStringLiteral("desTabelacao")).isEmpty())
                filter.addContains({QStringLiteral("des_tabelacao")},
                                   list.param(QStringLiteral("desTabelacao")));
            // The kind filter is made upper case first, so "a" and "A" both pass.
            const QString tipo = list.param(QStringLiteral("flgTipo")).toUpper();
            if (!tipo.isEmpty()) {
                if (tipo != u"A" && tipo != u"C")
                    throw HttpError::badRequest(QStringLiteral("O filtro flgTipo aceita apenas A ou C."));
                filter.addEquals(QStringLiteral("flg_tipo"), tipo);
            }
            // Only a non-empty flag value adds the filter; otherwise active and inactive tables
            // are both listed.
            if (const QString active = list.flagParam(QStringLiteral("isActive")); !active.isEmpty())
                filter.addEquals(QStringLiteral("is_active"), active);

            auto lease = m_database.lease();
            qint64 total = 0;
            // fetch fills total with the count of all matching rows, which pagination needs
            // alongside the current page.
            QSqlQuery query = list.fetch(lease.db(), kColumns, QStringLiteral("tabelacoes"), filter, &total);
            QJsonArray rows;
            while (query.next())
                rows.append(tabelacaoRow(query));
            ApiReply::page(res, rows, list.pagination(total),
                           QStringLiteral("Tabelas de preço carregadas com sucesso."));
        });

    // Answers compact options (recordId, code, description, details) for pickers rather than full
    // table records.
    router.get("/api/Tabelacoes/v1/queryForFilter", kRead,
               [this](const HttpRequest &req, HttpResponse &res, const Caller &caller) {
                   // Asked without paging by the customer editor: all tables by default.
                   const ListQuery list =
                       ListQuery::parse(req, kOptionSortable, QStringLiteral("LOWER(des_tabelacao) ASC"),
                                        QStringLiteral("cod_tabelacao"), ListQuery::kMaxItemsPerPage);
                   SqlFilter filter;
                   filter.addEquals(QStringLiteral("cod_empresa"), caller.companyId);
                   // Only active tables are offered for linking.
                   filter.addEquals(QStringLiteral("is_active"), QStringLiteral("Y"));
                   if (!list.defFilter().isEmpty())
                       filter.addContains({QStringLiteral("des_tabelacao")}, list.defFilter());
                   auto lease = m_database.lease();
                   qint64 total = 0;
                   QSqlQuery query =
                       list.fetch(lease.db(), QStringLiteral("cod_tabelacao, des_tabelacao, flg_tipo"),
                                  QStringLiteral("tabelacoes"), filter, &total);
                   QJsonArray rows;
                   while (query.next()) {
                       const qint64 cod = query.value(0).toLongLong();
                       // details shows Crédito for kind C and Avulso for any other value.
                       rows.append(QJsonObject{{"recordId", cod},
                                               {"code", QString::number(cod)},
                                               {"description", query.value(1).toString()},
                                               {"details", query.value(2).toString() == u"C"
                                                               ? QStringLiteral("Crédito")
                                                               : QStringLiteral("Avulso")}});
                   }
                   ApiReply::page(res, rows, list.pagination(total),
                                  QStringLiteral("Tabelas de preço carregadas com sucesso."));
               });

    // The single-table read answers the bare record: the client reads the
    // table's fields at the top level of the body.
    router.get(R"(/api/Tabelacoes/v1/(\d+))", kRead,
               [this](const HttpRequest &req, HttpResponse &res, const Caller &caller) {
                   auto lease = m_database.lease();
                   // idParam reads the numeric id that the route pattern captured; unlike the
                   // other reads, the record is not wrapped in an array.
                   ApiReply::bare(res, readTabelacao(lease.db(), caller.companyId, Router::idParam(req)));
               });

    router.post("/api/Tabelacoes/v1", kWrite,
                [this](const HttpRequest &req, HttpResponse &res, const Caller &caller) {
                    // The body is fully validated before a database lease is taken.
                    const TabelacaoInput input = parseTabelacao(JsonFields(JsonBody::object(req)));
                    auto lease = m_database.lease();
                    QSqlQuery insert = Sql::exec(
                        lease.db(),
                        QStringLiteral("INSERT INTO tabelacoes (cod_empresa, des_tabelacao, preco_total_kg, "
                                       "flg_tipo, observacao,"
                                       " is_active, created_at, updated_by) VALUES (?, ?, ?, ?, ?, ?, ?, ?) RETURNING cod_tabelacao"),
                        {caller.companyId, input.desTabelacao, input.precoTotalKg, input.flgTipo,
                         input.observacao, input.isActive, Sql::now(), caller.username});
                    // The table is read back by the id the insert RETURNING gave, so the reply
                    // shows stored values such as created_at, with status 201.
                    ApiReply::ok(
                        res, QJsonArray{readTabelacao(lease.db(), caller.companyId, Sql::insertedId(insert))},
                        QStringLiteral("Tabela de preço cadastrada com sucesso."), 201);
                });

    router.put(R"(/api/Tabelacoes/v1/(\d+))", kWrite,
               [this](const HttpRequest &req, HttpResponse &res, const Caller &caller) {
                   const qint64 codTabelacao = Router::idParam(req);
                   const TabelacaoInput input = parseTabelacao(JsonFields(JsonBody::object(req)));
                   auto lease = m_database.lease();
                   // The read, the update and the customer touch all run in this transaction, so
                   // they are committed together or not at all.
                   Sql::Transaction transaction(lease.db());
                   // Reading first both answers 404 for an unknown table before any write and
                   // keeps the old name and kind for the comparison below.
                   const QJsonObject before = readTabelacao(lease.db(), caller.companyId, codTabelacao);
                   Sql::exec(lease.db(),
                             QStringLiteral("UPDATE tabelacoes SET des_tabelacao = ?, preco_total_kg = ?, "
                                            "flg_tipo = ?, observacao = ?,"
                                            " is_active = ?, updated_at = ?, updated_by = ? WHERE "
                                            "cod_tabelacao = ? AND cod_empresa = ?"),
                             {input.desTabelacao, input.precoTotalKg, input.flgTipo, input.observacao,
                              input.isActive, Sql::now(), caller.username, codTabelacao, caller.companyId});
                   // The linked customers' records show the table's name and kind.
                   if (before.value(QStringLiteral("desTabelacao")).toString() != input.desTabelacao ||
                       before.value(QStringLiteral("flgTipo")).toString() != input.flgTipo)
                       ClienteChanges(lease.db(), caller.companyId).touchLinkedTo(codTabelacao);
                   transaction.commit();
                   ApiReply::ok(res, QJsonArray{readTabelacao(lease.db(), caller.companyId, codTabelacao)},
                                QStringLiteral("Tabela de preço atualizada com sucesso."));
               });

    router.del(
        R"(/api/Tabelacoes/v1/(\d+))", kWrite,
        [this](const HttpRequest &req, HttpResponse &res, const Caller &caller) {
            const qint64 codTabelacao = Router::idParam(req);
            auto lease = m_database.lease();
            // Called only for its 404 when the table is not the caller's; the record it returns is
            // dropped.
            readTabelacao(lease.db(), caller.companyId, codTabelacao);
            // Any customer link blocks the deletion, e.g. a table linked to 3 customers answers
            // 409 naming that count.
            QSqlQuery linked = Sql::exec(
                lease.db(), QStringLiteral("SELECT COUNT(*) FROM cliente_tabelacoes WHERE cod_tabelacao = ?"),
                {codTabelacao});
            linked.next();
            if (const qint64 customers = linked.value(0).toLongLong(); customers > 0) {
                throw HttpError::conflict(
                    QStringLiteral("A tabela de preço está vinculada a %1 cliente(s) e não pode ser excluída."
                                   " Desative-a ou troque a tabela desses clientes.")
                        .arg(customers));
            }
            // finish() releases the count query's result before the DELETE runs on the same
            // connection.
            linked.finish();
            Sql::exec(lease.db(),
                      QStringLiteral("DELETE FROM tabelacoes WHERE cod_tabelacao = ? AND cod_empresa = ?"),
                      {codTabelacao, caller.companyId});
            ApiReply::ok(res, QJsonValue::Null, QStringLiteral("Tabela de preço excluída com sucesso."));
        });

    router.post(
        R"(/api/Tabelacoes/v1/AtualizarProdutos/(\d+))", kWrite,
        [this](const HttpRequest &req, HttpResponse &res, const Caller &caller) {
            const qint64 codTabelacao = Router::idParam(req);
            // The array is parsed and checked before a lease is taken, so a malformed list touches
            // nothing.
            const QList<PriceRow> rows = parsePriceRows(JsonBody::array(req), codTabelacao);
            auto lease = m_database.lease();
            readTabelacao(lease.db(), caller.companyId, codTabelacao);
            // Every product must belong to the caller's company; the first one that does not
            // aborts with 400 before the transaction starts.
            for (const PriceRow &row : rows) {
                QSqlQuery product = Sql::exec(
                    lease.db(),
                    QStringLiteral("SELECT 1 FROM produtos WHERE cod_produto = ? AND cod_empresa = ?"),
                    {row.codProduto, caller.companyId});
                if (!product.next())
                    throw HttpError::badRequest(
                        QStringLiteral("Produto %1 não encontrado.").arg(row.codProduto));
            }
            Sql::Transaction transaction(lease.db());
            // The table's prices are replaced as a whole: products missing from the list lose
            // their price here, and an empty list leaves the table with no products.
            Sql::exec(lease.db(), QStringLiteral("DELETE FROM tabelacao_produtos WHERE cod_tabelacao = ?"),
                      {codTabelacao});
            for (const PriceRow &row : rows) {
                Sql::exec(lease.db(),
                          QStringLiteral("INSERT INTO tabelacao_produtos (cod_tabelacao, cod_produto, preco) "
                                         "VALUES (?, ?, ?)"),
                          {codTabelacao, row.codProduto, row.preco});
            }
            // The table's updated_at and updated_by record the price change, even though its own
            // columns are unchanged.
            Sql::exec(lease.db(),
                      QStringLiteral(
                          "UPDATE tabelacoes SET updated_at = ?, updated_by = ? WHERE cod_tabelacao = ?"),
                      {Sql::now(), caller.username, codTabelacao});
            transaction.commit();
            ApiReply::ok(res, QJsonArray{readTabelacao(lease.db(), caller.companyId, codTabelacao)},
                         QStringLiteral("Produtos da tabela de preço atualizados com sucesso."));
        });
}
