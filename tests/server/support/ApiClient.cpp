#include "ApiClient.h"

#include <QUrl>
#include <httplib.h>

ApiClient::ApiClient(int port)
    : m_http(std::make_unique<httplib::Client>("127.0.0.1", port))
{
    // Both time-outs are in seconds: five to connect, thirty to wait for an answer.
    m_http->set_connection_timeout(5);
    m_http->set_read_timeout(30);
}

ApiClient::~ApiClient() = default;

// Joins the pairs with "; " in the QMap's key order, e.g. {sw_access: a, sw_refresh: r} gives
// "sw_access=a; sw_refresh=r".
std::string ApiClient::cookieHeader() const
{
    QStringList pairs;
    for (auto it = m_cookies.cbegin(); it != m_cookies.cend(); ++it)
        pairs << it.key() + u'=' + it.value();
    return pairs.join(QStringLiteral("; ")).toStdString();
}

// The header keeps httplib to a forward-declared Client, so the result comes in as a const void
// pointer that must point at an httplib::Result.
ApiResult ApiClient::absorb(const void *opaque)
{
    const auto &result = *static_cast<const httplib::Result *>(opaque);
    ApiResult out;
    // With no answer at all (no connection, time-out) the result keeps status 0 and empty fields,
    // and the cookies stay as they were.
    if (!result)
        return out;
    out.status = result->status;
    out.body = QByteArray::fromStdString(result->body);
    out.contentType = QString::fromStdString(result->get_header_value("Content-Type"));
    for (const auto &[name, value] : result->headers)
        out.headers.insert(QString::fromStdString(name).toLower(), QString::fromStdString(value));
    const auto range = result->headers.equal_range("Set-Cookie");
    for (auto it = range.first; it != range.second; ++it) {
        const QString cookie = QString::fromStdString(it->second);
        out.setCookies << cookie;
        // Only the name=value part before the first ';' counts, e.g. "sw_access=; Path=/;
        // Max-Age=0" gives the name sw_access and an empty value.
        const QString pair = cookie.section(u';', 0, 0);
        const QString name = pair.section(u'=', 0, 0).trimmed();
        // Everything after the first '=' is the value, so values that contain '=' stay whole.
        const QString value = pair.section(u'=', 1);
        // An empty value or Max-Age=0 drops the cookie, as an expiry would; any other value
        // replaces the one held under that name.
        if (value.isEmpty() || cookie.contains(QStringLiteral("Max-Age=0")))
            m_cookies.remove(name);
        else
            m_cookies.insert(name, value);
    }
    return out;
}

ApiResult ApiClient::send(const QString &method, const QString &path, const QByteArray &body,
                          const QString &contentType)
{
    httplib::Request req;
    req.method = method.toStdString();
    req.path = path.toStdString();
    req.body = body.toStdString();
    // Content-Type is sent only with a body, so an empty POST carries none.
    if (!body.isEmpty())
        req.set_header("Content-Type", contentType.toStdString());
    req.set_header("Accept", "application/json");
    if (!m_cookies.isEmpty())
        req.set_header("Cookie", cookieHeader());
    for (auto it = m_headers.cbegin(); it != m_headers.cend(); ++it)
        req.set_header(it.key().toStdString(), it.value().toStdString());
    const httplib::Result result = m_http->send(req);
    return absorb(&result);
}

ApiResult ApiClient::get(const QString &path)
{
    return send(QStringLiteral("GET"), path, {});
}

ApiResult ApiClient::del(const QString &path)
{
    return send(QStringLiteral("DELETE"), path, {});
}

ApiResult ApiClient::post(const QString &path, const QJsonValue &body)
{
    // The default body is a null QJsonValue, which sends an empty body with no Content-Type.
    if (body.isUndefined() || body.isNull())
        return send(QStringLiteral("POST"), path, {});
    // A value that is not an array is sent as an object; a scalar turns into "{}" through
    // toObject.
    const QJsonDocument document =
        body.isArray() ? QJsonDocument(body.toArray()) : QJsonDocument(body.toObject());
    return send(QStringLiteral("POST"), path, document.toJson(QJsonDocument::Compact));
}

ApiResult ApiClient::put(const QString &path, const QJsonValue &body)
{
    const QJsonDocument document =
        body.isArray() ? QJsonDocument(body.toArray()) : QJsonDocument(body.toObject());
    return send(QStringLiteral("PUT"), path, document.toJson(QJsonDocument::Compact));
}

// Sends one multipart part named "file" with the cookies and Accept header, but not the headers
// set with setHeader.
ApiResult ApiClient::upload(const QString &path, const QByteArray &bytes, const QString &fileName,
                            const QString &type)
{
    httplib::MultipartFormDataItems items{
        {"file", bytes.toStdString(), fileName.toStdString(), type.toStdString()}};
    httplib::Headers headers{{"Accept", "application/json"}};
    if (!m_cookies.isEmpty())
        headers.emplace("Cookie", cookieHeader());
    const httplib::Result result = m_http->Post(path.toStdString(), headers, items);
    return absorb(&result);
}

// The session cookies of a successful answer are kept by absorb, so later calls on this client are
// signed in.
ApiResult ApiClient::login(const QString &company, const QString &username, const QString &password)
{
    return post(QStringLiteral("/api/Auth/v1/login"),
                QJsonObject{{"codigoEmpresa", company}, {"username", username}, {"password", password}});
}

// With no parameters the result still ends in "?"; e.g. path "/p" with ("q", "a b") gives
// "/p?q=a%20b".
QString withQuery(const QString &path, const QueryParams &params)
{
    QStringList pairs;
    for (const auto &[key, value] : params)
        pairs << QString::fromLatin1(QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value));
    return path + u'?' + pairs.join(u'&');
}
