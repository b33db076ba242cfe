/*
 * Serves the product catalogue of the caller's company: a list with search and filters, a single
 * read, create, replace and delete. Every query pairs cod_produto with cod_empresa, so a product
 * of another company reads as not found. readProduto is both the single-record reply and the
 * existence check that replace and delete run before writing. parseProduto validates the body
 * shared by create and replace. Prices travel as integer amounts through Money, and a missing
 * price is kept as null rather than zero.
 */
#include "resources/ProdutosRoutes.h"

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

#include <QJsonArray>
#include <QJsonObject>

using namespace PageCatalog;

namespace {
// Price tables, order entry and the order screens all look products up.
const Access kRead = Access::read({kProdutos, kTabelasPreco, kNovoPedido, kPedidos});
// Only the product page may create, change or delete; the other pages in kRead only read.
const Access kWrite = Access::write({kProdutos});

// produtoRow reads these columns by position, so their order here and the indexes there must
// change together.
const QString kColumns = QStringLiteral(
    "cod_produto, des_produto, preco_padrao, url_imagem, is_active, created_at, updated_at, updated_by");

// A product without a price sorts as -1, below every stored price, since parseProduto refuses
// negative ones; in ascending order, unpriced products come first.
const QHash<QString, QString> kSortable{
    {QStringLiteral("codProduto"), QStringLiteral("cod_produto")},
    {QStringLiteral("desProduto"), QStringLiteral("LOWER(des_produto)")},
    {QStringLiteral("precoPadrao"), QStringLiteral("COALESCE(preco_padrao, -1)")},
    {QStringLiteral("isActive"), QStringLiteral("is_active")},
    {QStringLiteral("createdAt"), QStringLiteral("created_at")},
    {QStringLiteral("updatedAt"), QStringLiteral("updated_at")},
};

// Builds the JSON record from a row selected with kColumns, reading each column by its index.
QJsonObject produtoRow(const QSqlQuery &query)
{
    // A null price is returned as JSON null instead of zero, so "no standard price" and a price of
    // 0 stay distinct.
    const QVariant price = query.value(2);
    return QJsonObject{
        {"codProduto", query.value(0).toLongLong()},
        {"desProduto", query.value(1).toString()},
        {"precoPadrao", price.isNull() ? QJsonValue(QJsonValue::Null) : Money::toJson(price.toLongLong())},
        {"urlImagem", query.value(3).toString()},
        {"isActive", query.value(4).toString()},
        {"createdAt", query.value(5).toString()},
        {"updatedAt", query.value(6).toString()},
        {"updatedBy", query.value(7).toString()}};
}

// Throws not found when the code is unknown or belongs to another company; otherwise returns the
// record as the list shows it.
QJsonObject readProduto(QSqlDatabase &db, qint64 companyId, qint64 codProduto)
{
    QSqlQuery query = Sql::exec(
        db, QStringLiteral("SELECT %1 FROM produtos WHERE cod_produto = ? AND cod_empresa = ?").arg(kColumns),
        {codProduto, companyId});
    if (!query.next())
        throw HttpError::notFound(QStringLiteral("Produto não encontrado."));
    return produtoRow(query);
}

// The validated body of create and replace. precoPadrao is left empty when the body has no price,
// and that empty value is what the INSERT and UPDATE bind.
struct ProdutoInput
{
    QString desProduto;
    QVariant precoPadrao;
    QString urlImagem;
    QString isActive;
};

ProdutoInput parseProduto(const JsonFields &body)
{
    ProdutoInput input;
    input.desProduto = body.requiredText(QStringLiteral("desProduto"));
    // Only a price below zero is refused; zero is accepted.
    if (const std::optional<qint64> price = body.money(QStringLiteral("precoPadrao"))) {
        if (*price < 0)
            throw HttpError::badRequest(QStringLiteral("O campo precoPadrao não pode ser negativo."));
        input.precoPadrao = *price;
    }
    input.urlImagem = body.optionalText(QStringLiteral("urlImagem"), 500);
    if (!input.urlImagem.isEmpty() && !input.urlImagem.startsWith(u"http://") &&
        !input.urlImagem.startsWith(u"https://"))
        throw HttpError::badRequest(QStringLiteral("O campo urlImagem deve ser um endereço http ou https."));
    // isActive accepts Y or N. A body without it gives Y, on replace as well as on create.
    input.isActive = body.code(QStringLiteral("isActive"), {QStringLiteral("Y"), QStringLiteral("N")},
                               QStringLiteral("Y"));
    return input;
}
} // namespace

ProdutosRoutes::ProdutosRoutes(Database &database)
    : m_database(database)
{
}

