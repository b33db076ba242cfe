/*
 * Plays a server that answers in alternative shapes (other field names, envelopes or none, lists
 * of one), on top of a ScriptedHttpPeer whose handler sends each request through answer(). The
 * constructor fills in-memory maps of customers, products and orders keyed by their codes.
 * answer() splits the path /api/<resource>/v1/... and hands each resource to a helper that reads
 * or changes those maps, with creates taking new codes from the m_next counters. List reads go
 * through page(), which slices by the query's pageNum and itemsPerPage, every JSON body goes out
 * through json(), and lastRequest() lets a test look at what the client sent.
 */
#include "OtherShapesPeer.h"

#include "api/JsonText.h"

#include <QJsonArray>
#include <QUrl>
#include <QUrlQuery>

namespace {

// One page permission under module 2, matching the single module in sessionUser(); the name serves
// as both controller and description.
QJsonObject pagina(int cod, const char *name, const char *flag)
{
    return {{QStringLiteral("codPagina"), cod},
            {QStringLiteral("codModulo"), 2},
            {QStringLiteral("controllerPagina"), QString::fromUtf8(name)},
            {QStringLiteral("desPagina"), QString::fromUtf8(name)},
            {QStringLiteral("flgAcesso"), QString::fromLatin1(flag)}};
}

// The signed-in user: no `nome` (its `username` stands in) and page flags
// in lower case.
QJsonObject sessionUser()
{
    // Every page carries the flag "e" except Pagamentos, which carries "q".
    const QJsonArray pages{pagina(1, "Clientes", "e"),  pagina(2, "Novo Pedido", "e"),
                           pagina(3, "Pedidos", "e"),   pagina(4, "Produtos", "e"),
                           pagina(5, "Tabelas de Preço", "e"), pagina(6, "Pagamentos", "q")};
    return {{QStringLiteral("idUsuario"), 7},
            {QStringLiteral("username"), QStringLiteral("balcao")},
            {QStringLiteral("email"), QStringLiteral("balcao@outro.local")},
            {QStringLiteral("lstModulos"),
             QJsonArray{QJsonObject{{QStringLiteral("codModulo"), 2},
                                    {QStringLiteral("desModulo"), QStringLiteral("Wash")},
                                    {QStringLiteral("lstPaginas"), pages}}}}};
}

// A customer whose fields all derive from its code: the address code is cod × 10, the phone ends
// in cod padded to four digits (cod 3 gives 99100-0003), and its only price table is kTabela,
// flagged as the default.
QJsonObject cliente(int cod)
{
    const QJsonObject endereco{{QStringLiteral("codEndereco"), cod * 10},
                               {QStringLiteral("codCliente"), cod},
                               {QStringLiteral("logradouro"), QStringLiteral("Rua das Flores")},
                               {QStringLiteral("numero"), QString::number(cod)},
                               {QStringLiteral("bairro"), QStringLiteral("Centro")},
                               {QStringLiteral("cidade"), QStringLiteral("Santos")},
                               {QStringLiteral("uf"), QStringLiteral("SP")},
                               {QStringLiteral("cep"), QStringLiteral("11010000")},
                               {QStringLiteral("flgEnderecoPadrao"), QStringLiteral("Y")},
                               {QStringLiteral("isActive"), QStringLiteral("Y")}};
    const QJsonObject tabela{{QStringLiteral("codTabelacao"), OtherShapesPeer::kTabela},
                             {QStringLiteral("desTabelacao"), QStringLiteral("Tabela Balcão")},
                             {QStringLiteral("flgPadrao"), QStringLiteral("Y")}};
    return {{QStringLiteral("codCliente"), cod},
            {QStringLiteral("nome"), QStringLiteral("Cliente Outro %1").arg(cod)},
            {QStringLiteral("celular"), QStringLiteral("(13) 99100-%1").arg(cod, 4, 10, QLatin1Char('0'))},
            {QStringLiteral("email"), QStringLiteral("cliente%1@outro.local").arg(cod)},
            {QStringLiteral("cpf"), QString()},
            {QStringLiteral("flgTipoCliente"), QStringLiteral("F")},
            {QStringLiteral("creditos"), 0},
            {QStringLiteral("isActive"), QStringLiteral("Y")},
            {QStringLiteral("lstEnderecos"), QJsonArray{endereco}},
            {QStringLiteral("lstTabelacoes"), QJsonArray{tabela}}};
}

// Products cost 20 plus their distance from kFirstProduto, so the first costs 20.0 and the next
// 21.0; kProdutoSemPreco instead takes kPrecoPadraoCents divided by 100.
double precoPadrao(int codProduto)
{
    return codProduto == OtherShapesPeer::kProdutoSemPreco ? double(OtherShapesPeer::kPrecoPadraoCents) / 100
                                                           : 20.0 + (codProduto - OtherShapesPeer::kFirstProduto);
}

QJsonObject produto(int cod)
{
    return {{QStringLiteral("codProduto"), cod},
            {QStringLiteral("desProduto"), QStringLiteral("Peça Outra %1").arg(cod)},
            {QStringLiteral("precoPadrao"), precoPadrao(cod)},
            {QStringLiteral("isActive"), QStringLiteral("Y")}};
}

// Every table is active, of type A and priced per kilo at 30.0; only kTabela also lists products,
// one with a table price of 18.0 and kProdutoSemPreco with a null table price while keeping its
// default price.
QJsonObject tabela(int cod)
{
    QJsonObject record{{QStringLiteral("codTabelacao"), cod},
                       {QStringLiteral("desTabelacao"), cod == OtherShapesPeer::kTabela
                                                            ? QStringLiteral("Tabela Balcão")
                                                            : QStringLiteral("Tabela Outra %1").arg(cod)},
                       {QStringLiteral("flgTipo"), QStringLiteral("A")},
                       {QStringLiteral("precoTotalKg"), 30.0},
                       {QStringLiteral("isActive"), QStringLiteral("Y")}};
    if (cod == OtherShapesPeer::kTabela) {
        const int priced = OtherShapesPeer::kFirstProduto;
        const int unpriced = OtherShapesPeer::kProdutoSemPreco;
        record.insert(QStringLiteral("lstProdutos"),
                      QJsonArray{QJsonObject{{QStringLiteral("codProduto"), priced},
                                             {QStringLiteral("desProduto"), produto(priced).value(QLatin1String("desProduto"))},
                                             {QStringLiteral("precoTabelacao"), 18.0},
                                             {QStringLiteral("precoPadrao"), precoPadrao(priced)}},
                                 QJsonObject{{QStringLiteral("codProduto"), unpriced},
                                             {QStringLiteral("desProduto"), produto(unpriced).value(QLatin1String("desProduto"))},
                                             {QStringLiteral("precoTabelacao"), QJsonValue::Null},
                                             {QStringLiteral("precoPadrao"), precoPadrao(unpriced)}}});
    }
    return record;
}

// An order under its alternative names: `valor` for the total, the customer
// as `cliente`, each item's name as `nome`, its price as `precoPadrao` and its
// photo as `urlImagem`.
QJsonObject pedido(int rol, int codCliente)
{
    const QJsonObject item{{QStringLiteral("item"), 1},
                           {QStringLiteral("codProduto"), OtherShapesPeer::kFirstProduto},
                           {QStringLiteral("nome"), QStringLiteral("Camisa social")},
                           {QStringLiteral("marca"), QStringLiteral("Aramis")},
                           {QStringLiteral("cor"), QStringLiteral("BRANCO")},
                           {QStringLiteral("flgTipoServico"), QStringLiteral("LS")},
                           {QStringLiteral("precoPadrao"), 45.5},
                           {QStringLiteral("urlImagem"), QString()}};
    // The customer's name is built by cliente() from the same code, as the records in m_clientes
    // are, and the order's valor equals its single item's price of 45.5.
    return {{QStringLiteral("rol"), rol},
            {QStringLiteral("cliente"), QJsonObject{{QStringLiteral("codCliente"), codCliente},
                                                    {QStringLiteral("nome"), cliente(codCliente).value(QLatin1String("nome"))}}},
            {QStringLiteral("valor"), 45.5},
            {QStringLiteral("dtaEmissao"), QStringLiteral("2026-12-01T13:00:00Z")},
            {QStringLiteral("dtaPrazo"), QStringLiteral("2026-12-03T00:00:00Z")},
            {QStringLiteral("flgSituacaoPedido"), QStringLiteral("E")},
            {QStringLiteral("flgSituacaoPagamento"), QStringLiteral("P")},
            {QStringLiteral("flgFormaEntrega"), QStringLiteral("R")},
            {QStringLiteral("isActive"), QStringLiteral("Y")},
            {QStringLiteral("lstProdutos"), QJsonArray{item}}};
}

// Any text that is not a decimal integer, an empty or missing query item included, reads as -1;
// page() lifts that to 1 with std::max, and the map lookups then find no record under it.
int number(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : -1;
}

} // namespace

