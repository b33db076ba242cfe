#pragma once

#include "http/HttpRequest.h"

#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

// The handlers of the server by method and path pattern. Handlers see plain
// request and response objects, so they know nothing of the transport.
class RouteTable
{
public:
    using Handler = std::function<void(const HttpRequest &, HttpResponse &)>;
    // Answers the path of a file to send (the response carries its headers),
    // or an empty path when the response itself is the answer.
    using FileHandler = std::function<std::string(const HttpRequest &, HttpResponse &)>;

    struct Reply
    {
        HttpResponse response;
        std::string filePath;
    };
    // Sends the reply to a request; from any thread, once.
    using Respond = std::function<void(Reply)>;
    // A handler that may hand its work on to other threads and answer from
    // there; it must call respond exactly once and throw nothing.
    using LaterHandler = std::function<void(const std::shared_ptr<const HttpRequest> &, const Respond &)>;

    void add(const std::string &method, const std::string &pattern, Handler handler);
    void addFile(const std::string &pattern, FileHandler handler);
    void addLater(const std::string &method, const std::string &pattern, LaterHandler handler);

    // Runs the handler of the first route that matches and hands its reply
    // to respond (a route added with addLater may do so later, from another
    // thread); 404 when none matches. HEAD runs the GET handler.
    void dispatch(const std::shared_ptr<HttpRequest> &request, const Respond &respond) const;

    // Runs a handler as dispatch does: 500 when it fails unexpectedly.
    static Reply run(const HttpRequest &request, const Handler &handler);

private:
    struct Route
    {
        std::string method;
        // The fixed text the pattern starts with: most paths are told apart
        // by it without running the (slow) regular expression.
        std::string prefix;
        std::regex pattern;
        Handler handler;
        FileHandler fileHandler;
        LaterHandler laterHandler;
    };
    std::vector<Route> m_routes;
};
