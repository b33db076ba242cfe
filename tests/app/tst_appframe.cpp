/*
 * Runs the real application frame offscreen against a ReferenceServer started once for the whole
 * class. Each test builds its own FrameFixture, which signs in, types credentials and finds
 * widgets by object name. It checks the sign-in form's checks and layout, page switching by
 * shortcut and menu, sign-out and restart through a MemoryKeyValueStore, and the theme button. It
 * also checks the catcher for a failing screen, plain-text labels and the dim sheet behind modal
 * dialogs. Tests that replace a page factory do so on their own fixture before signing in.
 */
#include "FrameFixture.h"
#include "ReferenceServer.h"
#include "app/FrameNavigation.h"
#include "app/PageHost.h"
#include "components/DataGrid.h"
#include "components/DataGridModel.h"
#include "pages/ScreenContext.h"
#include "session/AuthStore.h"
#include "session/LoginScreen.h"
#include "ui/DialogBackdrop.h"
#include "ui/ThemeStore.h"

#include <QDialog>
#include <QLabel>
#include <QToolButton>

// The real frame, offscreen, against the reference server.
class TestAppFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void loginFormChecksBeforeSending();
    void failedSignInShowsTheMessageUntilTyping();
    void signInFormStaysPutAsMessagesComeAndGo_data();
    void signInFormStaysPutAsMessagesComeAndGo();
    void signInShowsTheFrameAndShortcutsSwitchPages();
    void questionMarkTypesInTextFieldsAndOpensTheGuideElsewhere();
    void signOutAndInAgainKeepsThePage();
    void restartWhileSignedInShowsTheFrameAtOnce();
    void themeButtonSwitchesAndRemembers();
    void failingScreenTripsThePageCatcherUntilReload();
    void labelsShowRecordTextAsGiven();
    void modalDialogsDimTheWindowBehind();

private:
    // The page title label exists only in the signed-in frame, so an empty string stands for the
    // sign-in screen.
    QString currentPage(FrameFixture &fixture)
    {
        return fixture.services().auth.isAuthenticated()
                   ? fixture.find<QLabel>(QStringLiteral("pageTitle"))->text()
                   : QString();
    }

    // Started once in initTestCase and shared by every test; each test makes its own fixture
    // against it.
    std::unique_ptr<ReferenceServer> m_server;
};

void TestAppFrame::initTestCase()
{
    m_server = std::make_unique<ReferenceServer>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->output()));
}

void TestAppFrame::loginFormChecksBeforeSending()
{
    FrameFixture fixture(m_server->baseUrl());
    QVERIFY(fixture.find<QLineEdit>(QStringLiteral("codigoEmpresa")));

    // A user name of only spaces must count as missing, just like the empty fields: all three
    // messages appear, in field order.
    fixture.typeCredentials(QString(), QStringLiteral("   "), QString());
    QStringList shown;
    for (QLabel *label : fixture.window().findChildren<QLabel *>(QStringLiteral("fieldError"))) {
        if (label->isVisible())
            shown << label->text();
    }
    QCOMPARE(shown, (QStringList{QStringLiteral("Código da empresa é obrigatório"),
                                 QStringLiteral("Nome de usuário é obrigatório"),
                                 QStringLiteral("Senha é obrigatória")}));
    // Not loading means the form sent nothing, because its own checks failed.
    QVERIFY(!fixture.services().auth.isLoading());
    QVERIFY(fixture.find<QLineEdit>(QStringLiteral("username"))->property("invalid").toBool());

    // The password "ab" has two characters, one under the minimum, and the company typed as "demo"
    // must show as "DEMO".
    fixture.typeCredentials(QStringLiteral("demo"), QStringLiteral("admin"), QStringLiteral("ab"));
    // findChild returns the first fieldError label, which is expected to be hidden now that the
    // company code is valid.
    QVERIFY(fixture.window().findChild<QLabel *>(QStringLiteral("fieldError"))->isHidden());
    QCOMPARE(fixture.find<QLineEdit>(QStringLiteral("codigoEmpresa"))->text(), QStringLiteral("DEMO"));
    bool passwordMessage = false;
    for (QLabel *label : fixture.window().findChildren<QLabel *>(QStringLiteral("fieldError")))
        passwordMessage |=
            label->isVisible() && label->text() == QLatin1String("Senha deve ter pelo menos 3 caracteres");
    QVERIFY(passwordMessage);
    QVERIFY(!fixture.services().auth.isLoading());

    // Company code typed in lower case with spaces around: sent trimmed, in upper case.
    QVERIFY(
        fixture.signIn(QStringLiteral("  demo "), QStringLiteral(" admin"), ReferenceServer::adminPassword));
}