OtherShapesPeer::OtherShapesPeer()
{
    // Each index makes one customer, one product and one order, and the orders cycle over the
    // first three customers: the order at index 4 belongs to kFirstCliente + 1.
    for (int i = 0; i < kRecords; ++i) {
        m_clientes.insert(kFirstCliente + i, cliente(kFirstCliente + i));
        m_produtos.insert(kFirstProduto + i, produto(kFirstProduto + i));
        m_pedidos.insert(kFirstRol + i, pedido(kFirstRol + i, kFirstCliente + i % 3));
    }
    m_peer.setHandler([this](const Request &request) { return answer(request); });
}

const ScriptedHttpPeer::Request *OtherShapesPeer::lastRequest(const QByteArray &method,
                                                              const QByteArray &pathStart) const
{
    const QList<Request> &all = m_peer.requests();
    // Walks from newest to oldest, so the most recent request with that method and path prefix is
    // returned; nullptr when none matches.
    for (auto it = all.crbegin(); it != all.crend(); ++it) {
        if (it->method == method && it->path.startsWith(pathStart))
            return &*it;
    }
    return nullptr;
}

ScriptedHttpPeer::Response OtherShapesPeer::json(const QJsonValue &body, int status)
{
    // Serializes any JSON value, object or array, with JsonText and sends it with the given
    // status.
    return ScriptedHttpPeer::json(status, JsonText::serialize(body));
}

