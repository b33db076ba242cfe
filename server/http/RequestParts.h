#pragma once

#include <string>
#include <string_view>

struct HttpRequest;

// Fills the parts of a request that handlers read from its raw target and
// body: the decoded path, the query parameters and the multipart fields.
namespace RequestParts {

// "/a%20b?x=1&y=%C3%A9" → path "/a b", params {x: 1, y: é}.
void setTarget(HttpRequest &request, std::string_view target);
// A multipart/form-data body becomes request.formFields; a body that does
// not parse leaves them empty.
void parseMultipart(HttpRequest &request);

} // namespace RequestParts
