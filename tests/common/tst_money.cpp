/*
 * Tests Money, an amount held in whole cents, together with formatCurrency. The rows expect
 * conversion from double to round to cents half away from zero, non-finite input to become zero,
 * and huge amounts to be clamped. Typed text is parsed with commas or points as decimal marks, and
 * anything malformed, negative or too large is refused. Arithmetic and the JSON and text
 * conversions are checked to stay exact in cents.
 */
#include "common/Money.h"
#include "components/FormatCurrency.h"

#include <QJsonValue>
#include <QTest>
#include <limits>

class TestMoney : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formatsReais_data();
    void formatsReais();
    void parsesWhatPeopleType_data();
    void parsesWhatPeopleType();
    void arithmeticStaysInCents();
};

namespace {
// "R$", a no-break space, then the amount.
QString brl(const char *amount, bool negative = false)
{
    // The minus sign goes before "R$", not after the no-break space.
    return (negative ? QStringLiteral("-") : QString()) + QStringLiteral("R$") + QChar(0x00A0) +
           QLatin1String(amount);
}
} // namespace

void TestMoney::formatsReais_data()
{
    QTest::addColumn<double>("reais");
    QTest::addColumn<QString>("text");
    QTest::newRow("thousands") << 1234.5 << brl("1.234,50");
    QTest::newRow("zero") << 0.0 << brl("0,00");
    QTest::newRow("negative") << -1234.5 << brl("1.234,50", true);
    QTest::newRow("millions") << 1234567.891 << brl("1.234.567,89");
    QTest::newRow("cents only") << 0.07 << brl("0,07");
    // 0.125 reais is 12.5 cents, which rounds up to 13; the negative row mirrors it to -13.
    QTest::newRow("rounds half away from zero") << 0.125 << brl("0,13");
    QTest::newRow("negative half away from zero") << -0.125 << brl("0,13", true);
    // In double arithmetic 0.1 + 0.2 is slightly above 0.3, yet still gives 30 cents.
    QTest::newRow("sum of tenths") << 0.1 + 0.2 << brl("0,30");
    // -0.001 rounds to zero cents, and zero is shown without a sign.
    QTest::newRow("tiny negative is zero, without sign") << -0.001 << brl("0,00");
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << brl("0,00");
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << brl("0,00");
    QTest::newRow("beyond any amount is clamped, not overflowed") << 1e300 << brl("1.000.000.000.000,00");
    QTest::newRow("hundreds keep no separator") << 999.99 << brl("999,99");
}

void TestMoney::formatsReais()
{
    QFETCH(double, reais);
    QFETCH(QString, text);
    QCOMPARE(formatCurrency(Money::fromReais(reais)), text);
    // Both paths, formatCurrency and a numeric JSON value's toString, must give the same text.
    QCOMPARE(Money::fromJson(QJsonValue(reais)).toString(), text);
}

void TestMoney::parsesWhatPeopleType_data()
{
    QTest::addColumn<QString>("typed");
    // The sentinel -1 means the text must be refused.
    QTest::addColumn<qint64>("cents"); // -1: refused
    QTest::newRow("comma, one decimal") << "12,5" << qint64(1250);
    QTest::newRow("point, one decimal") << "12.5" << qint64(1250);
    QTest::newRow("point, two decimals") << "12.50" << qint64(1250);
    QTest::newRow("thousands and decimals") << "1.234,56" << qint64(123456);
    // A lone point before three digits is expected as a thousands separator, while before one or
    // two digits ("12.5", "12.50") it is the decimal point.
    QTest::newRow("thousands point alone") << "1.000" << qint64(100000);
    QTest::newRow("millions") << "1.234.567" << qint64(123456700);
    QTest::newRow("whole") << "50" << qint64(5000);
    QTest::newRow("blanks and currency sign") << " R$ 7,10 " << qint64(710);
    // After a comma, three digits round to cents: 12,345 is 1234.5 cents, giving 1235.
    QTest::newRow("third decimal rounds up") << "12,345" << qint64(1235);
    QTest::newRow("third decimal rounds down") << "12,344" << qint64(1234);
    QTest::newRow("trailing comma") << "3," << qint64(300);
    QTest::newRow("zero") << "0" << qint64(0);
    QTest::newRow("empty") << "" << qint64(-1);
    QTest::newRow("negative") << "-5" << qint64(-1);
    QTest::newRow("letters") << "abc" << qint64(-1);
    QTest::newRow("exponent") << "1e17" << qint64(-1);
    QTest::newRow("two commas") << "1,2,3" << qint64(-1);
    QTest::newRow("badly grouped thousands") << "1.23,4" << qint64(-1);
    // A trillion reais is already refused.
    QTest::newRow("a trillion") << "1000000000000" << qint64(-1);
    QTest::newRow("huge") << "99999999999999999999" << qint64(-1);
}

void TestMoney::parsesWhatPeopleType()
{
    QFETCH(QString, typed);
    QFETCH(qint64, cents);
    const std::optional<Money> parsed = Money::parse(typed);
    if (cents < 0) {
        // On a wrong parse, the failure message shows the amount that was accepted.
        QVERIFY2(!parsed, qPrintable(parsed ? parsed->toString() : QString()));
        return;
    }
    QVERIFY(parsed);
    QCOMPARE(parsed->cents(), cents);
}

void TestMoney::arithmeticStaysInCents()
{
    // Ten payments of R$ 0,10 are exactly R$ 1,00.
    Money total;
    // Each 0.1 becomes exactly 10 cents before it is added, so no floating error builds up.
    for (int i = 0; i < 10; ++i)
        total += Money::fromReais(0.1);
    QCOMPARE(total, Money::fromCents(100));
    QCOMPARE(Money::fromCents(1235) * 3, Money::fromCents(3705));
    // 2,5 kg at R$ 12,35 the kilogram is R$ 30,875: R$ 30,88.
    QCOMPARE(Money::fromCents(1235).multipliedBy(2.5), Money::fromCents(3088));
    // Input text keeps the sign and a comma but no currency sign; decimal text uses a point and no
    // grouping.
    QCOMPARE(Money::fromCents(-150).toInputText(), QStringLiteral("-1,50"));
    QCOMPARE(Money::fromCents(123456).toDecimalText(), QStringLiteral("1234.56"));
    QCOMPARE(Money::fromCents(1999).toJson().toDouble(), 19.99);
    // A JSON string is parsed as an amount too, while a boolean gives a zero Money.
    QCOMPARE(Money::fromJson(QJsonValue(QStringLiteral("12.5"))), Money::fromCents(1250));
    QCOMPARE(Money::fromJson(QJsonValue(true)), Money());
}

QTEST_APPLESS_MAIN(TestMoney)
#include "tst_money.moc"
