/*
 * Tests for SelectState's two helpers. step picks the option value that an up or down arrow moves
 * to. place computes the popup rectangle and whether it opens above its button. Both tests are
 * table-driven: arrows runs against the options a, b and c, and each placement row gives a window,
 * a button, an option count, an optional boundary and a content width.
 */
#include "components/SelectState.h"

#include <QTest>

class TestSelectState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void arrows_data();
    void arrows();
    void placement_data();
    void placement();
};

namespace {
// The pairs are value and label. The arrows test may empty the first value.
SelectOptions abc()
{
    return {{QStringLiteral("a"), QStringLiteral("A")}, {QStringLiteral("b"), QStringLiteral("B")},
            {QStringLiteral("c"), QStringLiteral("C")}};
}
} // namespace

void TestSelectState::arrows_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("down");
    QTest::addColumn<QString>("expected");
    // With no value or an unknown value, either arrow lands on the first option. At either end the
    // value stays put rather than wrapping around.
    QTest::newRow("no value, down") << QString() << true << QStringLiteral("a");
    QTest::newRow("no value, up") << QString() << false << QStringLiteral("a");
    QTest::newRow("unknown value, down") << QStringLiteral("zz") << true << QStringLiteral("a");
    QTest::newRow("down") << QStringLiteral("a") << true << QStringLiteral("b");
    QTest::newRow("down at the end") << QStringLiteral("c") << true << QStringLiteral("c");
    QTest::newRow("up") << QStringLiteral("c") << false << QStringLiteral("b");
    QTest::newRow("up on the first") << QStringLiteral("a") << false << QStringLiteral("a");
    // When the first option's value is the empty string, an empty current value counts as that
    // option, so down moves to b.
    QTest::newRow("empty value held by an option, down") << QStringLiteral("") << true << QStringLiteral("b");
}

void TestSelectState::arrows()
{
    QFETCH(QString, value);
    QFETCH(bool, down);
    QFETCH(QString, expected);
    SelectOptions options = abc();
    // The data tag decides whether the first option's value is emptied, since only that row needs
    // it.
    if (QLatin1String(QTest::currentDataTag()).startsWith(QLatin1String("empty value held")))
        options.first().value = QString(); // "Todos" of a filter
    QCOMPARE(SelectState::step(options, value, down), std::optional<QString>(expected));
    // With no options, step gives nullopt whatever the value or direction.
    QVERIFY(!SelectState::step({}, value, down));
}

void TestSelectState::placement_data()
{
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QRect>("button");
    QTest::addColumn<int>("options");
    QTest::addColumn<QRect>("boundary"); // null: the window
    QTest::addColumn<int>("contentWidth");
    QTest::addColumn<QRect>("expected");
    QTest::addColumn<bool>("above");
    const QRect window(0, 0, 1024, 700);
    // The popup opens 4 px below the button's bottom edge of 144, at 148. Heights are 40 px per
    // option plus 2 for the border, so 3 options give 122, 2 give 82 and 4 give 162. Ten options
    // are capped at 240 + 2 = 242.
    QTest::newRow("room below") << window << QRect(100, 100, 200, 44) << 3 << QRect() << 0 << QRect(100, 148, 200, 122) << false;
    QTest::newRow("ten options reserve 240 and the border, not 400")
        << window << QRect(100, 100, 200, 44) << 10 << QRect() << 0 << QRect(100, 148, 200, 242) << false;
    // Below the button only 700 - 648 = 52 px remain. Opening above, the top is 600 - 4 - 242 =
    // 354.
    QTest::newRow("near the bottom opens above")
        << window << QRect(100, 600, 200, 44) << 10 << QRect() << 0 << QRect(100, 354, 200, 242) << true;
    // 232 pixels below, 216 above: short both ways, below has more room.
    QTest::newRow("short both ways, below is larger")
        << QRect(0, 100, 1024, 500) << QRect(100, 320, 200, 44) << 20 << QRect() << 0 << QRect(100, 368, 200, 242) << false;
    // The button's right edge at 1100 passes the window's 1024, so the popup moves to 1024 - 8 -
    // 200 = 816.
    QTest::newRow("kept inside the window with 8 to spare")
        << window << QRect(900, 100, 200, 44) << 2 << QRect() << 0 << QRect(816, 148, 200, 82) << false;
    // The boundary spans x 100 to 300, so the 300 px wide button's popup is clipped to x 100 and
    // width 200.
    QTest::newRow("kept inside the boundary, no wider")
        << window << QRect(50, 100, 300, 44) << 2 << QRect(100, 0, 200, 700) << 0 << QRect(100, 148, 200, 82) << false;
    // A content width of 230 is wider than the 150 px button, so the popup takes 230. Its top is
    // 132 + 4 = 136.
    QTest::newRow("as wide as the widest option")
        << window << QRect(100, 100, 150, 32) << 4 << QRect() << 230 << QRect(100, 136, 230, 162) << false;
    QTest::newRow("options narrower than the button")
        << window << QRect(100, 100, 150, 32) << 4 << QRect() << 90 << QRect(100, 136, 150, 162) << false;
    // 850 + 230 = 1080 passes the window, so the popup moves to 1024 - 8 - 230 = 786.
    QTest::newRow("widest option moved left to stay in the window")
        << window << QRect(850, 100, 150, 32) << 4 << QRect() << 230 << QRect(786, 136, 230, 162) << false;
    QTest::newRow("widest option no wider than the boundary")
        << window << QRect(100, 100, 150, 32) << 4 << QRect(100, 0, 200, 700) << 230 << QRect(100, 136, 200, 162) << false;
}

void TestSelectState::placement()
{
    QFETCH(QRect, window);
    QFETCH(QRect, button);
    QFETCH(int, options);
    QFETCH(QRect, boundary);
    QFETCH(int, contentWidth);
    QFETCH(QRect, expected);
    QFETCH(bool, above);
    const auto placed = SelectState::place(button, options, window,
                                           boundary.isNull() ? std::nullopt : std::optional<QRect>(boundary), contentWidth);
    QCOMPARE(placed.geometry, expected);
    QCOMPARE(placed.above, above);
}

QTEST_APPLESS_MAIN(TestSelectState)
#include "tst_selectstate.moc"
