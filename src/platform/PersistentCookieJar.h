#pragma once

#include <QDateTime>
#include <QNetworkCookie>
#include <QNetworkCookieJar>

// The cookie store that carries the server session across restarts. Every
// change is written at once to a file readable by its owner only; cookie values
// are secrets and are never logged.
class PersistentCookieJar final : public QNetworkCookieJar
{
    Q_OBJECT

public:
    explicit PersistentCookieJar(const QString &filePath, QObject *parent = nullptr);

    bool setCookiesFromUrl(const QList<QNetworkCookie> &cookieList, const QUrl &url) override;
    bool deleteCookie(const QNetworkCookie &cookie) override;

    // The cookies of a stored file's contents (one Set-Cookie line each)
    // that have not expired by now.
    static QList<QNetworkCookie> readStored(const QByteArray &contents, const QDateTime &now);

private:
    void load();
    void save() const;

    QString m_filePath;
};
