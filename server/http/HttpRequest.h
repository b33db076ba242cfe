#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

// Header names compare without regard to case, as HTTP has them.
struct HeaderNameLess
{
    bool operator()(const std::string &left, const std::string &right) const;
};
// A header may come more than once (Cookie, Set-Cookie): every value is kept,
// in the order given.
using HttpHeaders = std::multimap<std::string, std::string, HeaderNameLess>;

// One field of a multipart/form-data body.
struct FormField
{
    std::string name;
    std::string filename;
    std::string contentType;
    std::string content;
};

// A request as the handlers see it, whatever brought it to the server.
struct HttpRequest
{
    std::string method;
    // Percent-decoded, without the query.
    std::string path;
    // The decoded query parameters; a repeated name keeps every value, in the
    // order sent.
    std::multimap<std::string, std::string> params;
    HttpHeaders headers;
    std::string body;
    // The client's address; behind a trusted proxy, the one the proxy names.
    std::string remoteAddress;
    // The fields of a multipart/form-data body by name.
    std::multimap<std::string, FormField> formFields;
    // What the route's pattern matched: the whole path, then its groups.
    std::vector<std::string> captures;

    // The first value of a header, empty when it is absent.
    std::string header(const std::string &name) const;
    // The first value of a query parameter, empty when it is absent.
    std::string param(const std::string &name) const;
    // A group of the route's pattern, from 1; empty when it matched nothing.
    std::string capture(std::size_t index) const;
    // The first form field of that name; null when there is none.
    const FormField *formField(const std::string &name) const;
};

// The answer a handler writes: 200 unless it says otherwise.
struct HttpResponse
{
    int status = 200;
    HttpHeaders headers;
    std::string body;

    // Adds a header; one may be set several times (Set-Cookie). A name or
    // value holding a line break is dropped: it would end the header early
    // and let text that came from a request write the rest of the answer.
    void setHeader(const std::string &name, const std::string &value);
    // The body and its type, in place of any type set before.
    void setContent(std::string content, const std::string &contentType);
};
