#pragma once

#include <QString>

struct HttpRequest;

namespace Cookies {

// The value of one cookie sent by the client, empty when absent.
QString value(const HttpRequest &req, const QString &name);

// A Set-Cookie value for a session cookie: HttpOnly, SameSite=Lax, limited to
// path, expiring after maxAgeSeconds (0 removes the cookie).
QString sessionCookie(const QString &name, const QString &value, const QString &path, qint64 maxAgeSeconds,
                      bool secure);

} // namespace Cookies
