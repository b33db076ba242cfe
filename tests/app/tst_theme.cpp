/*
 * Tests the theme choice: ThemeStore decides dark or light from a value kept in a key-value store
 * and asks the system callback only when nothing is stored, while Theme applies that choice to the
 * application's style sheet and palette. The stored value must outlive the store that wrote it, so
 * a later store over the same storage reads the same choice. QTEST_MAIN builds a real application
 * because Theme writes into qApp.
 */
#include "platform/MemoryKeyValueStore.h"
#include "ui/Theme.h"
#include "ui/ThemePalette.h"
#include "ui/ThemeStore.h"

#include <QApplication>
#include <QTest>

class TestTheme : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void storedChoiceWinsOverTheSystem_data();
    void storedChoiceWinsOverTheSystem();
    void choiceSurvivesARestartAndRedrawsEverything();
    void paletteMatchesTheNamedColours();
};

// Each row gives the stored text (empty means the key is never set), what the system reports, and
// the expected result; once anything is stored the system is ignored, and only "dark" turns dark
// on, as the sepia row shows.
void TestTheme::storedChoiceWinsOverTheSystem_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("systemDark");
    QTest::addColumn<bool>("dark");
    QTest::newRow("nothing stored, light system") << QString() << false << false;
    QTest::newRow("nothing stored, dark system") << QString() << true << true;
    QTest::newRow("dark stored") << QStringLiteral("dark") << false << true;
    QTest::newRow("light stored") << QStringLiteral("light") << true << false;
    QTest::newRow("anything else is light") << QStringLiteral("sepia") << true << false;
}

void TestTheme::storedChoiceWinsOverTheSystem()
{
    QFETCH(QString, stored);
    QFETCH(bool, systemDark);
    QFETCH(bool, dark);
    MemoryKeyValueStore storage;
    // An empty row skips setValue, so the key is absent rather than stored as an empty string.
    if (!stored.isEmpty())
        storage.setValue(ThemeStore::storageKey, stored);
    // The lambda captures the row's flag by value and stands in for the system's dark-mode query.
    ThemeStore store(storage, [systemDark] { return systemDark; });
    QCOMPARE(store.isDark(), dark);
}

void TestTheme::choiceSurvivesARestartAndRedrawsEverything()
{
    MemoryKeyValueStore storage;
    {
        ThemeStore store(storage, [] { return false; });
        Theme theme(store, *qApp);
        // Constructing Theme already applies the light choice, before any toggle.
        QVERIFY(qApp->styleSheet().contains(ThemePalette::color(QStringLiteral("background"), false).name()));
        store.toggle();
        QVERIFY(qApp->styleSheet().contains(ThemePalette::color(QStringLiteral("background"), true).name()));
        // The finished sheet may contain no '@' character at all.
        QVERIFY(!qApp->styleSheet().contains(QLatin1Char('@')));
        // Besides the sheet, the application palette's window colour follows the dark background.
        QCOMPARE(qApp->palette().color(QPalette::Window),
                 ThemePalette::color(QStringLiteral("background"), true));
    }
    QCOMPARE(storage.value(ThemeStore::storageKey), QStringLiteral("dark"));
    // The system reports light here, so only the stored "dark" can make the new store dark.
    ThemeStore restarted(storage, [] { return false; });
    QVERIFY(restarted.isDark());
}

void TestTheme::paletteMatchesTheNamedColours()
{
    // 222 47% 35% and 226 70% 70%: the accent colour in both themes.
    QCOMPARE(ThemePalette::color(QStringLiteral("primary"), false).name(), QStringLiteral("#2f4883"));
    QCOMPARE(ThemePalette::color(QStringLiteral("primary"), true).name(), QStringLiteral("#7d96e8"));
    // An unknown name yields an invalid QColor, not a fallback colour.
    QVERIFY(!ThemePalette::color(QStringLiteral("nope"), false).isValid());
    // The number of names is pinned, so adding or removing a colour needs this count changed.
    QCOMPARE(ThemePalette::names().size(), 19);
}

QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