void TestAppFrame::failedSignInShowsTheMessageUntilTyping()
{
    FrameFixture fixture(m_server->baseUrl());
    fixture.typeCredentials(QStringLiteral("DEMO"), QStringLiteral("admin"), QStringLiteral("senha-errada"));
    auto *error = fixture.find<QLabel>(QStringLiteral("loginError"));
    // The wait allows up to 10 s for the server's refusal to arrive.
    QTRY_VERIFY_WITH_TIMEOUT(error->isVisible() && !error->text().isEmpty(), 10000);
    QVERIFY(!fixture.services().auth.isAuthenticated());

    // One typed character in the password is enough to hide the server's message.
    QTest::keyClicks(fixture.find<QLineEdit>(QStringLiteral("password")), QStringLiteral("x"));
    QVERIFY(!error->isVisible());
}

void TestAppFrame::signInFormStaysPutAsMessagesComeAndGo_data()
{
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    // Every row's message is found by its object name, so form-level and server-level messages go
    // through the same check.
    QTest::addColumn<QString>("message"); // the object name of the message shown
    QTest::newRow("every field missing") << "" << "" << "" << "fieldError";
    QTest::newRow("password too short") << "DEMO" << "admin" << "ab" << "fieldError";
    QTest::newRow("refused by the server") << "DEMO" << "admin" << "senha-errada" << "loginError";
}

void TestAppFrame::signInFormStaysPutAsMessagesComeAndGo()
{
    QFETCH(QString, company);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, message);
    FrameFixture fixture(m_server->baseUrl());
    // Where each field and the button stand in the window, once the layout has settled.
    const auto places = [&fixture] {
        // Posted layout requests are sent first so the measured geometry reflects any message just
        // shown or hidden.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QList<QRect> rects;
        for (const char *name : {"codigoEmpresa", "username", "password", "submit"}) {
            auto *widget = fixture.find<QWidget>(QLatin1String(name));
            // Each position is mapped into window coordinates, so a shift of any parent widget
            // also counts as movement.
            rects << QRect(widget->mapTo(&fixture.window(), QPoint()), widget->size());
        }
        return rects;
    };
    const auto shownMessages = [&fixture, &message] {
        int shown = 0;
        for (QLabel *label : fixture.window().findChildren<QLabel *>(message))
            shown += label->isVisible() && !label->text().isEmpty() ? 1 : 0;
        return shown;
    };
    const QList<QRect> before = places();

    fixture.typeCredentials(company, user, password);
    QTRY_VERIFY_WITH_TIMEOUT(shownMessages() > 0, 10000);
    QCOMPARE(places(), before);

    // Typing in the password takes its message away, and moves nothing either.
    const int shown = shownMessages();
    QTest::keyClicks(fixture.find<QLineEdit>(QStringLiteral("password")), QStringLiteral("x"));
    // Only the password's own message goes. For example, "every field missing" shows three
    // messages and leaves two, while the other rows go from one to none.
    QCOMPARE(shownMessages(), shown - 1);
    QCOMPARE(places(), before);
}

