/*
 * Checks that an exception thrown from a widget's mouse press is caught and handed to the page
 * host, and not left to close the window. init gives each test a fresh scripted peer. signIn
 * installs the application's failure handler for the current fixture and then signs in. In one
 * test, a widget made by the page factory throws: the page shows a reload button and the shell
 * stays visible. In the other, a widget placed straight on the shell throws: a failure message
 * replaces the hidden shell until retry builds a new one.
 */
#include "FrameFixture.h"
#include "ScriptedHttpPeer.h"
#include "app/PageHost.h"
#include "host/SpinWellApplication.h"
#include "pages/ScreenContext.h"

#include <QLabel>
#include <QPushButton>

namespace {

// A widget whose click fails the way a bug in a screen would.
class Faulty final : public QPushButton
{
public:
    explicit Faulty(QWidget *parent = nullptr)
        : QPushButton(QStringLiteral("falha"), parent)
    {
        setObjectName(QStringLiteral("faulty"));
    }

protected:
    // The exception leaves the press handler itself, so it escapes while QTest::mouseClick is
    // delivering the event.
    void mousePressEvent(QMouseEvent *) override { throw std::runtime_error("índice fora da lista"); }
};

} // namespace

// A failure that escapes a widget's event handling reaches the error catcher
// that encloses the widget instead of taking the window down.
class TestErrorCatchers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void failureInAScreenTripsThePageCatcher();
    void failureElsewhereReplacesTheInterfaceUntilRetry();

private:
    bool signIn(FrameFixture &fixture);
    std::unique_ptr<ScriptedHttpPeer> m_peer;
};

void TestErrorCatchers::init()
{
    // Every request, whatever its path, gets the same sign-in answer with an empty module list.
    m_peer = std::make_unique<ScriptedHttpPeer>([](const ScriptedHttpPeer::Request &) {
        return ScriptedHttpPeer::json(200, R"({"idUsuario":1,"nome":"Ana","lstModulos":[]})");
    });
}

bool TestErrorCatchers::signIn(FrameFixture &fixture)
{
    auto *application = static_cast<SpinWellApplication *>(qApp);
    // The lambda holds the fixture by reference, so it is only good while that fixture lives; each
    // test installs it again for its own fixture.
    application->setFailureHandler([&fixture](QObject *where, const QString &message) {
        return fixture.host().handleFailure(where, message);
    });
    return fixture.signIn(QStringLiteral("DEMO"), QStringLiteral("ana"), QStringLiteral("senha"));
}

void TestErrorCatchers::failureInAScreenTripsThePageCatcher()
{
    FrameFixture fixture(m_peer->baseUrl());
    // With no modules in the sign-in answer the start page is Início, so the first screen shown
    // after sign-in is a Faulty.
    fixture.services().pages.setFactory(QStringLiteral("Início"),
                                        [](const ScreenContext &) { return new Faulty; });
    QVERIFY(signIn(fixture));
    QTRY_VERIFY(fixture.find<Faulty>(QStringLiteral("faulty")));

    QTest::mouseClick(fixture.find<Faulty>(QStringLiteral("faulty")), Qt::LeftButton);
    QTRY_VERIFY(fixture.find<QPushButton>(QStringLiteral("reloadButton")));
    QVERIFY(fixture.shell()->isVisible());
    QVERIFY(fixture.shell()->pageHost().hasFailed());
}

void TestErrorCatchers::failureElsewhereReplacesTheInterfaceUntilRetry()
{
    FrameFixture fixture(m_peer->baseUrl());
    QVERIFY(signIn(fixture));
    // A direct child of the shell sits outside any page, so its failure goes past the page catcher
    // to the one for the whole interface.
    auto *faulty = new Faulty(fixture.shell());
    faulty->show();

    QTest::mouseClick(faulty, Qt::LeftButton);
    QTRY_VERIFY(fixture.find<QLabel>(QStringLiteral("failureMessage")));
    QCOMPARE(fixture.find<QLabel>(QStringLiteral("failureMessage"))->text(),
             QStringLiteral("índice fora da lista"));
    // The QPointer turns null once this shell is deleted, which shows that retry builds a new
    // shell instead of showing the old one again.
    QPointer<Shell> failed = fixture.shell();
    QVERIFY(!failed->isVisible());

    fixture.find<QPushButton>(QStringLiteral("retryButton"))->click();
    // The interface is drawn again from scratch.
    QTRY_VERIFY(failed.isNull());
    QTRY_VERIFY(fixture.shell() && fixture.shell()->isVisible());
    QVERIFY(!fixture.find<QLabel>(QStringLiteral("failureMessage")));
}

int main(int argc, char **argv)
{
    // Created before the test object, as SpinWellApplication, because signIn casts qApp to that
    // type.
    SpinWellApplication application(argc, argv);
    TestErrorCatchers test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_errorcatchers.moc"
