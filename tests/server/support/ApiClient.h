#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>

namespace httplib {
class Client;
}

struct ApiResult
{
    int status = 0; // 0: no answer
    QByteArray body;
    QStringList setCookies;
    QString contentType;
    QMap<QString, QString> headers; // by lower-case name

    QString header(const QString &name) const { return headers.value(name.toLower()); }

    QJsonObject object() const { return QJsonDocument::fromJson(body).object(); }
    QJsonValue data() const { return object().value(QStringLiteral("data")); }
    QJsonObject first() const { return data().toArray().at(0).toObject(); }
    QString message() const { return object().value(QStringLiteral("processMessage")).toString(); }
};

// An HTTP client for the tests that keeps the cookies the server sets, as the
// desktop client's cookie store does (without path scoping).
class ApiClient
{
public:
    explicit ApiClient(int port);
    ~ApiClient();
    ApiClient(const ApiClient &) = delete;
    ApiClient &operator=(const ApiClient &) = delete;

    ApiResult get(const QString &path);
    ApiResult del(const QString &path);
    ApiResult post(const QString &path, const QJsonValue &body = {});
    ApiResult put(const QString &path, const QJsonValue &body);
    ApiResult send(const QString &method, const QString &path, const QByteArray &body,
                   const QString &contentType = QStringLiteral("application/json"));
    ApiResult upload(const QString &path, const QByteArray &bytes, const QString &fileName,
                     const QString &type);

    ApiResult login(const QString &company, const QString &username, const QString &password);

    QString cookie(const QString &name) const { return m_cookies.value(name); }
    void setCookie(const QString &name, const QString &value) { m_cookies.insert(name, value); }
    void clearCookies() { m_cookies.clear(); }
    // Sent with every later request; an empty value stops sending it.
    void setHeader(const QString &name, const QString &value)
    {
        if (value.isEmpty())
            m_headers.remove(name);
        else
            m_headers.insert(name, value);
    }

private:
    std::string cookieHeader() const;
    ApiResult absorb(const void *result);

    std::unique_ptr<httplib::Client> m_http;
    QMap<QString, QString> m_cookies;
    QMap<QString, QString> m_headers;
};

using QueryParams = QList<QPair<QString, QString>>;

// A path with a query string; names and values are percent-encoded here.
QString withQuery(const QString &path, const QueryParams &params);
