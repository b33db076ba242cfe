#include "api/ApiConfig.h"
#include "api/ApiEnvironment.h"

#include <QTest>

class TestApiConfig : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void buildQueryUrl_data();
    void buildQueryUrl();
    void withoutParametersTheUrlIsUnchanged();
    void groupBuildersAppendSuffixes();
    void unknownEnvironmentFallsBackToDevelopment();
};

void TestApiConfig::buildQueryUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QueryParams>("params");
    QTest::addColumn<QString>("expected");

    const QString list = QStringLiteral("/api/Clientes/v1");
    // Booleans are written as the words true and false, and numbers in their plain form.
    QTest::newRow("zero and false are sent")
        << list << QueryParams{{QStringLiteral("pageNum"), 0}, {QStringLiteral("flgAtivo"), false}}
        << QStringLiteral("http://localhost:5013/api/Clientes/v1?pageNum=0&flgAtivo=false");
    // The surviving parameter gets "?" even though a dropped one came before it, so the separator
    // depends on what is kept rather than on position in the list.
    QTest::newRow("empty text, null and absent are left out")
        << list
        << QueryParams{{QStringLiteral("defFilter"), QString()},
                       {QStringLiteral("a"), QJsonValue::Null},
                       {QStringLiteral("b"), QJsonValue::Undefined},
                       {QStringLiteral("itemsPerPage"), 10}}
        << QStringLiteral("http://localhost:5013/api/Clientes/v1?itemsPerPage=10");
    // Form encoding turns spaces into "+", "&" into %26 and é into its UTF-8 bytes %C3%A9, so a
    // value can never split into extra parameters.
    QTest::newRow("form encoding")
        << list << QueryParams{{QStringLiteral("defFilter"), QStringLiteral("Maria José & filhos")}}
        << QStringLiteral("http://localhost:5013/api/Clientes/v1?defFilter=Maria+Jos%C3%A9+%26+filhos");
    // Parameters keep their insertion order and are not sorted; 2.5 stays a decimal and 1 prints
    // without a fraction.
    QTest::newRow("order of the parameters is kept")
        << list << QueryParams{{QStringLiteral("z"), 1}, {QStringLiteral("a"), 2.5}}
        << QStringLiteral("http://localhost:5013/api/Clientes/v1?z=1&a=2.5");
    // An absolute URL is not joined to the base, and because it already has a query, n=1 is
    // appended with "&" rather than a second "?".
    QTest::newRow("absolute url stays absolute")
        << QStringLiteral("https://other.example/x?k=v") << QueryParams{{QStringLiteral("n"), 1}}
        << QStringLiteral("https://other.example/x?k=v&n=1");
    // When every parameter is dropped, the result is the base-joined URL with no "?". By contrast,
    // a call with no parameter list at all returns the relative path untouched, as the next test
    // shows.
    QTest::newRow("nothing sendable gives the bare absolute url")
        << list << QueryParams{{QStringLiteral("defFilter"), QString()}}
        << QStringLiteral("http://localhost:5013/api/Clientes/v1");
}

void TestApiConfig::buildQueryUrl()
{
    QFETCH(QString, url);
    QFETCH(QueryParams, params);
    QFETCH(QString, expected);
    const ApiConfig config(QStringLiteral("http://localhost:5013"));
    QCOMPARE(config.buildQueryUrl(url, params), expected);
}

void TestApiConfig::withoutParametersTheUrlIsUnchanged()
{
    const ApiConfig config(QStringLiteral("http://localhost:5013"));
    QCOMPARE(config.buildQueryUrl(QStringLiteral("/api/Clientes/v1")), QStringLiteral("/api/Clientes/v1"));
}

void TestApiConfig::groupBuildersAppendSuffixes()
{
    // Each group helper joins the base, an /api/<group> prefix and the given suffix. Note that the
    // payments helper maps to /api/Pagamentos.
    const ApiConfig config(QStringLiteral("https://api.example"));
    QCOMPARE(config.getUrl(QStringLiteral("/api/Config/v1/empresa")), QStringLiteral("https://api.example/api/Config/v1/empresa"));
    QCOMPARE(config.getClientesUrl(), QStringLiteral("https://api.example/api/Clientes"));
    QCOMPARE(config.getTabelacoesUrl(QStringLiteral("/v1/AtualizarProdutos/3")),
             QStringLiteral("https://api.example/api/Tabelacoes/v1/AtualizarProdutos/3"));
    QCOMPARE(config.getAuthUrl(QStringLiteral("/v1/login")), QStringLiteral("https://api.example/api/Auth/v1/login"));
    QCOMPARE(config.getTransacoesPagamentoUrl(QStringLiteral("/v1")), QStringLiteral("https://api.example/api/Pagamentos/v1"));
}

void TestApiConfig::unknownEnvironmentFallsBackToDevelopment()
{
    // Any name not recognised, here "qa", yields the development settings. Timeouts rise from
    // 10000 to 15000 to 20000 across development, staging and production.
    const ApiEnvironment environment = ApiEnvironment::named(QStringLiteral("qa"));
    QCOMPARE(environment.name, QStringLiteral("development"));
    QCOMPARE(environment.BASE_URL, QStringLiteral("http://localhost:5013"));
    QCOMPARE(environment.TIMEOUT, 10000);
    QCOMPARE(ApiEnvironment::named(QStringLiteral("staging")).TIMEOUT, 15000);
    QCOMPARE(ApiEnvironment::named(QStringLiteral("production")).TIMEOUT, 20000);
    QVERIFY(ApiEnvironment::named(QStringLiteral("production")).BASE_URL.startsWith(QLatin1String("https://")));
}

QTEST_GUILESS_MAIN(TestApiConfig)
#include "tst_apiconfig.moc"