void TestAppFrame::signInShowsTheFrameAndShortcutsSwitchPages()
{
    FrameFixture fixture(m_server->baseUrl());
    QVERIFY(
        fixture.signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword));
    QCOMPARE(currentPage(fixture), QStringLiteral("Dashboard"));

    QList<QPushButton *> entries = fixture.window().findChildren<QPushButton *>(QStringLiteral("menuEntry"));
    // Ten menu entries are expected, with Dashboard first and marked current right after sign-in.
    QCOMPARE(entries.size(), 10);
    QCOMPARE(entries.constFirst()->property("page").toString(), QStringLiteral("Dashboard"));
    QVERIFY(entries.constFirst()->property("current").toBool());

    QWidget *target = fixture.shell();
    target->setFocus();
    QTest::keyClick(target, Qt::Key_3, Qt::ControlModifier);
    QCOMPARE(currentPage(fixture), QStringLiteral("Clientes"));

    QTest::keyClick(target, Qt::Key_0, Qt::ControlModifier); // no page has the number 0
    QCOMPARE(currentPage(fixture), QStringLiteral("Clientes"));
    // Ctrl+Shift+Tab steps back from Clientes and lands on Usuários, so Usuários comes just before
    // Clientes in the cycle.
    QTest::keyClick(target, Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(currentPage(fixture), QStringLiteral("Usuários"));
    // A page whose screen has no factory shows its placeholder.
    fixture.services().pages.setFactory(QStringLiteral("Novo Pedido"), {});
    QTest::keyClick(target, Qt::Key_4, Qt::ControlModifier);
    QCOMPARE(currentPage(fixture), QStringLiteral("Novo Pedido"));
    QTRY_VERIFY(
        fixture.shell()->pageHost().currentScreen()->findChild<QLabel *>(QStringLiteral("placeholderText")));
    QVERIFY(fixture.shell()
                ->pageHost()
                .currentScreen()
                ->findChild<QLabel *>(QStringLiteral("placeholderText"))
                ->text()
                .contains(QStringLiteral("<b>Novo Pedido</b>")));
    QTest::keyClick(target, Qt::Key_9, Qt::ControlModifier);
    QCOMPARE(currentPage(fixture), QStringLiteral("Conferência"));
    // Two steps forward from Conferência reach Dashboard, so the cycle wraps from its last page
    // back to the first.
    QTest::keyClick(target, Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClick(target, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(currentPage(fixture), QStringLiteral("Dashboard"));
    QTest::keyClick(target, Qt::Key_I, Qt::ControlModifier);
    QCOMPARE(currentPage(fixture), QStringLiteral("Configurações"));
}

void TestAppFrame::questionMarkTypesInTextFieldsAndOpensTheGuideElsewhere()
{
    FrameFixture fixture(m_server->baseUrl());
    // The factory is replaced before sign-in, so the Clientes screen becomes a bare widget holding
    // only a search field to type into.
    fixture.services().pages.setFactory(QStringLiteral("Clientes"), [](const ScreenContext &) {
        auto *page = new QWidget;
        auto *search = new QLineEdit(page);
        search->setObjectName(QStringLiteral("search"));
        return page;
    });
    QVERIFY(
        fixture.signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword));
    fixture.shell()->setFocus();
    QTest::keyClick(fixture.shell(), Qt::Key_3, Qt::ControlModifier);
    QTRY_VERIFY(fixture.find<QLineEdit>(QStringLiteral("search")));
    auto *search = fixture.find<QLineEdit>(QStringLiteral("search"));
    search->setFocus();
    QTRY_VERIFY(search->hasFocus());

    // Typed into a text field, "?" stays as text and opens no guide.
    QTest::keyClicks(search, QStringLiteral("?"));
    QVERIFY(search->text().contains(QLatin1Char('?')));
    QVERIFY(!fixture.shell()->isHelpOpen());
    // Page shortcuts are off while typing too.
    QTest::keyClick(search, Qt::Key_2, Qt::ControlModifier);
    QCOMPARE(currentPage(fixture), QStringLiteral("Clientes"));

    fixture.shell()->setFocus();
    // With focus on the shell instead, the same key opens the shortcut guide.
    QTest::keyClicks(fixture.shell(), QStringLiteral("?"));
    QVERIFY(fixture.shell()->isHelpOpen());
    QTRY_VERIFY(fixture.shell()->findChild<QWidget *>(QStringLiteral("shortcutsDialog")));
    // The whole guide shows at the window's first size.
    const int guideHeight =
        fixture.shell()->findChild<QWidget *>(QStringLiteral("shortcutsDialog"))->sizeHint().height();
    QVERIFY2(guideHeight <= MainWindow::kInitialSize.height(), qPrintable(QString::number(guideHeight)));
}

void TestAppFrame::signOutAndInAgainKeepsThePage()
{
    FrameFixture fixture(m_server->baseUrl());
    QVERIFY(
        fixture.signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword));
    fixture.shell()->setFocus();
    QTest::keyClick(fixture.shell(), Qt::Key_5, Qt::ControlModifier);
    QCOMPARE(currentPage(fixture), QStringLiteral("Pedidos"));
    // The list's first read may still be on its way when the session ends.
    QTRY_VERIFY_WITH_TIMEOUT(fixture.find<DataGrid>(QStringLiteral("dataGrid")), 10000);

    // Sign-out is reached through the user button's menu, which appears only after the click.
    QTest::mouseClick(fixture.find<QToolButton>(QStringLiteral("userButton")), Qt::LeftButton);
    QTRY_VERIFY(fixture.find<QPushButton>(QStringLiteral("signOut")));
    fixture.find<QPushButton>(QStringLiteral("signOut"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(fixture.frame()->loginScreen() && fixture.frame()->loginScreen()->isVisible(),
                             10000);
    // The stored session must no longer claim to be signed in, or a restart would skip the sign-in
    // screen.
    QVERIFY(
        !fixture.storage().value(AuthStore::storageKey)->contains(QLatin1String("\"isAuthenticated\":true")));

    // A different user signing in afterwards still lands on Pedidos, so the page outlives the
    // session.
    QVERIFY(fixture.signIn(ReferenceServer::company, QStringLiteral("oficina"),
                           ReferenceServer::oficinaPassword));
    QCOMPARE(currentPage(fixture), QStringLiteral("Pedidos"));
}

void TestAppFrame::restartWhileSignedInShowsTheFrameAtOnce()
{
    // The store outlives the first fixture, which is destroyed at the end of the inner block; the
    // second fixture plays a restart over the same saved data.
    MemoryKeyValueStore storage;
    {
        FrameFixture first(m_server->baseUrl(), &storage);
        QVERIFY(first.signIn(ReferenceServer::company, QStringLiteral("balcao"),
                             ReferenceServer::balcaoPassword));
    }
    FrameFixture second(m_server->baseUrl(), &storage);
    // No call was needed: the stored session shows the frame straight away.
    QVERIFY(second.shell());
    QVERIFY(!second.services().auth.isLoading());
    QVERIFY(second.services().auth.isAuthenticated());
}

void TestAppFrame::themeButtonSwitchesAndRemembers()
{
    MemoryKeyValueStore storage;
    // The store is seeded with light, so the first click must switch to dark and save that value.
    storage.setValue(ThemeStore::storageKey, QStringLiteral("light"));
    {
        FrameFixture fixture(m_server->baseUrl(), &storage);
        auto *button = fixture.find<QToolButton>(QStringLiteral("themeButton"));
        QCOMPARE(button->toolTip(), QStringLiteral("Mudar para modo escuro"));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(button->toolTip(), QStringLiteral("Mudar para modo claro"));
        QCOMPARE(storage.value(ThemeStore::storageKey), QStringLiteral("dark"));
    }
    // A new fixture over the same store must start dark, with the tooltip offering the way back to
    // light.
    FrameFixture restarted(m_server->baseUrl(), &storage);
    QVERIFY(restarted.services().themeStore.isDark());
    QCOMPARE(restarted.find<QToolButton>(QStringLiteral("themeButton"))->toolTip(),
             QStringLiteral("Mudar para modo claro"));
}

void TestAppFrame::failingScreenTripsThePageCatcherUntilReload()
{
    FrameFixture fixture(m_server->baseUrl());
    // The factory throws on every call, so the screen can never be built and the page catcher must
    // take over.
    fixture.services().pages.setFactory(QStringLiteral("Produtos"), [](const ScreenContext &) -> QWidget * {
        throw std::runtime_error("tabela quebrada");
    });
    QVERIFY(
        fixture.signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword));
    fixture.shell()->setFocus();
    QTest::keyClick(fixture.shell(), Qt::Key_6, Qt::ControlModifier);
    QCOMPARE(currentPage(fixture), QStringLiteral("Produtos"));
    QTRY_VERIFY(fixture.find<QPushButton>(QStringLiteral("reloadButton")));

    // It stays whatever page is chosen.
    QTest::keyClick(fixture.shell(), Qt::Key_3, Qt::ControlModifier);
    // The short wait lets the switch to Clientes take effect before checking that the failed state
    // survives it.
    QTest::qWait(10);
    QVERIFY(fixture.shell()->pageHost().hasFailed());
    QVERIFY(fixture.find<QPushButton>(QStringLiteral("reloadButton")));

    // QPointer turns null when the old frame is deleted, which shows that reload built a new frame
    // instead of reusing the failed one.
    QPointer<AppFrame> before = fixture.frame();
    fixture.find<QPushButton>(QStringLiteral("reloadButton"))->click();
    QTRY_VERIFY(before.isNull());
    QVERIFY(fixture.shell());
    QVERIFY(!fixture.shell()->pageHost().hasFailed());
}

void TestAppFrame::labelsShowRecordTextAsGiven()
{
    FrameFixture fixture(m_server->baseUrl());
    // A note typed with markup in it, and a label that asks for rich text.
    const QString note = QStringLiteral("<b>urgente</b> <img src=x> & cia");
    auto *record = new QLabel(note, fixture.frame());
    auto *rich = new QLabel(QStringLiteral("<b>Total</b>"), fixture.frame());
    rich->setTextFormat(Qt::RichText);
    record->show();
    rich->show();
    // Qt's own default for QLabel is Qt::AutoText. A label made without asking must come out as
    // plain text, so markup in record text shows literally, while an explicit RichText request is
    // kept.
    QCOMPARE(record->textFormat(), Qt::PlainText);
    QCOMPARE(record->text(), note);
    QCOMPARE(rich->textFormat(), Qt::RichText);
}

void TestAppFrame::modalDialogsDimTheWindowBehind()
{
    FrameFixture fixture(m_server->baseUrl());
    QWidget *window = &fixture.window();
    const DialogBackdrop &backdrop = fixture.services().dialogBackdrop;
    QVERIFY(!backdrop.sheetOver(window));

    // A dialog that lets the window be used dims nothing.
    auto *tool = new QDialog(window);
    // The tool dialog is shown with show(), so it is not modal; it deletes itself when closed.
    tool->setAttribute(Qt::WA_DeleteOnClose);
    tool->show();
    QVERIFY(!backdrop.sheetOver(window));
    tool->close();

    // Two modal dialogs, one over the other: the sheet stays until both are gone.
    auto *first = new QDialog(window);
    first->setAttribute(Qt::WA_DeleteOnClose);
    // open() shows the dialog window-modal, which is what brings up the sheet.
    first->open();
    QPointer<QWidget> sheet = backdrop.sheetOver(window);
    QVERIFY(sheet && sheet->isVisible());
    // The sheet covers the window's whole rect, and after the resize below it must still match.
    QCOMPARE(sheet->geometry(), window->rect());
    auto *second = new QDialog(first);
    second->open();
    window->resize(window->width() + 40, window->height());
    QCOMPARE(sheet->geometry(), window->rect());
    // With the second dialog deleted the first is still open, so the sheet has to stay.
    delete second;
    QVERIFY(sheet && sheet->isVisible());
    first->close();
    // WA_DeleteOnClose defers the deletion; sending the posted DeferredDelete events runs it now,
    // so the sheet's removal can be checked at once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(sheet.isNull());
    QVERIFY(!backdrop.sheetOver(window));
}

// QTEST_MAIN is used because the frame needs a full QApplication.
QTEST_MAIN(TestAppFrame)
#include "tst_appframe.moc"
