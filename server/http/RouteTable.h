#pragma once

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include <httplib.h>

// The handlers of the server by method and path pattern. Handlers see plain
// request and response objects, so they know nothing of the transport.
class RouteTable
{
public:
    using Handler = std::function<void(const httplib::Request &, httplib::Response &)>;
    // Answers the path of a file to send (the response carries its headers),
    // or an empty path when the response itself is the answer.
    using FileHandler = std::function<std::string(const httplib::Request &, httplib::Response &)>;

    struct Reply
    {
        httplib::Response response;
        std::string filePath;
    };

    void add(const std::string &method, const std::string &pattern, Handler handler);
    void addFile(const std::string &pattern, FileHandler handler);

    // Runs the handler of the first route that matches; 404 when none does,
    // 500 when the handler fails unexpectedly. HEAD runs the GET handler.
    Reply dispatch(httplib::Request &request) const;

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
    };
    std::vector<Route> m_routes;
};
