/*
 * Checks PriceAdjustment's arithmetic with no application or server. apply raises or lowers one
 * Money by a percentage given in hundredths of a percent, so 1000 is 10 %. preview sums a list
 * before and after the change. hundredthsOf turns a typed percentage into hundredths, and every
 * case is checked to the cent.
 */
#include "pages/tabelasPreco/PriceAdjustment.h"

#include <QTest>

// Prices raised or lowered by a percentage, to the cent.
class TestPriceAdjustment : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eachPriceIsRoundedToTheCent_data();
    void eachPriceIsRoundedToTheCent();
    void previewOfATable_data();
    void previewOfATable();
    void typedPercentages_data();
    void typedPercentages();
};

void TestPriceAdjustment::eachPriceIsRoundedToTheCent_data()
{
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<int>("hundredths");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("10.50 down 10 %") << qint64(1050) << -1000 << qint64(945);
    // 1005 × 1.10 = 1105.5 cents, rounded up to 1106; the next row gives 1005 × 0.90 = 904.5, also
    // rounded up to 905.
    QTest::newRow("10.05 up 10 %: half a cent goes up") << qint64(1005) << 1000 << qint64(1106);
    QTest::newRow("10.05 down 10 %: half a cent goes up") << qint64(1005) << -1000 << qint64(905);
    // 99 × 1.025 = 101.475, rounded to 101.
    QTest::newRow("0.99 up 2.5 %") << qint64(99) << 250 << qint64(101);
    // 1 × 0.50 = 0.5 rounds to 1, and the next row's 1 × 0.505 = 0.505 also gives 1.
    QTest::newRow("0.01 down 50 %: half a cent stays") << qint64(1) << -5000 << qint64(1);
    QTest::newRow("0.01 down 49.5 %") << qint64(1) << -4950 << qint64(1);
    // 1999 × 1.005 = 2008.995, rounded to 2009.
    QTest::newRow("19.99 up 0.5 %") << qint64(1999) << 50 << qint64(2009);
    QTest::newRow("down 100 % is free") << qint64(4590) << -10000 << qint64(0);
    QTest::newRow("up 100 % doubles") << qint64(4590) << 10000 << qint64(9180);
    QTest::newRow("zero stays zero") << qint64(0) << 1500 << qint64(0);
    // 99999999 × 1.10 = 109999998.9, rounded to 109999999.
    QTest::newRow("large price") << qint64(99999999) << 1000 << qint64(109999999);
}

void TestPriceAdjustment::eachPriceIsRoundedToTheCent()
{
    QFETCH(qint64, cents);
    QFETCH(int, hundredths);
    QFETCH(qint64, expected);
    QCOMPARE(PriceAdjustment::apply(Money::fromCents(cents), hundredths).cents(), expected);
}

void TestPriceAdjustment::previewOfATable_data()
{
    QTest::addColumn<QList<qint64>>("prices");
    QTest::addColumn<int>("hundredths");
    QTest::addColumn<qint64>("current");
    QTest::addColumn<qint64>("next");
    QTest::addColumn<qint64>("difference");
    QTest::newRow("10, 20 and 0 up 10 %") << QList<qint64>{1000, 2000, 0} << 1000 << qint64(3000) << qint64(3300)
                                          << qint64(300);
    // Each row is rounded on its own: the total is what the rows will hold.
    QTest::newRow("three halves of a cent") << QList<qint64>{1005, 1005, 1005} << 1000 << qint64(3015)
                                            << qint64(3318) << qint64(303);
    // Each row rounds on its own: 892.5 to 893, 2201.5 to 2202, 3399.15 to 3399. These sum to
    // 6494, which is 1145 below 7639.
    QTest::newRow("down 15 %") << QList<qint64>{1050, 2590, 3999} << -1500 << qint64(7639) << qint64(6494)
                               << qint64(-1145);
    // An empty list gives zero for all three figures.
    QTest::newRow("empty table") << QList<qint64>{} << 1000 << qint64(0) << qint64(0) << qint64(0);
    QTest::newRow("no percentage") << QList<qint64>{1234} << 0 << qint64(1234) << qint64(1234) << qint64(0);
}

void TestPriceAdjustment::previewOfATable()
{
    QFETCH(QList<qint64>, prices);
    QFETCH(int, hundredths);
    QFETCH(qint64, current);
    QFETCH(qint64, next);
    QFETCH(qint64, difference);
    QList<Money> amounts;
    for (const qint64 cents : prices)
        amounts.append(Money::fromCents(cents));
    const PriceAdjustment::Preview preview = PriceAdjustment::preview(amounts, hundredths);
    QCOMPARE(preview.current.cents(), current);
    QCOMPARE(preview.next.cents(), next);
    QCOMPARE(preview.difference.cents(), difference);
}

void TestPriceAdjustment::typedPercentages_data()
{
    QTest::addColumn<double>("percent");
    QTest::addColumn<int>("hundredths");
    QTest::newRow("whole") << 10.0 << 1000;
    QTest::newRow("half step") << 12.5 << 1250;
    QTest::newRow("top") << 100.0 << 10000;
    // Above 100, below zero and NaN all give 0 rather than a clamped value.
    QTest::newRow("over the top") << 100.5 << 0;
    QTest::newRow("negative") << -5.0 << 0;
    QTest::newRow("not a number") << std::nan("") << 0;
}

void TestPriceAdjustment::typedPercentages()
{
    QFETCH(double, percent);
    QFETCH(int, hundredths);
    QCOMPARE(PriceAdjustment::hundredthsOf(percent), hundredths);
}

// No QApplication is created, since these checks need neither widgets nor an event loop.
QTEST_APPLESS_MAIN(TestPriceAdjustment)
#include "tst_priceadjustment.moc"
