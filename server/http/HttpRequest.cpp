/*
 * Lookups on a parsed request and header writes on a response. A missing header, parameter or
 * capture yields an empty string, header names match without regard to ASCII case, and a response
 * header holding a line break is dropped without notice.
 */
#include "http/HttpRequest.h"

#include <algorithm>
#include <utility>

namespace {
char lowered(char c)
{
    // Only ASCII letters are folded, so the bytes of a UTF-8 sequence compare as they are.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

template<class Map> std::string firstValue(const Map &map, const std::string &key)
{
    // In a multimap, lower_bound lands on the first of equal keys, which is the earliest inserted,
    // so a repeated key yields its first value. key_comp decides equality, so for headers
    // "content-type" finds "Content-Type".
    const auto found = map.lower_bound(key);
    return found != map.end() && !map.key_comp()(key, found->first) ? found->second : std::string();
}

bool hasLineBreak(const std::string &text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}
} // namespace

bool HeaderNameLess::operator()(const std::string &left, const std::string &right) const
{
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end(),
                                        [](char a, char b) { return lowered(a) < lowered(b); });
}

std::string HttpRequest::header(const std::string &name) const
{
    return firstValue(headers, name);
}

std::string HttpRequest::param(const std::string &name) const
{
    return firstValue(params, name);
}

std::string HttpRequest::capture(std::size_t index) const
{
    return index < captures.size() ? captures[index] : std::string();
}

const FormField *HttpRequest::formField(const std::string &name) const
{
    const auto found = formFields.lower_bound(name);
    // formFields uses the default ordering, so a plain == is the same test as the map's own.
    return found != formFields.end() && found->first == name ? &found->second : nullptr;
}

void HttpResponse::setHeader(const std::string &name, const std::string &value)
{
    if (!hasLineBreak(name) && !hasLineBreak(value))
        headers.emplace(name, value);
}

void HttpResponse::setContent(std::string content, const std::string &contentType)
{
    body = std::move(content);
    // Erasing through HeaderNameLess removes every Content-Type in any casing, so at most one
    // remains, and none if contentType holds a line break.
    headers.erase("Content-Type");
    setHeader("Content-Type", contentType);
}
