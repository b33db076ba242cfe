/*
 * Checks how StorageService turns the server's answer to an image upload into either a stored file
 * URL or a message for the user. Each row scripts one answer from a ScriptedHttpPeer. A fresh
 * HttpTransport, HttpClient, FakeSession and ApiConfig, all pointed at the peer's base URL, are
 * built for every row. The test then uploads a few bytes and checks the request path and the
 * outcome.
 */
#include "FakeSession.h"
#include "ScriptedHttpPeer.h"
#include "TaskOutcome.h"
#include "api/ApiConfig.h"
#include "api/HttpClient.h"
#include "api/HttpTransport.h"
#include "api/StorageService.h"

#include <QNetworkCookieJar>
#include <QTest>

using Peer = ScriptedHttpPeer;
// Qt Test can only use a type as a data column, with addColumn and QFETCH, once it is declared as
// a metatype.
Q_DECLARE_METATYPE(ScriptedHttpPeer::Response)

class TestStorageService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void uploadImage_data();
    void uploadImage();
};

void TestStorageService::uploadImage_data()
{
    QTest::addColumn<Peer::Response>("response");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("failure");

    // A row expects success when its failure string is empty; otherwise it expects that message
    // and ignores the URL column.
    QTest::newRow("stored") << Peer::json(200, R"({"success":true,"data":[{"url":"http://files/a.png"}]})")
                            << QStringLiteral("http://files/a.png") << QString();
    QTest::newRow("refused with the server's message")
        << Peer::json(200, R"({"success":false,"processMessage":"Arquivo muito grande"})") << QString()
        << QStringLiteral("Arquivo muito grande");
    // A refusal without processMessage falls back to the generic upload message, the same one
    // expected when data is missing entirely.
    QTest::newRow("refused without message")
        << Peer::json(200, R"({"success":false})") << QString() << QStringLiteral("Falha ao fazer upload da imagem");
    QTest::newRow("no data") << Peer::json(200, R"({"success":true})") << QString()
                             << QStringLiteral("Falha ao fazer upload da imagem");
    // An empty list and a data object that is not a list both expect a different message from a
    // missing data field, so these cases must be told apart.
    QTest::newRow("empty data") << Peer::json(200, R"({"success":true,"data":[]})") << QString()
                                << QStringLiteral("Resposta inesperada do servidor");
    QTest::newRow("data not a list") << Peer::json(200, R"({"success":true,"data":{"url":"x"}})") << QString()
                                     << QStringLiteral("Resposta inesperada do servidor");
    // Even with a non-2xx status, the processMessage from the body is what the user should see,
    // not a generic text.
    QTest::newRow("error status keeps the pipeline's message")
        << Peer::json(413, R"({"processMessage":"Imagem acima de 5 MB"})") << QString()
        << QStringLiteral("Imagem acima de 5 MB");
}

void TestStorageService::uploadImage()
{
    QFETCH(Peer::Response, response);
    QFETCH(QString, url);
    QFETCH(QString, failure);

    Peer peer;
    peer.answerInOrder({response});
    HttpTransport transport(new QNetworkCookieJar, 10000);
    FakeSession session;
    HttpClient http(transport, session, peer.baseUrl());
    const ApiConfig config(peer.baseUrl());
    StorageService storage(http, config);

    const auto outcome = TaskOutcomes::await(
        storage.uploadImage({QByteArray("GIF89a"), QStringLiteral("foto.gif"), QStringLiteral("image/gif")}));

    QCOMPARE(peer.requests().constFirst().path, QByteArray("/api/Storage/upload"));
    // message() is compared on every row, so a successful outcome must carry an empty message;
    // value is dereferenced only then.
    QCOMPARE(outcome.message(), failure);
    if (failure.isEmpty())
        QCOMPARE(*outcome.value, url);
}

QTEST_GUILESS_MAIN(TestStorageService)
#include "tst_storageservice.moc"
