#include "http/HttpRequest.h"
#include "http/IncomingRequest.h"
#include "http/TrustedProxies.h"

#include <QTest>

// The request the handlers see, built from a parsed message as a connection
// builds it, and the answer they write: how names, repeated values and
// missing ones are read, and what an answer's header refuses.
class TestServerRequest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsWhatTheClientSent_data();
    void readsWhatTheClientSent();
    void formFieldsByName();
    void answerHeaders();

private:
    static std::shared_ptr<HttpRequest>
    requestOf(const std::string &target, const std::string &contentType = {}, const std::string &body = {});
};

std::shared_ptr<HttpRequest> TestServerRequest::requestOf(const std::string &target,
                                                          const std::string &contentType,
                                                          const std::string &body)
{
    IncomingRequest::Message message{boost::beast::http::verb::post, target, 11};
    message.insert("X-Trace", "first");
    message.insert("x-trace", "second");
    if (!contentType.empty())
        message.insert(boost::beast::http::field::content_type, contentType);
    message.body() = body;
    return IncomingRequest::toRequest(std::move(message), "10.1.2.3", TrustedProxies());
}

void TestServerRequest::readsWhatTheClientSent_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("param");
    QTest::addColumn<QString>("value");
    QTest::newRow("decoded path and value")
        << QStringLiteral("/a%20b/c?nome=Jo%C3%A3o+Silva") << QStringLiteral("/a b/c")
        << QStringLiteral("nome") << QStringLiteral("João Silva");
    QTest::newRow("repeated: the first") << QStringLiteral("/x?page=2&page=5") << QStringLiteral("/x")
                                         << QStringLiteral("page") << QStringLiteral("2");
    QTest::newRow("name without a value")
        << QStringLiteral("/x?ativo&page=1") << QStringLiteral("/x") << QStringLiteral("ativo") << QString();
    QTest::newRow("absent") << QStringLiteral("/x?page=1") << QStringLiteral("/x") << QStringLiteral("size")
                            << QString();
    QTest::newRow("names keep their case")
        << QStringLiteral("/x?Page=1") << QStringLiteral("/x") << QStringLiteral("page") << QString();
}

void TestServerRequest::readsWhatTheClientSent()
{
    QFETCH(QString, target);
    QFETCH(QString, path);
    QFETCH(QString, param);
    QFETCH(QString, value);
    const auto request = requestOf(target.toStdString());
    QCOMPARE(QString::fromStdString(request->method), QStringLiteral("POST"));
    QCOMPARE(QString::fromStdString(request->path), path);
    QCOMPARE(QString::fromStdString(request->param(param.toStdString())), value);
    QCOMPARE(request->header("X-TRACE"), std::string("first"));
    QCOMPARE(request->headers.count("x-Trace"), std::size_t(2));
    QCOMPARE(request->header("X-Absent"), std::string());
    QCOMPARE(request->remoteAddress, std::string("10.1.2.3"));
}

void TestServerRequest::formFieldsByName()
{
    const std::string body = "--b1\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.png\"\r\n"
                             "Content-Type: image/png\r\n\r\nPNG1\r\n"
                             "--b1\r\nContent-Disposition: form-data; name=\"file\"\r\n\r\nPNG2\r\n"
                             "--b1--\r\n";
    const auto request = requestOf("/up", "multipart/form-data; boundary=b1", body);
    const FormField *file = request->formField("file");
    QVERIFY(file);
    QCOMPARE(file->content, std::string("PNG1"));
    QCOMPARE(file->filename, std::string("a.png"));
    QCOMPARE(file->contentType, std::string("image/png"));
    QCOMPARE(request->formField("File"), nullptr);
    QCOMPARE(requestOf("/up", "text/plain", body)->formField("file"), nullptr);
}

void TestServerRequest::answerHeaders()
{
    HttpResponse response;
    QCOMPARE(response.status, 200);
    response.setHeader("content-type", "text/plain");
    response.setHeader("Set-Cookie", "a=1");
    response.setHeader("Set-Cookie", "b=2");
    response.setHeader("X-Split", "ok\r\nSet-Cookie: evil=1");
    response.setHeader("X-Bad\n", "value");
    response.setContent("{}", "application/json");
    QCOMPARE(response.body, std::string("{}"));
    QCOMPARE(response.headers.count("Content-Type"), std::size_t(1));
    QCOMPARE(response.headers.find("CONTENT-TYPE")->second, std::string("application/json"));
    QCOMPARE(response.headers.count("Set-Cookie"), std::size_t(2));
    QCOMPARE(response.headers.size(), std::size_t(3));
}

QTEST_GUILESS_MAIN(TestServerRequest)
#include "tst_server_request.moc"
