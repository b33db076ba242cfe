/*
 * Keeps routes in the order they were added, each with its method, literal prefix, compiled
 * pattern and one of three handler kinds. dispatch tries the routes in that order, with the cheap
 * prefix test before the full regex. The first match stores its captures in the request and then
 * either hands the request to a later handler or runs the plain or file handler under runGuarded.
 * runGuarded turns any exception into a 500 reply, and a path no route matches gets 404.
 */
#include "http/RouteTable.h"

#include "http/ApiReply.h"

#include <QtGlobal>

namespace {
std::string literalPrefix(const std::string &pattern)
{
    // The prefix stops at the first regex metacharacter. "/api/items/(\d+)" gives "/api/items/",
    // and "/abc?" gives "/ab" because '?' makes the 'c' optional.
    const std::string special = "\\^$.|?*+()[]{}";
    const std::size_t end = pattern.find_first_of(special);
    if (end == std::string::npos)
        return pattern;
    // "ab?" or "ab*" makes the b optional.
    const bool lastIsOptional = pattern[end] == '?' || pattern[end] == '*' || pattern[end] == '{';
    return pattern.substr(0, lastIsOptional && end > 0 ? end - 1 : end);
}
} // namespace

void RouteTable::add(const std::string &method, const std::string &pattern, Handler handler)
{
    m_routes.push_back({method, literalPrefix(pattern), std::regex(pattern), std::move(handler), {}, {}});
}

void RouteTable::addFile(const std::string &pattern, FileHandler handler)
{
    m_routes.push_back({"GET", literalPrefix(pattern), std::regex(pattern), {}, std::move(handler), {}});
}

void RouteTable::addLater(const std::string &method, const std::string &pattern, LaterHandler handler)
{
    m_routes.push_back({method, literalPrefix(pattern), std::regex(pattern), {}, {}, std::move(handler)});
}

namespace {
// A handler that failed unexpectedly may have half-filled its answer.
void failed(RouteTable::Reply &reply)
{
    // Resetting first keeps headers or body the handler set before throwing out of the error
    // reply.
    reply = RouteTable::Reply();
    ApiReply::error(reply.response, 500,
                    QStringLiteral("Erro interno do servidor. Tente novamente em alguns instantes."));
}

template<class Work> RouteTable::Reply runGuarded(const HttpRequest &request, const Work &work)
{
    RouteTable::Reply reply;
    try {
        work(reply);
    } catch (const std::exception &e) {
        qWarning("unexpected failure on %s %s: %s", request.method.c_str(), request.path.c_str(), e.what());
        failed(reply);
    } catch (...) {
        qWarning("unexpected failure on %s %s", request.method.c_str(), request.path.c_str());
        failed(reply);
    }
    return reply;
}
} // namespace

RouteTable::Reply RouteTable::run(const HttpRequest &request, const Handler &handler)
{
    return runGuarded(request, [&](Reply &reply) { handler(request, reply.response); });
}

void RouteTable::dispatch(const std::shared_ptr<HttpRequest> &request, const Respond &respond) const
{
    // HEAD is matched against GET routes, while request->method itself stays "HEAD".
    const std::string &method = request->method == "HEAD" ? std::string("GET") : request->method;
    std::smatch match;
    for (const Route &route : m_routes) {
        if (route.method != method || request->path.compare(0, route.prefix.size(), route.prefix) != 0 ||
            !std::regex_match(request->path, match, route.pattern))
            continue;
        // Index 0 holds the whole path and 1 the first group.
        request->captures.assign(match.begin(), match.end());
        if (route.laterHandler) {
            // A later handler runs outside runGuarded and answers through respond itself.
            route.laterHandler(request, respond);
            return;
        }
        respond(runGuarded(*request, [&](Reply &reply) {
            if (route.fileHandler)
                reply.filePath = route.fileHandler(*request, reply.response);
            else
                route.handler(*request, reply.response);
        }));
        return;
    }
    Reply reply;
    ApiReply::error(reply.response, 404, QStringLiteral("Recurso não encontrado."));
    respond(std::move(reply));
}
