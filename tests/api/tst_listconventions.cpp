/*
 * Pins down the list conventions shared by API calls: which query parameters a ListQuery sends,
 * how PagedResults reads counts from a list answer, and how firstRecord picks one record out of
 * the answer shapes the API returns. Answers are written as JSON text and parsed by the json
 * helper.
 */
#include "api/ApiError.h"
#include "api/FirstRecord.h"
#include "api/ListQuery.h"
#include "api/PagedResult.h"
#include "api/JsonText.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

namespace {
QJsonValue json(const char *text)
{
    // Dereferences the parse result without a check, so every literal passed in must be valid
    // JSON.
    return *JsonText::parse(QByteArray(text));
}
} // namespace

class TestListConventions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listParametersSkipEmptyValues();
    void pageFromAnswer_data();
    void pageFromAnswer();
    void firstRecordOfAnswers_data();
    void firstRecordOfAnswers();
};

void TestListConventions::listParametersSkipEmptyValues()
{
    ListQuery query;
    query.pageNum = 1;
    query.itemsPerPage = 10;
    query.newOrderBy = QStringLiteral("nome asc");
    query.filters = {{QStringLiteral("flgTipo"), QStringLiteral("F")},
                     {QStringLiteral("flgAtivo"), QString()},
                     {QStringLiteral("codTabelacao"), QJsonValue::Null},
                     {QStringLiteral("saldoMinimo"), 0}};

    // Paging and ordering fields come first, then the filters in their given order. Empty-text and
    // null filters are left out, while saldoMinimo 0 is kept.
    const QueryParams params = query.toParams();
    QStringList names;
    for (const auto &param : params)
        names << param.first;
    QCOMPARE(names, (QStringList{QStringLiteral("pageNum"), QStringLiteral("itemsPerPage"), QStringLiteral("newOrderBy"),
                                 QStringLiteral("flgTipo"), QStringLiteral("saldoMinimo")}));
}

void TestListConventions::pageFromAnswer_data()
{
    QTest::addColumn<QJsonValue>("answer");
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("totalRecords");
    QTest::addColumn<int>("totalPages");

    // Server figures are used as they are when totalRecords is above zero.
    QTest::newRow("server figures are taken")
        << json(R"({"data":[{},{}],"pagination":{"totalRecords":42,"pageNum":3,"itemsPerPage":2,"totalPages":21}})")
        << 2 << 42 << 21;
    // With totalRecords 0, the item count stands in: 3 items at 2 per page give 3 records and
    // ceil(3/2) = 2 pages.
    QTest::newRow("total 0 counts the items, pages from the page size")
        << json(R"({"data":[{},{},{}],"pagination":{"totalRecords":0,"pageNum":1,"itemsPerPage":2,"totalPages":0}})")
        << 3 << 3 << 2;
    // Without totals, counts come from the page itself. Page n of size s holding k items gives
    // (n-1)·s + k records, and one extra page when the page is full. For example, a full page 3 of
    // size 2 gives 4 + 2 = 6 records and 3 + 1 = 4 pages.
    QTest::newRow("no totals, a full first page may have a next one")
        << json(R"({"data":[{},{}],"pagination":{"pageNum":1,"itemsPerPage":2}})") << 2 << 2 << 2;
    QTest::newRow("no totals, a full later page may have a next one")
        << json(R"({"data":[{},{}],"pagination":{"pageNum":3,"itemsPerPage":2}})") << 2 << 6 << 4;
    QTest::newRow("no totals, a short page is the last")
        << json(R"({"data":[{}],"pagination":{"pageNum":2,"itemsPerPage":2}})") << 1 << 3 << 2;
    QTest::newRow("no totals, an empty page past a full one")
        << json(R"({"data":[],"pagination":{"pageNum":2,"itemsPerPage":2}})") << 0 << 2 << 2;
    // totalRecords 5 at 2 per page gives ceil(5/2) = 3 pages.
    QTest::newRow("total without page count")
        << json(R"({"data":[{},{}],"pagination":{"totalRecords":5,"pageNum":1,"itemsPerPage":2}})") << 2 << 5 << 3;
    // Without a pagination block, the data array alone makes one page. Without data, every count
    // is zero.
    QTest::newRow("no pagination block") << json(R"({"data":[{}]})") << 1 << 1 << 1;
    QTest::newRow("no data") << json(R"({"success":true})") << 0 << 0 << 0;
}

void TestListConventions::pageFromAnswer()
{
    QFETCH(QJsonValue, answer);
    QFETCH(int, items);
    QFETCH(int, totalRecords);
    QFETCH(int, totalPages);

    const PagedResult<QJsonObject> page = PagedResults::fromAnswer(answer);
    QCOMPARE(page.items.size(), items);
    QCOMPARE(page.totalRecords, totalRecords);
    QCOMPARE(page.totalPages, totalPages);
}

void TestListConventions::firstRecordOfAnswers_data()
{
    QTest::addColumn<QJsonValue>("answer");
    QTest::addColumn<QJsonValue>("expected");
    QTest::addColumn<QString>("failure");

    // firstRecord takes element 0 of a data array, the object itself when data is an object,
    // element 0 of a bare array, and the whole answer when it is an object with no data key.
    QTest::newRow("envelope") << json(R"({"data":[{"id":1},{"id":2}]})") << json(R"({"id":1})") << QString();
    QTest::newRow("envelope with one object")
        << json(R"({"success":true,"data":{"id":3}})") << json(R"({"id":3})") << QString();
    QTest::newRow("bare array") << json(R"([{"id":5}])") << json(R"({"id":5})") << QString();
    QTest::newRow("plain object is the record") << json(R"({"id":9})") << json(R"({"id":9})") << QString();
    // An empty array, wrapped or bare, fails with one message. A missing answer or empty text
    // fails with another.
    QTest::newRow("envelope with empty data")
        << json(R"({"data":[]})") << QJsonValue() << QStringLiteral("Resposta da API não contém registros.");
    QTest::newRow("empty array") << json("[]") << QJsonValue() << QStringLiteral("Resposta da API não contém registros.");
    QTest::newRow("no answer") << QJsonValue(QJsonValue::Undefined) << QJsonValue()
                               << QStringLiteral("Resposta da API inválida.");
    QTest::newRow("empty text") << QJsonValue(QString()) << QJsonValue() << QStringLiteral("Resposta da API inválida.");
}

void TestListConventions::firstRecordOfAnswers()
{
    QFETCH(QJsonValue, answer);
    QFETCH(QJsonValue, expected);
    QFETCH(QString, failure);
    // A row with an empty failure must not throw. A row with a failure must throw an ApiError
    // carrying that exact message, otherwise QVERIFY2 reports the missing throw.
    try {
        const QJsonValue record = firstRecord(answer);
        QVERIFY2(failure.isEmpty(), "expected a failure");
        QCOMPARE(record, expected);
    } catch (const ApiError &error) {
        QCOMPARE(error.message(), failure);
    }
}

QTEST_GUILESS_MAIN(TestListConventions)
#include "tst_listconventions.moc"