ScriptedHttpPeer::Response OtherShapesPeer::page(const QList<QJsonObject> &records, const Request &request)
{
    // The query is read again from the raw request path, since answer() routes on the path alone.
    const QUrlQuery query(QUrl(QString::fromLatin1(request.path)));
    // Zero, negative or unreadable values fall back to 1. With pageNum=2 and itemsPerPage=3 over 7
    // records, the loop starts at index 3 and returns records 3 to 5, while pageNum=3 returns
    // record 6 alone.
    const int pageNum = std::max(1, number(query.queryItemValue(QStringLiteral("pageNum"))));
    const int perPage = std::max(1, number(query.queryItemValue(QStringLiteral("itemsPerPage"))));
    QJsonArray rows;
    // A page past the end yields an empty data array rather than an error.
    for (qsizetype i = qsizetype(pageNum - 1) * perPage; i < records.size() && rows.size() < perPage; ++i)
        rows.append(records.at(i));
    // No totals: only where this page is and how long a page is.
    return json(QJsonObject{{QStringLiteral("data"), rows},
                            {QStringLiteral("pagination"),
                             QJsonObject{{QStringLiteral("pageNum"), pageNum},
                                         {QStringLiteral("itemsPerPage"), perPage}}}});
}

ScriptedHttpPeer::Response OtherShapesPeer::answer(const Request &request)
{
    // Routing looks at the path only; the query string is dropped here.
    const QString path = QUrl(QString::fromLatin1(request.path)).path();
    QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts); // api, resource, v1, ...
    // Anything outside /api/<resource>/v1 gets a plain-text 404, not JSON.
    if (parts.size() < 3 || parts.at(0) != u"api" || parts.at(2) != u"v1")
        return ScriptedHttpPeer::text(404, "not here");
    const QString resource = parts.at(1);
    const QStringList rest = parts.mid(3);
    const QByteArray &method = request.method;

    // Every Auth call succeeds: login returns the user and sets a session cookie, refresh returns
    // a token, and any other Auth path an empty object.
    if (resource == u"Auth") {
        if (rest.value(0) == u"login")
            return json(sessionUser()).withHeader("Set-Cookie", "outro_sessao=aberta; Path=/; HttpOnly");
        if (rest.value(0) == u"refresh")
            return json(QJsonObject{{QStringLiteral("token"), QStringLiteral("renovado")}});
        return json(QJsonObject{});
    }
    if (resource == u"Clientes")
        return answerClientes(request, rest);
    // A product code that is not in the map falls through the later checks to the final not-found
    // reply.
    if (resource == u"Produtos") {
        if (rest.isEmpty())
            return page(m_produtos.values(), request);
        if (m_produtos.contains(number(rest.at(0))))
            return json(QJsonObject{{QStringLiteral("data"), m_produtos.value(number(rest.at(0)))}});
    }
    if (resource == u"Tabelacoes") {
        // The tables are built anew by tabela() on each call, so they are never stored and no
        // request changes them.
        if (rest.isEmpty()) {
            QList<QJsonObject> tabelas;
            for (int i = 0; i < kRecords; ++i)
                tabelas.append(tabela(kTabela + i));
            return page(tabelas, request);
        }
        const int cod = number(rest.at(0));
        // The one read the interface answers with the bare record.
        if (method == "GET" && cod >= kTabela && cod < kTabela + kRecords)
            return json(tabela(cod));
    }
    if (resource == u"Pedidos")
        return answerPedidos(request, rest);
    if (resource == u"PedidoDrafts")
        return answerDrafts(request, rest);
    if (resource == u"Pagamentos")
        return answerPagamentos(request, rest);
    // Permissions are always an empty list.
    if (resource == u"Permissoes")
        return json(QJsonObject{{QStringLiteral("data"), QJsonArray()}});
    // Any other resource, and product or table reads that missed, end here with a JSON 404
    // carrying success false.
    return json(QJsonObject{{QStringLiteral("success"), false},
                            {QStringLiteral("processMessage"), QStringLiteral("Registro não encontrado")}},
                404);
}

