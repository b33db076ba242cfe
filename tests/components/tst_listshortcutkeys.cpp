/*
 * Tests ListShortcutKeys::handle, which takes a key, its modifiers, the row count and the focused
 * row, makes at most one handler call and returns whether it took the key. Each data row names the
 * expected call as "name index", or leaves it empty for none. The handlers record their calls into
 * a list that is compared against that name. Arrows move focus within the rows, Enter, Space,
 * Delete, F2, Menu and Shift+F10 act on the focused row, and Alt+N and Alt+E call new and edit.
 */
#include "components/ListShortcutKeys.h"

#include <QTest>

class TestListShortcutKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keys_data();
    void keys();
    void keysWithoutHandlersAreLeftAlone();
};

void TestListShortcutKeys::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("focused");
    QTest::addColumn<QString>("expected"); // the call made, or empty
    const int none = Qt::NoModifier;
    const int alt = Qt::AltModifier;
    QTest::newRow("down") << int(Qt::Key_Down) << none << 3 << 0 << QStringLiteral("focus 1");
    QTest::newRow("down on the last row") << int(Qt::Key_Down) << none << 3 << 2 << QString();
    QTest::newRow("up") << int(Qt::Key_Up) << none << 3 << 2 << QStringLiteral("focus 1");
    QTest::newRow("up on row 0") << int(Qt::Key_Up) << none << 3 << 0 << QString();
    // A focus of 9 on a page of 3 rows is treated as being past the end, so Down lands on the last
    // row, index 2.
    QTest::newRow("down past a shorter page") << int(Qt::Key_Down) << none << 3 << 9 << QStringLiteral("focus 2");
    QTest::newRow("down with nothing focused") << int(Qt::Key_Down) << none << 3 << -1 << QStringLiteral("focus 0");
    QTest::newRow("down without rows") << int(Qt::Key_Down) << none << 0 << 0 << QString();
    QTest::newRow("enter") << int(Qt::Key_Return) << none << 3 << 1 << QStringLiteral("enter 1");
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 3 << 1 << QStringLiteral("enter 1");
    QTest::newRow("space") << int(Qt::Key_Space) << none << 3 << 2 << QStringLiteral("enter 2");
    QTest::newRow("enter without rows") << int(Qt::Key_Return) << none << 0 << 0 << QString();
    // A focus of 5 with only 2 rows clamps to row 1 before Enter is passed on.
    QTest::newRow("enter on a focus past the rows") << int(Qt::Key_Return) << none << 2 << 5 << QStringLiteral("enter 1");
    QTest::newRow("alt+n") << int(Qt::Key_N) << alt << 0 << 0 << QStringLiteral("new");
    QTest::newRow("alt+shift+n") << int(Qt::Key_N) << int(Qt::AltModifier | Qt::ShiftModifier) << 0 << 0 << QStringLiteral("new");
    QTest::newRow("n alone") << int(Qt::Key_N) << none << 3 << 0 << QString();
    QTest::newRow("alt+e") << int(Qt::Key_E) << alt << 3 << 2 << QStringLiteral("edit 2");
    QTest::newRow("alt+e without rows") << int(Qt::Key_E) << alt << 0 << 0 << QString();
    QTest::newRow("delete") << int(Qt::Key_Delete) << none << 3 << 1 << QStringLiteral("delete 1");
    QTest::newRow("delete with nothing focused") << int(Qt::Key_Delete) << none << 3 << -1 << QString();
    QTest::newRow("enter with nothing focused") << int(Qt::Key_Return) << none << 3 << -1 << QString();
    QTest::newRow("f2") << int(Qt::Key_F2) << none << 3 << 0 << QStringLiteral("f2 0");
    QTest::newRow("menu") << int(Qt::Key_Menu) << none << 3 << 1 << QStringLiteral("menu 1");
    QTest::newRow("shift+f10") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << 3 << 2 << QStringLiteral("menu 2");
    QTest::newRow("ctrl+down is not a list key") << int(Qt::Key_Down) << int(Qt::ControlModifier) << 3 << 0 << QString();
}

void TestListShortcutKeys::keys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, count);
    QFETCH(int, focused);
    QFETCH(QString, expected);
    QStringList calls;
    const auto record = [&calls](const char *name) {
        return [&calls, name](int i) { calls << QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(i); };
    };
    // The initializer is positional, so each lambda fills the Handlers member in that position;
    // the names given to record must match the call names used in the data rows.
    ListShortcutKeys::Handlers handlers{record("focus"), record("enter"), [&calls] { calls << QStringLiteral("new"); },
                                        record("edit"), record("delete"), record("f2"), record("menu")};
    const bool taken = ListShortcutKeys::handle(key, Qt::KeyboardModifiers(modifiers), count, focused, handlers);
    QCOMPARE(calls, expected.isEmpty() ? QStringList() : QStringList{expected});
    // Every row is taken except those with Ctrl and plain N, including rows that make no call:
    // Down on row 2 of 3 calls nothing yet still returns true.
    const bool listKey = modifiers != Qt::ControlModifier && !(key == Qt::Key_N && modifiers == Qt::NoModifier);
    QCOMPARE(taken, listKey);
}

void TestListShortcutKeys::keysWithoutHandlersAreLeftAlone()
{
    const ListShortcutKeys::Handlers none;
    QVERIFY(!ListShortcutKeys::handle(Qt::Key_N, Qt::AltModifier, 3, 0, none));
    QVERIFY(!ListShortcutKeys::handle(Qt::Key_Delete, Qt::NoModifier, 3, 0, none));
    QVERIFY(!ListShortcutKeys::handle(Qt::Key_F2, Qt::NoModifier, 3, 0, none));
    // Arrows, Enter and Space are always taken.
    QVERIFY(ListShortcutKeys::handle(Qt::Key_Down, Qt::NoModifier, 3, 0, none));
    // Space is taken even with zero rows and no handlers; Alt+N, Delete and F2 above go untaken
    // when there is no handler to call.
    QVERIFY(ListShortcutKeys::handle(Qt::Key_Space, Qt::NoModifier, 0, 0, none));
}

QTEST_APPLESS_MAIN(TestListShortcutKeys)
#include "tst_listshortcutkeys.moc"
