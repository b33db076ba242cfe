#include "resources/PedidosRoutes.h"
#include "resources/WriteReplay.h"

#include "auth/PageCatalog.h"
#include "http/ApiReply.h"
#include "http/HttpError.h"
#include "http/HttpRequest.h"
#include "http/JsonBody.h"
#include "http/ListQuery.h"
#include "http/Router.h"
#include "http/SqlFilter.h"
#include "orders/ChangeLog.h"
#include "orders/EntregaStore.h"
#include "orders/OrderCodes.h"
#include "orders/PedidoStore.h"
#include "payments/PaymentLedger.h"
#include "platform/Database.h"
#include "platform/KeptCounts.h"
#include "platform/Sql.h"

#include <QJsonArray>
#include <algorithm>

using namespace PageCatalog;

namespace {
// The production panel, the conference and the charging dialog read orders too.
const Access kRead = Access::read({kPedidos, kNovoPedido, kPainelProducao, kConferencia, kPagamentos});
const Access kCreate = Access::write({kNovoPedido});
const Access kUpdate = Access::write({kPedidos, kNovoPedido});
const Access kDelete = Access::write({kPedidos});

const QHash<QString, QString> kSortable{
    {QStringLiteral("rol"), QStringLiteral("p.rol")},
    {QStringLiteral("nomeCliente"), QStringLiteral("LOWER(p.nome_cliente)")},
    {QStringLiteral("valor"), QStringLiteral("p.valor_total")},
    {QStringLiteral("valorTotal"), QStringLiteral("p.valor_total")},
    {QStringLiteral("dtaEmissao"), QStringLiteral("p.dta_emissao")},
    {QStringLiteral("dtaPrazo"), QStringLiteral("p.dta_prazo")},
    {QStringLiteral("dtaConclusao"), QStringLiteral("p.dta_conclusao")},
    {QStringLiteral("flgSituacaoPedido"), QStringLiteral("p.flg_situacao_pedido")},
    {QStringLiteral("flgSituacaoPagamento"), QStringLiteral("p.flg_situacao_pagamento")},
    {QStringLiteral("flgFormaEntrega"), QStringLiteral("p.flg_forma_entrega")},
    {QStringLiteral("createdAt"), QStringLiteral("p.created_at")},
};

void addCodeFilter(SqlFilter &filter, const ListQuery &list, const QString &key, const QString &column,
                   const QStringList &allowed)
{
    const QString value = list.param(key).toUpper();
    if (value.isEmpty())
        return;
    if (!allowed.contains(value))
        throw HttpError::badRequest(
            QStringLiteral("O filtro %1 aceita apenas %2.").arg(key, allowed.join(QStringLiteral(", "))));
    filter.addEquals(column, value);
}

void addNumberFilter(SqlFilter &filter, const ListQuery &list, const QString &key, const QString &column)
{
    const QString text = list.param(key);
    if (text.isEmpty())
        return;
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    if (!ok || number <= 0)
        throw HttpError::badRequest(
            QStringLiteral("O filtro %1 deve ser um número inteiro positivo.").arg(key));
    filter.addEquals(column, number);
}

// The free search matches a ROL (by its leading digits), the customer's name
// or the status, by code or text.
//
// Searches are served by indexes where they can be. A ROL begins with the
// digits n when it lies in one of the ranges [n, n], [n0, n9], [n00, n99]...,
// each read from the (company, ROL) index; a name holds digits only if it
// holds a digit at all, which few names do and a partial index lists; any
// other text of three characters or more is looked up in the trigram index
// of the names where there is one: on SQLite FTS5's (which finds a few
// more, its case folding reaching further than LOWER) before the usual test,
// on PostgreSQL pg_trgm's, which serves that test itself. Each alternative
// then names the company, so that the database reads each from its index
// and joins the keys, instead of testing every order of the company.
bool allDigits(const QString &text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool searchesByIndex(const QString &text, bool textIndexed)
{
    return allDigits(text) || (textIndexed && SqlFilter::trigramSearchable(text));
}

void addSearch(SqlFilter &filter, const QString &text, qint64 companyId, const QSqlDatabase &db,
               bool textIndexed)
{
    const QString nameMatches = QStringLiteral("LOWER(p.nome_cliente) LIKE ? ESCAPE '\\'");
    const bool indexed = searchesByIndex(text, textIndexed);
    QStringList alternatives;
    QVariantList binds;
    if (allDigits(text)) {
        alternatives << QStringLiteral("(p.cod_empresa = ? AND p.%1 AND %2)")
                            .arg(PedidoStore::nameHasDigit(db), nameMatches);
        binds << companyId << SqlFilter::likePattern(text);
        // A ROL is written without leading zeros; ROLs beyond 10^17 are
        // not reached by a counter that counts orders.
        bool inRange = false;
        const qint64 number = text.toLongLong(&inRange);
        if (inRange && !text.startsWith(u'0')) {
            constexpr qint64 kLastRange = 100'000'000'000'000'000;
            for (qint64 low = number, high = number; low < kLastRange; low *= 10, high = high * 10 + 9) {
                alternatives << QStringLiteral("(p.cod_empresa = ? AND p.rol BETWEEN ? AND ?)");
                binds << companyId << low << high;
            }
        }
    } else if (indexed && Sql::isPostgres(db)) {
        // Not plain digits, so no ROL is written so (nor a signed number).
        // PostgreSQL's trigram index serves the test itself.
        alternatives << QStringLiteral("(p.cod_empresa = ? AND %1)").arg(nameMatches);
        binds << companyId << SqlFilter::likePattern(text);
    } else if (indexed) {
        // As above. The company unindexed here too: the index's matches are
        // the way in.
        alternatives << QStringLiteral("(+p.cod_empresa = ? AND p.id_pedido IN (SELECT rowid FROM pedidos_busca"
                                       " WHERE pedidos_busca MATCH ?) AND %1)")
                            .arg(nameMatches);
        binds << companyId << SqlFilter::trigramQuery({QStringLiteral("nome_cliente")}, text)
              << SqlFilter::likePattern(text);
    } else {
        alternatives << nameMatches;
        binds << SqlFilter::likePattern(text);
    }
    for (const QString &code : OrderCodes::statusesMatching(text)) {
        if (indexed) {
            alternatives << QStringLiteral("(p.cod_empresa = ? AND p.flg_situacao_pedido = ?)");
            binds << companyId << code;
        } else {
            alternatives << QStringLiteral("p.flg_situacao_pedido = ?");
            binds << code;
        }
    }
    filter.add(alternatives.join(QStringLiteral(" OR ")), binds);
}

// While nothing but the status narrows the list, the database keeps its
// count (KeptCounts), and a later page in ROL order starts from the block
// of ROLs that holds its first row instead of walking every order above
// it. So does the first page of a status on PostgreSQL: the newest orders
// are mostly in another status (in progress) than the most of them (done),
// and PostgreSQL, sure from its statistics that the done ones are
// everywhere, walks the ROL index past every newer order to find them.
// SQLite, with no statistics, reads the status's own index, and the
// block sum would only add to that. Other filters and orders count and
// walk their rows.
ListShortcut keptCounts(const ListQuery &list, QSqlDatabase &db, qint64 companyId)
{
    ListShortcut shortcut;
    if (!list.filteredOnlyBy({QStringLiteral("flgSituacaoPedido")}))
        return shortcut;
    const QString status = list.param(QStringLiteral("flgSituacaoPedido")).toUpper();
    const KeptCounts::Statement count = KeptCounts::orders(companyId, status);
    shortcut.count = count.sql;
    shortcut.countBinds = count.binds;
    if (list.inDefaultOrder() && (list.offset() > 0 || (!status.isEmpty() && Sql::isPostgres(db)))) {
        const KeptCounts::PageStart start = KeptCounts::orderPageStart(db, companyId, status, list.offset());
        shortcut.start = QStringLiteral("p.rol < ?");
        shortcut.startBinds = {start.below};
        shortcut.skipped = start.skipped;
    }
    return shortcut;
}
} // namespace

PedidosRoutes::PedidosRoutes(Database &database, const Clock &clock)
    : m_database(database)
    , m_clock(clock)
{
}

void PedidosRoutes::registerRoutes(Router &router)
{
    router.get(
        "/api/Pedidos/v1", kRead,
        [this](const HttpRequest &req, HttpResponse &res, const Caller &caller) {
            // ROLs are unique in the company, which every list is narrowed to.
            const ListQuery list =
                ListQuery::parse(req, kSortable, QStringLiteral("p.rol DESC"), QStringLiteral("p.id_pedido"))
                    .withUniqueSort(QStringLiteral("p.rol"));
            auto lease = m_database.lease();
            SqlFilter filter;
            if (searchesByIndex(list.defFilter(), m_database.textIndexed())) {
                // Each alternative of the search names the company; kept out
                // of the choice of index here (the unary plus), the company
                // leaves SQLite, which has no statistics, the search's own
                // indexes to read, where it would walk every order of the
                // company.
                filter.add(QStringLiteral("+p.cod_empresa = ?"), {caller.companyId});
            } else {
                filter.addEquals(QStringLiteral("p.cod_empresa"), caller.companyId);
            }
            if (!list.defFilter().isEmpty())
                addSearch(filter, list.defFilter(), caller.companyId, lease.db(), m_database.textIndexed());
            addCodeFilter(filter, list, QStringLiteral("flgSituacaoPedido"),
                          QStringLiteral("p.flg_situacao_pedido"), {"E", "S", "C"});
            addCodeFilter(filter, list, QStringLiteral("flgSituacaoPagamento"),
                          QStringLiteral("p.flg_situacao_pagamento"), {"P", "C", "I"});
            addCodeFilter(filter, list, QStringLiteral("flgFormaEntrega"),
                          QStringLiteral("p.flg_forma_entrega"), {"R", "E", "N"});
            addNumberFilter(filter, list, QStringLiteral("codCliente"), QStringLiteral("p.cod_cliente"));
            addNumberFilter(filter, list, QStringLiteral("rol"), QStringLiteral("p.rol"));

            PaymentLedger(lease.db(), caller.companyId, m_clock).settleDue();
            qint64 total = 0;
            QSqlQuery query = list.fetch(lease.db(), PedidoStore::kListColumns, QStringLiteral("pedidos p"),
                                         filter, &total, {}, keptCounts(list, lease.db(), caller.companyId));
            QJsonArray rows;
            while (query.next())
                rows.append(PedidoStore::listRow(query));
            ApiReply::page(res, rows, list.pagination(total),
                           QStringLiteral("Pedidos carregados com sucesso."));
        });

    router.get("/api/Pedidos/v1/proximoRol", kRead,
               [this](const HttpRequest &, HttpResponse &res, const Caller &caller) {
                   auto lease = m_database.lease();
                   ApiReply::ok(res, PedidoStore(lease.db(), caller.companyId, m_clock).nextRol(),
                                QStringLiteral("Próximo ROL obtido com sucesso."));
               });

    router.get(R"(/api/Pedidos/v1/(\d+))", kRead,
               [this](const HttpRequest &req, HttpResponse &res, const Caller &caller) {
                   auto lease = m_database.lease();
                   PaymentLedger(lease.db(), caller.companyId, m_clock).settleDue();
                   PedidoStore store(lease.db(), caller.companyId, m_clock);
                   ApiReply::ok(res, QJsonArray{store.read(Router::idParam(req))},
                                QStringLiteral("Pedido carregado com sucesso."));
               });

    router.get(R"(/api/Pedidos/v1/(\d+)/entregas)", kRead,
               [this](const HttpRequest &req, HttpResponse &res, const Caller &caller) {
                   auto lease = m_database.lease();
                   const PedidoStore::Order order =
                       PedidoStore(lease.db(), caller.companyId, m_clock).find(Router::idParam(req));
                   ApiReply::ok(res, EntregaStore(lease.db()).list(order.id),
                                QStringLiteral("Entregas carregadas com sucesso."));
               });

    router.post("/api/Pedidos/v1", kCreate,
                [this](const HttpRequest &req, HttpResponse &res, const Caller &caller) {
                    const PedidoInput input = PedidoInput::parse(JsonFields(JsonBody::object(req)), true);
                    auto lease = m_database.lease();
                    PedidoStore store(lease.db(), caller.companyId, m_clock);
                    ChangeLog log(lease.db(), m_clock);
                    // What a new order reads (its customer, address) it locks,
                    // and its ROL comes from the company's counter row, which
                    // creates take one after the other: two creates on
                    // different instances wait for each other there instead
                    // of failing and starting over as serializable ones would.
                    // A create that fails gives its number back with the
                    // rest, so numbers stay consecutive.
                    WriteReplay replay(lease.db(), m_clock, caller, req);
                    if (replay.answered(res))
                        return;
                    Sql::Transaction transaction(lease.db(), Sql::Isolation::ReadCommitted);
                    QJsonObject customer;
                    const PedidoStore::Order order = store.create(input, caller.username, log, &customer);
                    ApiReply::ok(res, store.read(order.rol, &customer), QStringLiteral("Pedido criado com sucesso."),
                                 201);
                    replay.remember(res);
                    transaction.commit();
                });

    router.put(
        R"(/api/Pedidos/v1/(\d+))", kUpdate,
        [this](const HttpRequest &req, HttpResponse &res, const Caller &caller) {
            const qint64 rol = Router::idParam(req);
            const PedidoInput input = PedidoInput::parse(JsonFields(JsonBody::object(req)), false);
            auto lease = m_database.lease();
            PedidoStore store(lease.db(), caller.companyId, m_clock);
            PaymentLedger ledger(lease.db(), caller.companyId, m_clock);
            ChangeLog log(lease.db(), m_clock);
            Sql::Transaction transaction(lease.db());
            const PedidoStore::Order order = store.find(rol);
            store.update(order, input, caller.username, log);
            const PedidoStore::Order updated = store.find(rol);
            if (ledger.paid(rol) > updated.valorTotal)
                throw HttpError::conflict(
                    QStringLiteral("O novo total fica abaixo do que já foi pago; estorne pagamentos antes."));
            ledger.refresh(updated, caller.username, QStringLiteral("Total do pedido alterado"));
            transaction.commit();
            ApiReply::ok(res, QJsonArray{store.read(rol)}, QStringLiteral("Pedido atualizado com sucesso."));
        });

    router.del(R"(/api/Pedidos/v1/(\d+))", kDelete,
               [this](const HttpRequest &req, HttpResponse &res, const Caller &caller) {
                   auto lease = m_database.lease();
                   PedidoStore store(lease.db(), caller.companyId, m_clock);
                   PaymentLedger ledger(lease.db(), caller.companyId, m_clock);
                   Sql::Transaction transaction(lease.db());
                   const PedidoStore::Order order = store.find(Router::idParam(req));
                   // Received money must be refunded first, so the books keep
                   // every real payment tied to a real order.
                   if (ledger.paid(order.rol) > 0)
                       throw HttpError::conflict(
                           QStringLiteral("O pedido tem pagamentos aprovados; estorne-os antes de excluir."));
                   ledger.cancelPending(order.rol);
                   store.remove(order);
                   transaction.commit();
                   ApiReply::ok(res, QJsonValue::Null, QStringLiteral("Pedido excluído com sucesso."));
               });
}