ScriptedHttpPeer::Response OtherShapesPeer::answerClientes(const Request &request, const QStringList &rest)
{
    const QByteArray &method = request.method;
    if (rest.isEmpty() && method == "GET")
        return page(m_clientes.values(), request);
    if (rest.isEmpty() && method == "POST") {
        // A create answers its record as a list of one, without `success`.
        QJsonObject record = JsonText::parse(request.body).value_or(QJsonValue()).toObject();
        // New codes come from m_nextCliente, which advances on each create; a body that is not a
        // JSON object is stored as an empty record with only its code.
        const int cod = m_nextCliente++;
        record.insert(QStringLiteral("codCliente"), cod);
        m_clientes.insert(cod, record);
        return json(QJsonObject{{QStringLiteral("data"), QJsonArray{record}},
                                {QStringLiteral("processMessage"), QStringLiteral("Cliente criado")}});
    }
    // Checked before the code lookup, with any method, so this name is never read as a customer
    // code.
    if (rest.value(0) == u"queryForFilter") {
        // Option rows with their code alone, no recordId.
        QJsonArray rows;
        // Built from the current map, so customers created, changed or removed earlier show up as
        // they are now, each code written as text.
        for (const QJsonObject &record : std::as_const(m_clientes))
            rows.append(QJsonObject{{QStringLiteral("code"), QString::number(record.value(QLatin1String("codCliente")).toInt())},
                                    {QStringLiteral("description"), record.value(QLatin1String("nome"))}});
        return json(QJsonObject{{QStringLiteral("data"), rows}});
    }
    // A missing or non-numeric code reads as -1 and gets the 404 below.
    const int cod = number(rest.value(0));
    if (!m_clientes.contains(cod))
        return json(QJsonObject{{QStringLiteral("success"), false},
                                {QStringLiteral("processMessage"), QStringLiteral("Cliente não encontrado")}},
                    404);
    // Adding credit only checks that the customer exists; nothing is stored.
    if (rest.size() == 2 && rest.at(1) == u"adicionar-saldo")
        return ScriptedHttpPeer::json(204, {});
    if (method == "GET")
        return json(QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("data"), m_clientes.value(cod)}});
    // PUT replaces the whole stored record with the body, so fields the body leaves out,
    // codCliente included, are gone from it.
    if (method == "PUT") {
        m_clientes.insert(cod, JsonText::parse(request.body).value_or(QJsonValue()).toObject());
        return json(QJsonObject{{QStringLiteral("processMessage"), QStringLiteral("Cliente atualizado")}});
    }
    // Any other method on an existing customer removes it and answers 204 with no body.
    m_clientes.remove(cod);
    return ScriptedHttpPeer::json(204, {});
}

