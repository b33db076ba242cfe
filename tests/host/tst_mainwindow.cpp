/*
 * Exercises the main window: its title, default and minimum sizes, and the embedded icon at common
 * sizes. It checks the menus and their platform-standard shortcuts, edit commands reaching the
 * focused field, and that closing the window ends the event loop. It also checks lookup of
 * embedded resources and the Portuguese text of Qt's own dialogs. Menu items are found by their
 * visible text.
 */
#include "platform/AppResources.h"
#include "host/MainWindow.h"
#include "host/QtTranslations.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenuBar>
#include <QTimer>
#include <QTest>
#include <QVBoxLayout>

class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hasItsIdentityAndSizes();
    void cannotBeMadeSmallerThanTheMinimum();
    void menusCarryTheStandardShortcuts();
    void editCommandsActOnTheFocusedField();
    void closingTheWindowEndsTheProgram();
    void embeddedResourcesAreFoundAndMissingOnesAreNot();
    void qtsOwnDialogsSpeakPortuguese();

private:
    static QAction *actionNamed(const MainWindow &window, const QString &text);
};

// Returns the first item whose text matches, searching each menu bar entry's menu but not submenus
// inside it; no match gives null.
QAction *TestMainWindow::actionNamed(const MainWindow &window, const QString &text)
{
    for (QAction *menu : window.menuBar()->actions()) {
        for (QAction *action : menu->menu()->actions()) {
            if (action->text() == text)
                return action;
        }
    }
    return nullptr;
}

void TestMainWindow::hasItsIdentityAndSizes()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.windowTitle(), QStringLiteral("SpinWell - Sistema de Gestão de Lavanderia"));
    QCOMPARE(window.size(), QSize(1280, 800));
    QCOMPARE(window.minimumSize(), QSize(1024, 700));
    QCOMPARE(window.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    QVERIFY(!window.windowIcon().isNull());
    // Every size the desktop or a screen asks for is drawn whole, from the
    // nearest file at least as large (or the largest one).
    const QIcon icon = AppResources::windowIcon();
    QCOMPARE(icon.availableSizes(), (QList<QSize>{{32, 32}, {128, 128}, {256, 256}}));
    // For example, 16 is drawn from the 32 file and 48 from the 128 file, while 512, larger than
    // every file, comes from the 256 one.
    for (const int side : {16, 32, 48, 128, 256, 512}) {
        const QImage drawn = icon.pixmap(side, side).toImage();
        QCOMPARE(drawn.size(), QSize(side, side));
        // The logo's middle is drawn, not left transparent.
        QVERIFY2(qAlpha(drawn.pixel(side / 2, side / 2)) > 0, qPrintable(QString::number(side)));
    }
}

void TestMainWindow::cannotBeMadeSmallerThanTheMinimum()
{
    MainWindow window;
    window.show();
    window.resize(800, 600);
    QCOMPARE(window.size(), QSize(1024, 700));
    window.resize(1500, 900);
    QCOMPARE(window.size(), QSize(1500, 900));
}

void TestMainWindow::menusCarryTheStandardShortcuts()
{
    MainWindow window;
    // Comparing against the standard keys keeps the check right on every platform, since each key
    // maps to that platform's own binding.
    const QList<std::pair<QString, QKeySequence::StandardKey>> expected{
        {QStringLiteral("Desfazer"), QKeySequence::Undo},   {QStringLiteral("Refazer"), QKeySequence::Redo},
        {QStringLiteral("Recortar"), QKeySequence::Cut},    {QStringLiteral("Copiar"), QKeySequence::Copy},
        {QStringLiteral("Colar"), QKeySequence::Paste},     {QStringLiteral("Selecionar tudo"), QKeySequence::SelectAll},
        {QStringLiteral("Sair"), QKeySequence::Quit},       {QStringLiteral("Fechar"), QKeySequence::Close},
    };
    for (const auto &[text, key] : expected) {
        QAction *action = actionNamed(window, text);
        QVERIFY2(action, qPrintable(text));
        QCOMPARE(action->shortcut(), QKeySequence(key));
    }
    // These three are only required to exist; no shortcut is asserted for them.
    QVERIFY(actionNamed(window, QStringLiteral("Sobre o SpinWell")));
    QVERIFY(actionNamed(window, QStringLiteral("Minimizar")));
    QVERIFY(actionNamed(window, QStringLiteral("Zoom")));
}

void TestMainWindow::editCommandsActOnTheFocusedField()
{
    MainWindow window;
    auto *content = new QWidget;
    auto *field = new QLineEdit(content);
    new QVBoxLayout(content);
    content->layout()->addWidget(field);
    window.setContent(content);
    window.show();
    // The menu commands act on whichever widget has focus, so the window must be active and the
    // field focused before any command is triggered.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());

    QTest::keyClicks(field, QStringLiteral("Lavar"));
    actionNamed(window, QStringLiteral("Selecionar tudo"))->trigger();
    QCOMPARE(field->selectedText(), QStringLiteral("Lavar"));
    // Cut empties the field and keeps the text for pasting, so two pastes give it twice and one
    // undo removes only the last paste.
    actionNamed(window, QStringLiteral("Recortar"))->trigger();
    QCOMPARE(field->text(), QString());
    actionNamed(window, QStringLiteral("Colar"))->trigger();
    actionNamed(window, QStringLiteral("Colar"))->trigger();
    QCOMPARE(field->text(), QStringLiteral("LavarLavar"));
    actionNamed(window, QStringLiteral("Desfazer"))->trigger();
    QCOMPARE(field->text(), QStringLiteral("Lavar"));
}

void TestMainWindow::closingTheWindowEndsTheProgram()
{
    // Made on the heap with delete-on-close because closing destroys it; the close is queued so it
    // runs only after exec has started the loop.
    auto *window = new MainWindow;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTimer::singleShot(0, window, [window] { actionNamed(*window, QStringLiteral("Fechar"))->trigger(); });
    // Should closing not end the event loop, this ends it with a failure status.
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(1); });
    // A zero result means closing the window ended the loop; if it does not, the guard timer ends
    // the loop with 1.
    QCOMPARE(QApplication::exec(), 0);
}

void TestMainWindow::embeddedResourcesAreFoundAndMissingOnesAreNot()
{
    // The logo must decode to a 512 × 512 image with transparency. A missing resource and a plain
    // file-system path both read as empty.
    const auto logo = AppResources::read(AppResources::logoPath);
    QVERIFY(logo);
    const QImage image = QImage::fromData(*logo);
    QCOMPARE(image.size(), QSize(512, 512));
    QVERIFY(image.hasAlphaChannel());
    QVERIFY(AppResources::read(AppResources::stylesheetPath));
    QVERIFY(AppResources::exists(QStringLiteral(":/icons/lock.svg")));
    QVERIFY(!AppResources::read(QStringLiteral(":/spinwell/missing.png")));
    QVERIFY(!AppResources::read(QStringLiteral("/etc/passwd")));
}

void TestMainWindow::qtsOwnDialogsSpeakPortuguese()
{
    // install must succeed before the dialog strings are looked up in Qt's own translation
    // contexts.
    QVERIFY(QtTranslations::install(*qApp));
    QCOMPARE(QCoreApplication::translate("QPrintDialog", "Print"), QStringLiteral("Imprimir"));
    QCOMPARE(QCoreApplication::translate("QFileDialog", "&Save"), QStringLiteral("&Salvar"));
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
