/*
 * Tests DialogBackdrop, which is built on the application and, while a dialog is open over a
 * window, stops keys, clicks and system close requests from reaching that window; a press behind a
 * delete confirmation or an editor instead asks that dialog to close. Each test gets a fresh
 * theme, backdrop, notification store, toaster and exposed 1024×700 window from init, and cleanup
 * destroys them in reverse order. The data-driven test opens a confirmation, an editor or a plain
 * dialog, optionally holds a delete or save open through Gate, presses behind it, answers the
 * discard question when one is asked, and checks whether the dialog finished as Rejected. The
 * other test checks that the window takes nothing until the editor is gone.
 */
#include "ThemeFixture.h"
#include "components/DeleteConfirmationDialog.h"
#include "components/DiscardChangesDialog.h"
#include "components/EditorFrame.h"
#include "components/NotificationStore.h"
#include "components/Toaster.h"
#include "ui/DialogBackdrop.h"

#include <QCloseEvent>
#include <QCoroSignal>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

// Another application-wide reader of keys, as the frame's shortcuts are.
class KeyReader : public QObject
{
public:
    // Counts every key press seen by the filter; eventFilter returns false, so it never consumes
    // one.
    int keys = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            ++keys;
        return false;
    }
};

// Opens when told; a save or a delete waits on it, so the test sees it running.
class Gate : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    // The save and delete coroutines await this signal, so the operation stays in progress until
    // the test emits it.
    void opened();
};

class TestDialogBackdrop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void pressAroundTheDialog_data();
    void pressAroundTheDialog();
    void dimmedWindowTakesNothing();

private:
    // A press on the window behind the dialogs, as the system sends it.
    void pressBehind(const QPoint &at = QPoint(8, 8));
    // changed is captured by reference, so the changes check reads the caller's bool each time the
    // editor asks.
    EditorFrame *openEditor(const bool &changed, Gate &gate);

    std::unique_ptr<ThemeFixture> m_theme;
    std::unique_ptr<DialogBackdrop> m_backdrop;
    // Backs the NotificationStore by reference; as a plain member it outlives the store reset in
    // cleanup.
    MemoryKeyValueStore m_storage;
    std::unique_ptr<NotificationStore> m_notifications;
    std::unique_ptr<Toaster> m_toaster;
    std::unique_ptr<QWidget> m_window;
};

void TestDialogBackdrop::init()
{
    m_theme = std::make_unique<ThemeFixture>();
    // QTEST_MAIN below creates a QApplication, which this cast needs to succeed.
    m_backdrop =
        std::make_unique<DialogBackdrop>(*qobject_cast<QApplication *>(QCoreApplication::instance()));
    m_notifications = std::make_unique<NotificationStore>(m_storage);
    m_toaster = std::make_unique<Toaster>(*m_notifications);
    m_window = std::make_unique<QWidget>();
    m_window->resize(1024, 700);
    m_window->show();
    // The window must be mapped before presses can be sent to its QWindow.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestDialogBackdrop::cleanup()
{
    // The window goes first, taking its child dialogs with it while the toaster and the backdrop
    // still exist.
    m_window.reset();
    m_toaster.reset();
    m_notifications.reset();
    m_backdrop.reset();
    m_theme.reset();
}

void TestDialogBackdrop::pressBehind(const QPoint &at)
{
    QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {}, at);
    // The dialog closes once the press has been handled.
    QCoreApplication::sendPostedEvents();
}

EditorFrame *TestDialogBackdrop::openEditor(const bool &changed, Gate &gate)
{
    auto *editor = new EditorFrame(
        *m_toaster, {{}, QStringLiteral("Editar Produto"), {}, QStringLiteral("Salvar")}, m_window.get());
    editor->setChangesCheck([&changed] { return changed; });
    // The save suspends on the gate and then returns no outcome, so until the gate opens the
    // editor reports isSaving.
    editor->setSave([&gate]() -> QCoro::Task<std::optional<EditorFrame::Outcome>> {
        co_await qCoro(&gate, &Gate::opened);
        co_return std::nullopt;
    });
    editor->open();
    return editor;
}

void TestDialogBackdrop::pressAroundTheDialog_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<bool>("busy");      // saving, or deleting
    QTest::addColumn<QString>("answer"); // to "Descartar alterações?", when asked
    QTest::addColumn<bool>("closes");
    QTest::newRow("confirmation cancels") << "confirmation" << false << false << QString() << true;
    QTest::newRow("confirmation deleting stays") << "confirmation" << false << true << QString() << false;
    QTest::newRow("editor without changes closes") << "editor" << false << false << QString() << true;
    // "keep" leaves the editor open after the question; "discard" closes it as Rejected.
    QTest::newRow("editor with changes kept") << "editor" << true << false << "keep" << false;
    QTest::newRow("editor with changes discarded") << "editor" << true << false << "discard" << true;
    QTest::newRow("editor saving stays") << "editor" << false << true << QString() << false;
    // A plain QDialog is neither a confirmation nor an editor, so a press behind it closes
    // nothing.
    QTest::newRow("other dialog stays") << "other" << false << false << QString() << false;
}

