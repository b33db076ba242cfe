/*
 * Tests for PersistentCookieJar as used by HttpTransport against a ScriptedHttpPeer, a local HTTP
 * peer whose lambda picks each response and whose recorded requests show the Cookie header
 * actually sent. Cookies set on /login must go out with the next request and, once the first
 * transport is gone, again from a new jar opened over the same file. A cookie set again with
 * Max-Age=0 must not come back after such a reopen. Each first transport lives in its own scope so
 * that its jar is destroyed before the file is read anew.
 */
#include "ScriptedHttpPeer.h"
#include "TaskOutcome.h"
#include "api/HttpTransport.h"
#include "platform/PersistentCookieJar.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using Peer = ScriptedHttpPeer;

class TestPersistentCookieJar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sessionCookiesGoOutAndSurviveARestart();
    void expiredCookiesAreDropped();

private:
    QByteArray cookieHeaderOfNextRequest(Peer &peer, const QString &jarFile);
};

// Builds a fresh transport and jar over the file, so the Cookie header it sends can only come from
// what the file holds. It answers that header as the peer recorded it, or an error text on a
// failed fetch.
QByteArray TestPersistentCookieJar::cookieHeaderOfNextRequest(Peer &peer, const QString &jarFile)
{
    HttpTransport transport(new PersistentCookieJar(jarFile), 5000);
    // TaskOutcomes::await waits for the fetch and hands back its outcome, whose error is set when
    // the request failed.
    const auto outcome = TaskOutcomes::await(transport.fetchWithTimeout(HttpRequest::make("GET", QUrl(peer.baseUrl() + QStringLiteral("/next")))));
    // The "request failed:" text matches no cookie check, and QVERIFY2 prints it, so a broken
    // request shows its reason instead of a bare mismatch.
    if (outcome.error)
        return "request failed: " + outcome.error->message().toUtf8();
    // The last request the peer recorded is the one just sent by this transport.
    return peer.requests().constLast().headers.value("cookie");
}

void TestPersistentCookieJar::sessionCookiesGoOutAndSurviveARestart()
{
    QTemporaryDir dir;
    const QString jarFile = QDir(dir.path()).filePath(QStringLiteral("cookies.txt"));
    Peer peer([](const Peer::Request &request) {
        Peer::Response response = Peer::json(200, "{}");
        // Only /login sets cookies: a session cookie without expiry and one with Max-Age, both in
        // one response.
        if (request.path == "/login") {
            response.withHeader("Set-Cookie", "sw_access=abc123; Path=/; HttpOnly; SameSite=Lax");
            response.withHeader("Set-Cookie", "sw_refresh=r456; Path=/; Max-Age=3600; HttpOnly");
        }
        return response;
    });

    {
        // This transport's scope ends before the restart below, so its jar is destroyed first.
        HttpTransport transport(new PersistentCookieJar(jarFile), 5000);
        TaskOutcomes::await(transport.fetchWithTimeout(HttpRequest::make("GET", QUrl(peer.baseUrl() + QStringLiteral("/login")))));
        TaskOutcomes::await(transport.fetchWithTimeout(HttpRequest::make("GET", QUrl(peer.baseUrl() + QStringLiteral("/api")))));
        const QByteArray sent = peer.requests().constLast().headers.value("cookie");
        // Both cookies must go out on the very next request; the sent header is printed on
        // failure.
        QVERIFY2(sent.contains("sw_access=abc123") && sent.contains("sw_refresh=r456"), sent.constData());
    }

    // A new store reading the same file, as after a restart of the program.
    const QByteArray afterRestart = cookieHeaderOfNextRequest(peer, jarFile);
    QVERIFY2(afterRestart.contains("sw_access=abc123") && afterRestart.contains("sw_refresh=r456"),
             afterRestart.constData());
    // The jar file itself must be readable and writable by its owner only, with the user bits
    // masked as in the store test.
    QCOMPARE(QFile::permissions(jarFile) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void TestPersistentCookieJar::expiredCookiesAreDropped()
{
    QTemporaryDir dir;
    const QString jarFile = QDir(dir.path()).filePath(QStringLiteral("cookies.txt"));
    Peer peer([](const Peer::Request &request) {
        Peer::Response response = Peer::json(200, "{}");
        if (request.path == "/login")
            response.withHeader("Set-Cookie", "sw_access=abc; Path=/");
        if (request.path == "/logout")
            response.withHeader("Set-Cookie", "sw_access=; Path=/; Max-Age=0");
        return response;
    });
    {
        HttpTransport transport(new PersistentCookieJar(jarFile), 5000);
        TaskOutcomes::await(transport.fetchWithTimeout(HttpRequest::make("GET", QUrl(peer.baseUrl() + QStringLiteral("/login")))));
        TaskOutcomes::await(transport.fetchWithTimeout(HttpRequest::make("GET", QUrl(peer.baseUrl() + QStringLiteral("/logout")))));
    }
    // After expiry the reopened jar sends no Cookie header, which reads as an empty QByteArray; a
    // failed request would give non-empty error text instead.
    QCOMPARE(cookieHeaderOfNextRequest(peer, jarFile), QByteArray());
}

QTEST_GUILESS_MAIN(TestPersistentCookieJar)
#include "tst_persistentcookiejar.moc"
