/*
 * Checks formatCurrency on doubles and formatCurrencyCents on qint64 against Brazilian real text
 * built by brl: "R$", a no-break space, dots between thousands, a comma before two cents digits,
 * and a leading minus for negatives. The rows cover rounding, floating-point sums, NaN, a negative
 * that rounds to zero, and the smallest qint64.
 */
#include "components/FormatCurrency.h"

#include <QTest>

#include <limits>

class TestFormatCurrency : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reais_data();
    void reais();
    void cents_data();
    void cents();
};

namespace {
// "R$", a no-break space, then the amount.
QString brl(const char *amount, bool negative = false)
{
    return (negative ? QStringLiteral("-") : QString()) + QStringLiteral("R$") + QChar(0x00A0) + QLatin1String(amount);
}
} // namespace

void TestFormatCurrency::reais_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("text");
    QTest::newRow("thousands") << 1234.5 << brl("1.234,50");
    QTest::newRow("zero") << 0.0 << brl("0,00");
    QTest::newRow("negative") << -1234.5 << brl("1.234,50", true);
    QTest::newRow("millions") << 1234567.891 << brl("1.234.567,89");
    QTest::newRow("cents only") << 0.07 << brl("0,07");
    // 0.125 is exact in binary, so this is a true half cent and must round up to 13.
    QTest::newRow("rounds half away from zero") << 0.125 << brl("0,13");
    QTest::newRow("negative half away from zero") << -0.125 << brl("0,13", true);
    QTest::newRow("sum of tenths is not 0.30000000000000004 shown wrong") << 0.1 + 0.2 << brl("0,30");
    // -0.001 rounds to zero cents, and zero is shown without a minus.
    QTest::newRow("tiny negative is zero, without sign") << -0.001 << brl("0,00");
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << brl("0,00");
    QTest::newRow("hundreds keep no separator") << 999.99 << brl("999,99");
    QTest::newRow("exactly a thousand") << 1000.0 << brl("1.000,00");
}

void TestFormatCurrency::reais()
{
    QFETCH(double, amount);
    QFETCH(QString, text);
    QCOMPARE(formatCurrency(amount), text);
}

void TestFormatCurrency::cents_data()
{
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<QString>("text");
    QTest::newRow("one cent") << qint64(1) << brl("0,01");
    QTest::newRow("minus one cent") << qint64(-1) << brl("0,01", true);
    // -9223372036854775808 cents is 92.233.720.368.547.758,08 reais; its magnitude has no positive
    // qint64, so this checks that the digits still come out right.
    QTest::newRow("smallest qint64") << std::numeric_limits<qint64>::min()
                                     << brl("92.233.720.368.547.758,08", true);
}

void TestFormatCurrency::cents()
{
    QFETCH(qint64, cents);
    QFETCH(QString, text);
    QCOMPARE(formatCurrencyCents(cents), text);
}

QTEST_APPLESS_MAIN(TestFormatCurrency)
#include "tst_formatcurrency.moc"