void TestDialogBackdrop::pressAroundTheDialog()
{
    QFETCH(QString, dialog);
    QFETCH(bool, changed);
    QFETCH(bool, busy);
    QFETCH(QString, answer);
    QFETCH(bool, closes);
    Gate gate;
    int deletes = 0;
    // QPointer turns null if a dialog is deleted on close, so the checks below accept either a
    // null or a hidden dialog.
    QPointer<QDialog> opened;
    QPointer<EditorFrame> editor;
    QPointer<DeleteConfirmationDialog> confirmation;
    if (dialog == QLatin1String("confirmation")) {
        confirmation = new DeleteConfirmationDialog(
            {},
            [&gate, &deletes](const QJsonObject &) -> QCoro::Task<> {
                co_await qCoro(&gate, &Gate::opened);
                ++deletes;
            },
            {QStringLiteral("Excluir Cliente"), {}, {}}, m_theme->theme, m_window.get());
        confirmation->open();
        if (busy)
            QTest::mouseClick(confirmation->confirmButton(), Qt::LeftButton);
        opened = confirmation;
    } else if (dialog == QLatin1String("editor")) {
        editor = openEditor(changed, gate);
        if (busy)
            QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        opened = editor;
    } else {
        opened = new QDialog(m_window.get());
        opened->setAttribute(Qt::WA_DeleteOnClose);
        opened->open();
    }
    QVERIFY(QTest::qWaitForWindowExposed(opened));
    // Created after the dialog opens, so it counts only a finish caused by the press.
    QSignalSpy finished(opened, &QDialog::finished);
    QVERIFY(m_backdrop->sheetOver(m_window.get()));

    pressBehind();
    // Only editor rows with changes set an answer; their first press opens a DiscardChangesDialog
    // as a child of the editor.
    if (!answer.isEmpty()) {
        auto *question = opened->findChild<DiscardChangesDialog *>();
        QVERIFY(question && question->isVisible());
        // Asking, the editor takes no second press.
        pressBehind();
        QVERIFY(opened && opened->isVisible());
        QTest::mouseClick(answer == QLatin1String("keep") ? question->keepButton()
                                                          : question->discardButton(),
                          Qt::LeftButton);
    }
    if (closes) {
        QVERIFY(!opened || !opened->isVisible());
        QCOMPARE(finished.size(), 1);
        // The press cancels rather than confirms, so the dialog ends as Rejected and the delete
        // body never ran.
        QCOMPARE(finished.constFirst().constFirst().toInt(), int(QDialog::Rejected));
        QCOMPARE(deletes, 0);
    } else {
        QVERIFY(opened && opened->isVisible());
        QCOMPARE(finished.size(), 0);
    }
    // What was left waiting ends before the test does.
    Q_EMIT gate.opened();
    if (busy)
        QTRY_VERIFY(!opened || !(editor ? editor->isSaving() : confirmation->isDeleting()));
}

void TestDialogBackdrop::dimmedWindowTakesNothing()
{
    auto *button = new QPushButton(QStringLiteral("Novo"), m_window.get());
    button->setGeometry(20, 20, 120, 40);
    auto *search = new QLineEdit(m_window.get());
    search->setGeometry(20, 80, 200, 30);
    button->show();
    search->show();
    search->setFocus();
    QSignalSpy clicked(button, &QPushButton::clicked);
    KeyReader reader;
    // Installed application-wide, like the frame's shortcuts, to show that the keys are stopped
    // before any such reader sees them.
    QCoreApplication::instance()->installEventFilter(&reader);
    Gate gate;
    const bool changed = true;
    QPointer<EditorFrame> editor = openEditor(changed, gate);
    QVERIFY(QTest::qWaitForWindowExposed(editor));

    // Keys sent to the window behind go nowhere; a press on its button only
    // asks the editor to close.
    QTest::keyClicks(search, QStringLiteral("abc"));
    QCOMPARE(search->text(), QString());
    QCOMPARE(reader.keys, 0);
    // Made active, it hands the keys back to the editor; the window system's
    // close button does nothing.
    m_window->activateWindow();
    QTRY_VERIFY(editor->isActiveWindow());
    QCloseEvent close;
    // Marks the close as coming from the window system; the backdrop leaves it unaccepted, so the
    // window stays open.
    QSpontaneKeyEvent::setSpontaneous(&close);
    QCoreApplication::instance()->notify(m_window.get(), &close);
    QVERIFY(!close.isAccepted());
    pressBehind(button->geometry().center());
    QCOMPARE(clicked.size(), 0);
    auto *question = editor->findChild<DiscardChangesDialog *>();
    QVERIFY(question && question->isVisible());
    QTest::mouseClick(question->discardButton(), Qt::LeftButton);
    QVERIFY(!editor || !editor->isVisible());

    // Once the dialog is gone the window is live again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!m_backdrop->sheetOver(m_window.get()));
    QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {}, button->geometry().center());
    QCOMPARE(clicked.size(), 1);
    QTest::keyClicks(search, QStringLiteral("abc"));
    QCOMPARE(search->text(), QStringLiteral("abc"));
    QVERIFY(reader.keys > 0);
}

QTEST_MAIN(TestDialogBackdrop)
#include "tst_dialogbackdrop.moc"