void ProdutosRoutes::registerRoutes(Router &router)
{
    router.get(
        "/api/Produtos/v1", kRead,
        [this](const HttpRequest &req, HttpResponse &res, const Caller &caller) {
            const ListQuery list = ListQuery::parse(req, kSortable, QStringLiteral("LOWER(des_produto) ASC"),
                                                    QStringLiteral("cod_produto"));
            SqlFilter filter;
            filter.addEquals(QStringLiteral("cod_empresa"), caller.companyId);
            if (!list.defFilter().isEmpty()) {
                // The search box takes a description or a product code.
                bool isCode = false;
                // A number typed in the box matches either a description containing it or that
                // exact code. Any other text binds -1 in place of a code, keeping one statement
                // shape for both cases.
                const qint64 code = list.defFilter().toLongLong(&isCode);
                filter.add(QStringLiteral("LOWER(des_produto) LIKE ? ESCAPE '\\' OR cod_produto = ?"),
                           {SqlFilter::likePattern(list.defFilter()), isCode ? code : -1});
            }
            // desProduto narrows by containment, on top of the free search.
            if (!list.param(QStringLiteral("desProduto")).isEmpty())
                filter.addContains({QStringLiteral("des_produto")}, list.param(QStringLiteral("desProduto")));
            if (!list.param(QStringLiteral("codProduto")).isEmpty()) {
                bool ok = false;
                // A non-numeric codProduto is refused rather than ignored.
                const qint64 code = list.param(QStringLiteral("codProduto")).toLongLong(&ok);
                if (!ok)
                    throw HttpError::badRequest(QStringLiteral("O filtro codProduto deve ser um número."));
                filter.addEquals(QStringLiteral("cod_produto"), code);
            }
            // An empty isActive leaves both active and inactive products in the list.
            if (const QString active = list.flagParam(QStringLiteral("isActive")); !active.isEmpty())
                filter.addEquals(QStringLiteral("is_active"), active);

            auto lease = m_database.lease();
            qint64 total = 0;
            QSqlQuery query = list.fetch(lease.db(), kColumns, QStringLiteral("produtos"), filter, &total);
            QJsonArray rows;
            while (query.next())
                rows.append(produtoRow(query));
            ApiReply::page(res, rows, list.pagination(total),
                           QStringLiteral("Produtos carregados com sucesso."));
        });

    router.get(R"(/api/Produtos/v1/(\d+))", kRead,
               [this](const HttpRequest &req, HttpResponse &res, const Caller &caller) {
                   auto lease = m_database.lease();
                   ApiReply::ok(res,
                                QJsonArray{readProduto(lease.db(), caller.companyId, Router::idParam(req))},
                                QStringLiteral("Produto carregado com sucesso."));
               });

    router.post(
        "/api/Produtos/v1", kWrite,
        [this](const HttpRequest &req, HttpResponse &res, const Caller &caller) {
            const ProdutoInput input = parseProduto(JsonFields(JsonBody::object(req)));
            auto lease = m_database.lease();
            // RETURNING yields the new code, which Sql::insertedId reads. The stored row is then
            // read back, so the reply shows what the database kept, including created_at.
            QSqlQuery insert = Sql::exec(
                lease.db(),
                QStringLiteral(
                    "INSERT INTO produtos (cod_empresa, des_produto, preco_padrao, url_imagem, is_active,"
                    " created_at, updated_by) VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING cod_produto"),
                {caller.companyId, input.desProduto, input.precoPadrao, input.urlImagem, input.isActive,
                 Sql::now(), caller.username});
            ApiReply::ok(res, QJsonArray{readProduto(lease.db(), caller.companyId, Sql::insertedId(insert))},
                         QStringLiteral("Produto cadastrado com sucesso."), 201);
        });

    router.put(
        R"(/api/Produtos/v1/(\d+))", kWrite,
        [this](const HttpRequest &req, HttpResponse &res, const Caller &caller) {
            const qint64 codProduto = Router::idParam(req);
            const ProdutoInput input = parseProduto(JsonFields(JsonBody::object(req)));
            auto lease = m_database.lease();
            // Confirms that the product exists in the company first, because an UPDATE that
            // matches no row does not fail on its own.
            readProduto(lease.db(), caller.companyId, codProduto);
            Sql::exec(
                lease.db(),
                QStringLiteral(
                    "UPDATE produtos SET des_produto = ?, preco_padrao = ?, url_imagem = ?, is_active = ?,"
                    " updated_at = ?, updated_by = ? WHERE cod_produto = ? AND cod_empresa = ?"),
                {input.desProduto, input.precoPadrao, input.urlImagem, input.isActive, Sql::now(),
                 caller.username, codProduto, caller.companyId});
            // Reads the row back so the reply carries the new updated_at and updated_by.
            ApiReply::ok(res, QJsonArray{readProduto(lease.db(), caller.companyId, codProduto)},
                         QStringLiteral("Produto atualizado com sucesso."));
        });

    router.del(R"(/api/Produtos/v1/(\d+))", kWrite,
               [this](const HttpRequest &req, HttpResponse &res, const Caller &caller) {
                   const qint64 codProduto = Router::idParam(req);
                   auto lease = m_database.lease();
                   // Gives not found for an unknown product before the usage check runs.
                   readProduto(lease.db(), caller.companyId, codProduto);
                   // Looks at order items by product code alone; any single match blocks the
                   // delete, and LIMIT 1 stops at the first match.
                   QSqlQuery used = Sql::exec(
                       lease.db(), QStringLiteral("SELECT 1 FROM pedido_itens WHERE cod_produto = ? LIMIT 1"),
                       {codProduto});
                   if (used.next())
                       throw HttpError::conflict(QStringLiteral(
                           "O produto consta em pedidos e não pode ser excluído; desative-o em vez disso."));
                   // Releases the SELECT's result before the DELETE runs on the same connection.
                   used.finish();
                   Sql::exec(lease.db(),
                             QStringLiteral("DELETE FROM produtos WHERE cod_produto = ? AND cod_empresa = ?"),
                             {codProduto, caller.companyId});
                   // A delete replies with null data; the row is gone.
                   ApiReply::ok(res, QJsonValue::Null, QStringLiteral("Produto excluído com sucesso."));
               });
}
