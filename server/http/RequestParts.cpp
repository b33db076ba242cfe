/*
 * Turns a raw request target and body into the fields handlers read. setTarget splits the target
 * at its first '?', decodes the path, and decodes each query pair into request.params.
 * parseMultipart runs only when Content-Type starts with multipart/form-data and names a boundary.
 * It walks the body part by part, reads each part's Content-Disposition and Content-Type headers,
 * and stores every named part in request.formFields. percentDecoded serves setTarget and
 * headerParameter serves parseMultipart.
 */
#include "http/RequestParts.h"

#include "http/HttpRequest.h"

#include <QByteArray>

namespace RequestParts {

namespace {
// In a query string '+' stands for a space, while in the path it stays '+'. The swap runs before
// decoding, so an encoded "%2B" still comes out as '+'.
std::string percentDecoded(std::string_view text, bool plusIsSpace)
{
    QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
    if (plusIsSpace)
        bytes.replace('+', ' ');
    return QByteArray::fromPercentEncoding(bytes).toStdString();
}

// The value of one parameter of a header such as
// `form-data; name="file"; filename="a.png"`.
std::string headerParameter(std::string_view header, std::string_view name)
{
    // A hit counts only when it starts the header or follows a space or ';', and is directly
    // followed by '='. Looking up "name" in `form-data; filename="a.png"` therefore skips the
    // "name" inside "filename" (preceded by 'e') and answers empty.
    std::size_t at = 0;
    while ((at = header.find(name, at)) != std::string_view::npos) {
        const bool starts = at == 0 || header[at - 1] == ' ' || header[at - 1] == ';';
        const std::size_t equals = at + name.size();
        if (starts && equals < header.size() && header[equals] == '=') {
            std::string_view value = header.substr(equals + 1);
            // A quoted value ends at the next quote. An unquoted one ends at the next ';' or the
            // end of the header, so `boundary=abc; x=1` gives "abc".
            if (!value.empty() && value.front() == '"') {
                value.remove_prefix(1);
                return std::string(value.substr(0, value.find('"')));
            }
            return std::string(value.substr(0, value.find(';')));
        }
        // Resume after this hit so the same occurrence is not found again.
        at = equals;
    }
    return {};
}
} // namespace

void setTarget(HttpRequest &request, std::string_view target)
{
    // With no '?', substr(0, npos) takes the whole target as the path.
    const std::size_t question = target.find('?');
    request.path = percentDecoded(target.substr(0, question), false);
    if (question == std::string_view::npos)
        return;
    std::string_view query = target.substr(question + 1);
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        // Empty pairs, as in "a=1&&b=2", are skipped. A key without '=' gets an empty value.
        if (!pair.empty()) {
            const std::size_t equals = pair.find('=');
            request.params.emplace(percentDecoded(pair.substr(0, equals), true),
                                   equals == std::string_view::npos
                                       ? std::string()
                                       : percentDecoded(pair.substr(equals + 1), true));
        }
        if (amp == std::string_view::npos)
            break;
        query.remove_prefix(amp + 1);
    }
}

void parseMultipart(HttpRequest &request)
{
    const std::string type = request.header("Content-Type");
    // rfind at position 0 is a starts-with test.
    if (type.rfind("multipart/form-data", 0) != 0)
        return;
    const std::string boundary = headerParameter(type, "boundary");
    if (boundary.empty())
        return;
    const std::string_view body = request.body;
    const std::string delimiter = "--" + boundary;
    // Each delimiter must be followed by CRLF to open a part; anything else, such as the closing
    // "--", ends the walk. A missing header end or missing next delimiter also stops it, and parts
    // stored before then stay.
    std::size_t at = body.find(delimiter);
    while (at != std::string_view::npos) {
        at += delimiter.size();
        if (body.substr(at, 2) != "\r\n") // "--" ends the form
            return;
        at += 2;
        const std::size_t headersEnd = body.find("\r\n\r\n", at);
        if (headersEnd == std::string_view::npos)
            return;
        // The CRLF before the next delimiter belongs to the boundary, not to the content.
        const std::size_t next = body.find("\r\n" + delimiter, headersEnd + 4);
        if (next == std::string_view::npos)
            return;
        FormField part;
        std::string_view headers = body.substr(at, headersEnd - at);
        while (!headers.empty()) {
            const std::size_t eol = headers.find("\r\n");
            const std::string_view line = headers.substr(0, eol);
            const std::size_t colon = line.find(':');
            // Header names are compared case-insensitively, and leading spaces of the value are
            // dropped.
            if (colon != std::string_view::npos) {
                std::string name(line.substr(0, colon));
                for (char &c : name)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                std::string_view value = line.substr(colon + 1);
                while (!value.empty() && value.front() == ' ')
                    value.remove_prefix(1);
                if (name == "content-disposition") {
                    part.name = headerParameter(value, "name");
                    part.filename = headerParameter(value, "filename");
                } else if (name == "content-type") {
                    part.contentType = std::string(value);
                }
            }
            if (eol == std::string_view::npos)
                break;
            headers.remove_prefix(eol + 2);
        }
        // Content runs from just after the blank line to the CRLF before the next delimiter. With
        // headersEnd 40 and next 50, that is bytes 44 to 49, six bytes.
        part.content = std::string(body.substr(headersEnd + 4, next - headersEnd - 4));
        // A part without a name is dropped.
        if (!part.name.empty())
            request.formFields.emplace(part.name, std::move(part));
        // Stepping over the CRLF leaves at on the next delimiter; the loop then moves past it.
        at = next + 2;
    }
}

} // namespace RequestParts
