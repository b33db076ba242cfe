/*
 * Puts Beast's parser into the server's terms. limit sets the parser's caps before a read, and
 * headerFailure checks a header read whole. readFailure maps a failed read to a status and
 * message, or to nothing when nobody is left to answer. toRequest moves a complete message into an
 * HttpRequest, taking the client address through the trusted proxies and handing the target and
 * multipart body to RequestParts.
 */
#include "http/IncomingRequest.h"

#include "http/HttpRequest.h"
#include "http/RequestParts.h"
#include "http/TrustedProxies.h"

#include <boost/asio/error.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/http/error.hpp>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;

namespace IncomingRequest {

void limit(Parser &parser, const HttpLimits &limits)
{
    parser.header_limit(static_cast<std::uint32_t>(limits.maxHeaderBytes));
    parser.body_limit(limits.maxBodyBytes);
}

std::optional<Refusal> readFailure(const beast::error_code &ec)
{
    // The parser's own caps map to 431 for the header and 413 for the body.
    if (ec == http::error::header_limit)
        return Refusal{431, QStringLiteral("Os cabeçalhos da requisição excedem o tamanho permitido.")};
    if (ec == http::error::body_limit)
        return Refusal{413, QStringLiteral("O corpo da requisição excede o tamanho máximo permitido.")};
    // A request past its deadline has its socket closed by the stream
    // already; there is no one left to answer.
    if (ec == beast::error::timeout || ec == http::error::end_of_stream || ec == asio::error::eof ||
        ec == asio::error::operation_aborted || ec == asio::error::connection_reset)
        return std::nullopt;
    // Every other error, such as a malformed request line or header, is answered with 400.
    return Refusal{400, QStringLiteral("Requisição inválida.")};
}

std::optional<Refusal> headerFailure(const Message &header, const HttpLimits &limits)
{
    // Every field line counts, so two Cookie lines count as two.
    if (static_cast<std::size_t>(std::distance(header.begin(), header.end())) > limits.maxHeaderCount)
        return Refusal{431, QStringLiteral("A requisição tem cabeçalhos demais.")};
    return std::nullopt;
}

std::shared_ptr<HttpRequest> toRequest(Message &&message, const std::string &peer,
                                       const TrustedProxies &proxies)
{
    auto request = std::make_shared<HttpRequest>();
    request->method = std::string(message.method_string());
    const beast::string_view target = message.target();
    RequestParts::setTarget(*request, std::string_view(target.data(), target.size()));
    for (const auto &field : message)
        request->headers.emplace(std::string(field.name_string()), std::string(field.value()));
    // Behind a trusted proxy the client is the one it names, not the proxy.
    std::vector<std::string_view> forwardedFor;
    // With no trusted proxies, clientAddress gets an empty list, so an X-Forwarded-For sent by a
    // client plays no part.
    if (!proxies.isEmpty()) {
        const auto [first, last] = message.base().equal_range("X-Forwarded-For");
        for (auto field = first; field != last; ++field)
            forwardedFor.emplace_back(field->value().data(), field->value().size());
    }
    request->remoteAddress = proxies.clientAddress(peer, forwardedFor);
    // The body is moved in before parseMultipart, which reads request->body.
    request->body = std::move(message.body());
    RequestParts::parseMultipart(*request);
    return request;
}

} // namespace IncomingRequest
