#pragma once

#include "http/HttpLimits.h"

#include <boost/beast/core/error.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <QString>
#include <memory>
#include <optional>
#include <string>

struct HttpRequest;
class TrustedProxies;

// How the bytes of one request become what the handlers see, apart from the
// socket that brings them: the parser's bounds, the refusal of a request that
// breaks them or does not parse, and the request object built from the parsed
// message.
namespace IncomingRequest {

using Message = boost::beast::http::request<boost::beast::http::string_body>;
using Parser = boost::beast::http::request_parser<boost::beast::http::string_body>;

struct Refusal
{
    int status = 400;
    QString message;
};

// Bounds the parser's header and body sizes.
void limit(Parser &parser, const HttpLimits &limits);
// The answer to a request that could not be read; none when nobody is left
// to answer (the client closed, the deadline passed, the server stops).
std::optional<Refusal> readFailure(const boost::beast::error_code &ec);
// The refusal of a request whose header was read whole, none when its body
// may be read.
std::optional<Refusal> headerFailure(const Message &header, const HttpLimits &limits);
// The request the handlers see, from a whole message sent by peer.
std::shared_ptr<HttpRequest> toRequest(Message &&message, const std::string &peer,
                                       const TrustedProxies &proxies);

} // namespace IncomingRequest
