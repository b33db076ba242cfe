/*
 * Checks JsonWriter, a chained builder of begin/end calls, members, keys, values, amounts and
 * null, whose text() gives a std::string. Some tests parse that text back with QJsonDocument and
 * compare values. Others compare its bytes exactly with QJsonDocument's compact output for the
 * same value. String cases and double cases are data-driven through QFETCH. Amounts in integer
 * cents are checked over a wide range against the double cents / 100.0, and text holding unpaired
 * surrogate halves is checked byte for byte.
 */
#include "http/JsonWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// The direct JSON writer: what it writes reads back as the same values, and
// numbers are written as QJsonDocument writes them.
class TestServerJson : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textReadsBack_data();
    void textReadsBack();
    void numbersAsQtWritesThem_data();
    void numbersAsQtWritesThem();
    void amountsAsTheirDoubles();
    void nestedContainers();
    void loneSurrogateAsReplacement();
};

void TestServerJson::textReadsBack_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << QStringLiteral("Ana Paula Ribeiro");
    QTest::newRow("quotes and backslashes") << QStringLiteral("O \"Rei\" \\ das Camisas");
    QTest::newRow("control characters") << QStringLiteral("linha\nnova\ttab\r\b\f") + QChar(0x01) + QChar(0x1f);
    QTest::newRow("accents and emoji") << QStringLiteral("Conceição 👔 ÿ");
    QTest::newRow("empty") << QString();
    QTest::newRow("every width") << QStringLiteral("a\u00e7\u20ac\U0001F454z");
}

void TestServerJson::textReadsBack()
{
    // Each row is written as the single member of an object and parsed back; a parse error or a
    // changed string fails the row. The empty row uses a null QString, and QString compares a null
    // string and an empty one as equal.
    QFETCH(QString, text);
    JsonWriter json;
    json.beginObject().member("nome", text).endObject();
    QJsonParseError error;
    const QJsonDocument back = QJsonDocument::fromJson(QByteArray::fromStdString(json.text()), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(back.object().value(QLatin1String("nome")).toString(), text);
}

void TestServerJson::numbersAsQtWritesThem_data()
{
    QTest::addColumn<double>("number");
    QTest::newRow("whole reais") << 50.0;
    QTest::newRow("cents") << 12.5;
    QTest::newRow("one cent") << 0.01;
    QTest::newRow("tenth") << 0.1;
    QTest::newRow("large") << 98765432.1;
    QTest::newRow("negative") << -7.35;
}

void TestServerJson::numbersAsQtWritesThem()
{
    QFETCH(double, number);
    JsonWriter json;
    json.beginArray().value(number).endArray();
    // The comparison is of bytes, not parsed numbers, so any difference in digits or form from
    // Qt's compact output fails the row.
    QCOMPARE(QByteArray::fromStdString(json.text()),
             QJsonDocument(QJsonArray{number}).toJson(QJsonDocument::Compact));
}

// Amounts in cents are written without a double, yet must read exactly as
// the double of the same amount wrote before: every cent up to a thousand
// reais, and large and negative ones.
void TestServerJson::amountsAsTheirDoubles()
{
    QList<qint64> amounts;
    // Every value from -2000 to 100000 cents, that is 102001 amounts, then four larger ones.
    for (qint64 cents = -2000; cents <= 100000; ++cents)
        amounts << cents;
    amounts << 123456789 << 99999999999 << 100000000000 << -98765432101;
    for (const qint64 cents : amounts) {
        JsonWriter json;
        json.beginArray().amount(cents).endArray();
        const QByteArray expected =
            QJsonDocument(QJsonArray{static_cast<double>(cents) / 100.0}).toJson(QJsonDocument::Compact);
        // A plain if with QFAIL stops at the first mismatch and names the cents, the writer's text
        // and the expected text; doing it this way avoids tens of thousands of QCOMPARE calls.
        if (QByteArray::fromStdString(json.text()) != expected)
            QFAIL(qPrintable(QStringLiteral("%1 cents: %2, expected %3")
                                 .arg(cents)
                                 .arg(QString::fromStdString(json.text()), QString::fromLatin1(expected))));
    }
}

void TestServerJson::nestedContainers()
{
    JsonWriter json;
    // Values go in either through member(name, value) or through key(name) followed by a container
    // or null(); member keeps working after a nested endArray, which checks that the writer
    // returns to object context.
    json.beginObject().member("success", true).key("data").beginArray();
    for (qint64 code : {1, 2}) {
        json.beginObject().member("codCliente", code).key("enderecos").beginArray().endArray().member(
            "creditos", QJsonValue(0.5)).endObject();
    }
    json.endArray()
        .member("pagination", QJsonValue(QJsonObject{{"pageNum", 1}, {"totalRecords", 2}}))
        .key("vazio")
        .null()
        .endObject();
    const QJsonObject expected{
        {"success", true},
        {"data", QJsonArray{QJsonObject{{"codCliente", 1}, {"enderecos", QJsonArray{}}, {"creditos", 0.5}},
                            QJsonObject{{"codCliente", 2}, {"enderecos", QJsonArray{}}, {"creditos", 0.5}}}},
        {"pagination", QJsonObject{{"pageNum", 1}, {"totalRecords", 2}}},
        {"vazio", QJsonValue::Null}};
    // QJsonObject compares by key, so member order in the written text does not matter here.
    QCOMPARE(QJsonDocument::fromJson(QByteArray::fromStdString(json.text())).object(), expected);
}

// Text from outside may hold half of a surrogate pair; it is written as the
// replacement character, never as broken UTF-8.
void TestServerJson::loneSurrogateAsReplacement()
{
    // A high surrogate half is followed by a letter, and a low half ends the string, so neither
    // half forms a pair.
    const QString text = QStringLiteral("ab") + QChar(0xd83d) + QStringLiteral("c") + QChar(0xdc54);
    JsonWriter json;
    json.beginArray().value(text).endArray();
    // The expected bytes hold one replacement character for each lone half, with the letters
    // unchanged around them.
    QCOMPARE(QByteArray::fromStdString(json.text()), "[\"ab\xef\xbf\xbd" "c\xef\xbf\xbd\"]");
}

QTEST_GUILESS_MAIN(TestServerJson)
#include "tst_server_json.moc"
