#include "platform/PersistentCookieJar.h"

#include "platform/AtomicFile.h"

#include <QDateTime>
#include <QFile>
#include <QLoggingCategory>
#include <QNetworkCookie>

Q_LOGGING_CATEGORY(lcCookies, "spinwell.cookies")

PersistentCookieJar::PersistentCookieJar(const QString &filePath, QObject *parent)
    : QNetworkCookieJar(parent)
    , m_filePath(filePath)
{
    load();
}

bool PersistentCookieJar::setCookiesFromUrl(const QList<QNetworkCookie> &cookieList, const QUrl &url)
{
    const bool changed = QNetworkCookieJar::setCookiesFromUrl(cookieList, url);
    // A cookie that expires the stored one (the server's logout) changes the jar
    // without being added, so save on every answer that carried cookies.
    if (!cookieList.isEmpty())
        save();
    return changed;
}

bool PersistentCookieJar::deleteCookie(const QNetworkCookie &cookie)
{
    const bool deleted = QNetworkCookieJar::deleteCookie(cookie);
    if (deleted)
        save();
    return deleted;
}

void PersistentCookieJar::load()
{
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    setAllCookies(readStored(file.readAll(), QDateTime::currentDateTimeUtc()));
}

QList<QNetworkCookie> PersistentCookieJar::readStored(const QByteArray &contents, const QDateTime &now)
{
    QList<QNetworkCookie> cookies;
    for (const QByteArray &line : contents.split('\n')) {
        for (const QNetworkCookie &cookie : QNetworkCookie::parseCookies(line)) {
            if (cookie.isSessionCookie() || cookie.expirationDate() > now)
                cookies.append(cookie);
        }
    }
    return cookies;
}

void PersistentCookieJar::save() const
{
    // Session cookies are kept too: a signed-in state restored at start-up is
    // not checked again, so the server session has to outlive the process.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QByteArray contents;
    for (const QNetworkCookie &cookie : allCookies()) {
        if (!cookie.isSessionCookie() && cookie.expirationDate() <= now)
            continue;
        contents += cookie.toRawForm(QNetworkCookie::Full) + '\n';
    }
    if (!AtomicFile::write(m_filePath, contents))
        qCWarning(lcCookies) << "Could not save the session cookies to" << m_filePath;
}
