/*
 * Reads one named cookie from the request's Cookie headers and builds the Set-Cookie value of a
 * session cookie.
 */
#include "http/Cookies.h"

#include "http/HttpRequest.h"

#include <QStringList>

namespace Cookies {

QString value(const HttpRequest &req, const QString &name)
{
    const auto range = req.headers.equal_range("Cookie");
    for (auto it = range.first; it != range.second; ++it) {
        const QStringList pairs = QString::fromStdString(it->second).split(u';');
        for (const QString &pair : pairs) {
            const qsizetype equals = pair.indexOf(u'=');
            // The first pair whose trimmed name matches wins; a pair with no '=' or with '=' first
            // is skipped.
            if (equals > 0 && pair.left(equals).trimmed() == name)
                return pair.mid(equals + 1).trimmed();
        }
    }
    return {};
}

QString sessionCookie(const QString &name, const QString &value, const QString &path, qint64 maxAgeSeconds,
                      bool secure)
{
    // Example: sid, abc, path / and 3600 give "sid=abc; Path=/; Max-Age=3600; HttpOnly;
    // SameSite=Lax".
    QString cookie = QStringLiteral("%1=%2; Path=%3; Max-Age=%4; HttpOnly; SameSite=Lax")
                         .arg(name, value, path)
                         .arg(maxAgeSeconds);
    if (secure)
        cookie += QStringLiteral("; Secure");
    return cookie;
}

} // namespace Cookies
