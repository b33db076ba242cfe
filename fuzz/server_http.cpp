// The server's reading of raw request bytes, as a connection reads them:
// Beast's parser under the server's limits (header size and count, body
// size, chunked bodies), the request the handlers see (decoded path, query
// parameters, headers, multipart fields, the client behind a trusted proxy),
// the route table with the server's own path patterns, and what handlers
// read first: the session cookie, the ids in the path, list parameters, JSON
// bodies (strictly checked) with the order input, and the byte range of a
// file. Several requests may follow one another on the connection.
#include "FuzzEntry.h"

#include "http/ApiReply.h"
#include "http/ByteRange.h"
#include "http/Cookies.h"
#include "http/HttpError.h"
#include "http/IncomingRequest.h"
#include "http/JsonBody.h"
#include "http/ListQuery.h"
#include "http/RouteTable.h"
#include "http/TrustedProxies.h"
#include "orders/PedidoInput.h"

#include <boost/asio/buffer.hpp>
#include <boost/beast/http/error.hpp>

namespace http = boost::beast::http;

namespace {

const char *const kPeer = "10.0.0.2";

// The patterns the server registers (see resources/), for its methods.
const std::pair<const char *, const char *> kRoutes[] = {
    {"GET", "/api/Clientes/v1/queryForFilter"},
    {"GET", R"(/api/Clientes/v1/(\d+))"},
    {"POST", "/api/Clientes/v1"},
    {"PUT", R"(/api/Clientes/v1/(\d+))"},
    {"POST", R"(/api/Clientes/v1/(\d+)/adicionar-saldo)"},
    {"DELETE", R"(/api/Clientes/v1/(\d+))"},
    {"GET", "/api/Config/v1/empresa"},
    {"GET", "/api/Pagamentos/v1/status/([0-9a-fA-F-]{36})"},
    {"GET", R"(/api/Pagamentos/v1/pedido/(\d+))"},
    {"GET", R"(/api/PedidoDrafts/v1/(\d+))"},
    {"PUT", R"(/api/PedidoDrafts/v1/(\d+))"},
    {"GET", "/api/Pedidos/v1/proximoRol"},
    {"POST", "/api/Pedidos/v1"},
    {"PUT", R"(/api/Pedidos/v1/(\d+))"},
    {"GET", R"(/api/Pedidos/v1/(\d+)/entregas)"},
    {"GET", R"(/api/PedidosProdutos/v1/(\d+)/item/(\d+)/historico)"},
    {"GET", "/api/Tabelacoes/v1/queryForFilter"},
    {"PUT", "/api/Usuarios/v1/me"},
    {"GET", R"(/ws/([^/]+)/json/?)"},
    {"POST", "/api/Auth/v1/refresh"},
};

// What a handler reads of its request before it touches the database.
void readInputs(const HttpRequest &req, HttpResponse &res)
{
    try {
        (void)Cookies::value(req, QStringLiteral("sw_access"));
        (void)Cookies::value(req, QStringLiteral("sw_refresh"));
        for (std::size_t group = 1; group < req.captures.size(); ++group)
            (void)QString::fromStdString(req.capture(group)).toLongLong();
        if (req.method == "GET") {
            const ListQuery list = ListQuery::parse(req, {{QStringLiteral("nome"), QStringLiteral("LOWER(nome)")}},
                                                    QStringLiteral("LOWER(nome) ASC"), QStringLiteral("cod"));
            (void)list.flagParam(QStringLiteral("isActive"));
            ApiReply::page(res, QJsonArray(), list.pagination(0), QString());
        } else if (req.method != "DELETE") {
            const JsonFields body(JsonBody::object(req));
            if (req.path.rfind("/api/Pedidos/", 0) == 0)
                (void)PedidoInput::parse(body, req.method == "POST");
            else
                (void)body.optionalText(QStringLiteral("nome"));
            ApiReply::ok(res, body.object(), QString());
        }
    } catch (const HttpError &error) {
        ApiReply::error(res, error.status(), error.message());
    }
}

const RouteTable &routes()
{
    static const RouteTable table = [] {
        RouteTable built;
        for (const auto &[method, pattern] : kRoutes)
            built.add(method, pattern, readInputs);
        built.addFile(R"(/files/([0-9a-f]{32}\.(png|jpg|gif|webp)))",
                      [](const HttpRequest &, HttpResponse &) { return std::string("picture"); });
        return built;
    }();
    return table;
}

const TrustedProxies &proxies()
{
    static const TrustedProxies trusted = [] {
        TrustedProxies set;
        set.set({kPeer, "::1"}, nullptr);
        return set;
    }();
    return trusted;
}

// One request from the front of bytes, answered; false when the connection
// ends after it.
bool serveOne(std::string_view &bytes)
{
    static const HttpLimits limits;
    IncomingRequest::Parser parser;
    IncomingRequest::limit(parser, limits);
    boost::beast::error_code ec;
    bool headerChecked = false;
    while (!ec && !parser.is_done()) {
        const std::size_t used = parser.put(boost::asio::buffer(bytes.data(), bytes.size()), ec);
        bytes.remove_prefix(used);
        if (ec == http::error::need_more || (!ec && used == 0)) {
            // Nothing more comes: the client closed its side.
            ec = {};
            parser.put_eof(ec);
            if (!ec && !parser.is_done())
                return false;
        }
        if (!ec && parser.is_header_done() && !headerChecked) {
            headerChecked = true;
            if (const auto refusal = IncomingRequest::headerFailure(parser.get(), limits)) {
                HttpResponse res;
                ApiReply::error(res, refusal->status, refusal->message);
                return false;
            }
        }
    }
    if (ec) {
        if (const auto refusal = IncomingRequest::readFailure(ec)) {
            HttpResponse res;
            ApiReply::error(res, refusal->status, refusal->message);
        }
        return false;
    }
    IncomingRequest::Message message = parser.release();
    const bool keepAlive = message.keep_alive();
    const std::string range(message[http::field::range]);
    const std::shared_ptr<HttpRequest> request =
        IncomingRequest::toRequest(std::move(message), kPeer, proxies());
    routes().dispatch(request, [&](RouteTable::Reply reply) {
        if (!reply.filePath.empty()) {
            (void)ByteRange::parse(range, 0);
            (void)ByteRange::parse(range, 4096);
        }
    });
    return keepAlive;
}

} // namespace

void fuzzOne(const std::uint8_t *data, std::size_t size)
{
    std::string_view bytes(reinterpret_cast<const char *>(data), size);
    while (!bytes.empty() && serveOne(bytes)) {
    }
}