ScriptedHttpPeer::Response OtherShapesPeer::answerPedidos(const Request &request, const QStringList &rest)
{
    const QByteArray &method = request.method;
    if (rest.isEmpty() && method == "GET")
        return page(m_pedidos.values(), request);
    // Unlike a customer create, a new order comes back as a bare object inside data, with its ROL
    // from m_nextRol.
    if (rest.isEmpty() && method == "POST") {
        QJsonObject record = JsonText::parse(request.body).value_or(QJsonValue()).toObject();
        const int rol = m_nextRol++;
        record.insert(QStringLiteral("rol"), rol);
        m_pedidos.insert(rol, record);
        return json(QJsonObject{{QStringLiteral("data"), record}});
    }
    const int rol = number(rest.value(0));
    // A read of one order needs GET; other methods with a single part fall to the 404 at the end.
    if (rest.size() == 1 && method == "GET" && m_pedidos.contains(rol))
        return json(QJsonObject{{QStringLiteral("data"), m_pedidos.value(rol)}});
    // Any two-part path under a known order, whatever its second part or method, answers an empty
    // list.
    if (rest.size() == 2 && m_pedidos.contains(rol))
        return json(QJsonObject{{QStringLiteral("data"), QJsonArray()}}); // deliveries: none
    // Two-part paths whose first part starts with obter also get an empty list, even though that
    // part is no order code.
    if (rest.size() == 2 && rest.at(0).startsWith(u"obter"))
        return json(QJsonObject{{QStringLiteral("data"), QJsonArray()}}); // timeline and history: none
    return json(QJsonObject{{QStringLiteral("processMessage"), QStringLiteral("Pedido não encontrado")}}, 404);
}

ScriptedHttpPeer::Response OtherShapesPeer::answerDrafts(const Request &request, const QStringList &rest)
{
    const QByteArray &method = request.method;
    if (rest.isEmpty() && method == "POST") {
        // The new id only inside `data`.
        const int id = m_nextDraft++;
        m_drafts.insert(id, JsonText::parse(request.body).value_or(QJsonValue()).toObject());
        return json(QJsonObject{{QStringLiteral("success"), true},
                                {QStringLiteral("data"), QJsonObject{{QStringLiteral("id"), id}}}});
    }
    // Unknown ids, including a failed parse that gives -1, get a 404 whatever the method.
    const int id = number(rest.value(0));
    if (!m_drafts.contains(id))
        return json(QJsonObject{{QStringLiteral("processMessage"), QStringLiteral("Rascunho não encontrado")}}, 404);
    if (method == "GET") // a list of one where a record would do
        return json(QJsonObject{{QStringLiteral("data"), QJsonArray{m_drafts.value(id)}}});
    // PUT replaces the stored draft and echoes only its id inside data.
    if (method == "PUT") {
        m_drafts.insert(id, JsonText::parse(request.body).value_or(QJsonValue()).toObject());
        return json(QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("id"), id}}}});
    }
    // Any other method deletes the draft and answers 204 with no body.
    m_drafts.remove(id);
    return ScriptedHttpPeer::json(204, {});
}

ScriptedHttpPeer::Response OtherShapesPeer::answerPagamentos(const Request &request, const QStringList &rest)
{
    if (rest.size() == 2 && rest.at(0) == u"pedido") {
        // A bare record, no envelope.
        const QJsonObject order = m_pedidos.value(number(rest.at(1)));
        const double total = order.value(QStringLiteral("valor")).toDouble();
        return json(QJsonObject{{QStringLiteral("valorTotal"), total},
                                {QStringLiteral("valorPago"), 0},
                                {QStringLiteral("valorPendente"), total}});
    }
    if (rest.value(0) == u"registrar-manual") {
        const QJsonObject body = JsonText::parse(request.body).value_or(QJsonValue()).toObject();
        // Amounts are rounded to whole cents before comparing, so 25.50 is compared as 2550;
        // anything at or above kRefusedFromCents is refused with kRefusal, and no transaction
        // number is used.
        if (qRound64(body.value(QStringLiteral("valor")).toDouble() * 100) >= kRefusedFromCents)
            return json(QJsonObject{{QStringLiteral("success"), false}, {QStringLiteral("processMessage"), kRefusal}});
        // m_nextTransacao advances only on approval, and the paid amount and payment method are
        // echoed from the request.
        return json(QJsonObject{{QStringLiteral("transacaoId"), QStringLiteral("outro-%1").arg(m_nextTransacao++)},
                                {QStringLiteral("status"), QStringLiteral("APROVADO")},
                                {QStringLiteral("valorPago"), body.value(QStringLiteral("valor"))},
                                {QStringLiteral("formaPagamento"), body.value(QStringLiteral("formaPagamento"))}});
    }
    // Any other payments path answers an empty page, with pageNum and itemsPerPage taken from its
    // query.
    return page({}, request);
}
