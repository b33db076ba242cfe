/*
 * Walks the accessibility tree of every visible window and fails when any control a user can reach
 * reports an empty name. The sign-in screen is checked first. Then each page after an admin
 * sign-in, the two workshop screens with an order chosen, and the dialogs opened by keyboard from
 * the lists. One ReferenceServer and one FrameFixture serve every test, so the session and open
 * page carry over from row to row. Each row must leave no dialog behind for the next.
 */
#include "FrameFixture.h"
#include "ReferenceServer.h"
#include "app/PageHost.h"

#include <QAccessible>
#include <QDialog>
#include <QLabel>

// What a screen reader reads of each screen and dialog: every control a user
// can reach (buttons, fields, check boxes, lists, tabs, table cells) has a
// name, so that it is announced as more than "button" and found by name.
class TestAccessibleNames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void signInScreenNamesEveryControl();
    void everyScreenNamesEveryControl_data();
    void everyScreenNamesEveryControl();
    void anOrderOnTheWorkshopScreensNamesEveryControl_data();
    void anOrderOnTheWorkshopScreensNamesEveryControl();
    void dialogsNameEveryControl_data();
    void dialogsNameEveryControl();

private:
    // Result of one walk: how many controls were met, and a readable description of each one whose
    // name was blank.
    struct Walk
    {
        int controls = 0;
        QStringList unnamed;
    };
    // Decides which accessible roles count as controls; any role not listed is walked through but
    // neither counted nor checked for a name.
    static bool isControl(QAccessible::Role role);
    static QString describe(QAccessibleInterface *control);
    static void walk(QAccessibleInterface *node, Walk &walk, int depth = 0);
    // Every visible window of the program: the main one and its dialogs and popups.
    static Walk walkWindows();
    void open(const QString &page);
    bool settle();
    void closeDialogs();

    std::unique_ptr<ReferenceServer> m_server;
    std::unique_ptr<FrameFixture> m_fixture;
};

bool TestAccessibleNames::isControl(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::ButtonDropDown:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropGrid:
    case QAccessible::Link:
    case QAccessible::PageTab:
    case QAccessible::MenuItem:
    case QAccessible::ListItem:
    case QAccessible::Cell:
    case QAccessible::ColumnHeader:
        return true;
    default:
        return false;
    }
}

// Builds a path of object names, or class names for unnamed objects, from the control up to its
// window, so a failure points at the widget. The role is added in hex. A tooltip and accessible
// description are added when present, as hints for finding the control. An interface with no
// QObject of its own takes its parent's description as a prefix instead.
QString TestAccessibleNames::describe(QAccessibleInterface *control)
{
    QStringList path;
    for (QObject *object = control->object(); object; object = object->parent()) {
        const QString name = object->objectName();
        path.prepend(name.isEmpty() ? QString::fromLatin1(object->metaObject()->className()) : name);
        if (object->isWidgetType() && static_cast<QWidget *>(object)->isWindow())
            break;
    }
    if (!control->object()) {
        QAccessibleInterface *parent = control->parent();
        path.prepend(parent ? describe(parent) : QString());
    }
    QString text = QStringLiteral("%1 [role %2]").arg(path.join(u'/')).arg(int(control->role()), 0, 16);
    if (auto *widget = qobject_cast<QWidget *>(control->object()); widget && !widget->toolTip().isEmpty())
        text += QStringLiteral(" tooltip \"%1\"").arg(widget->toolTip());
    const QString description = control->text(QAccessible::Description);
    if (!description.isEmpty())
        text += QStringLiteral(" description \"%1\"").arg(description);
    return text;
}

void TestAccessibleNames::walk(QAccessibleInterface *node, Walk &walk, int depth)
{
    // Invisible nodes are skipped with their whole subtree, so hidden controls neither count nor
    // fail. The depth limit of 60 bounds the recursion.
    if (!node || !node->isValid() || node->state().invisible || depth > 60)
        return;
    if (isControl(node->role())) {
        ++walk.controls;
        // Trimming makes a name of only spaces count as missing.
        if (node->text(QAccessible::Name).trimmed().isEmpty())
            walk.unnamed << describe(node);
    }
    const int count = node->childCount();
    for (int i = 0; i < count; ++i)
        TestAccessibleNames::walk(node->child(i), walk, depth + 1);
}

TestAccessibleNames::Walk TestAccessibleNames::walkWindows()
{
    // Tooltip windows are left out, since they come and go with the mouse and are not controls.
    Walk result;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top->windowType() != Qt::ToolTip)
            walk(QAccessible::queryAccessibleInterface(top), result);
    }
    return result;
}

void TestAccessibleNames::initTestCase()
{
    m_server = std::make_unique<ReferenceServer>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->output()));
    m_fixture = std::make_unique<FrameFixture>(m_server->baseUrl());
}

void TestAccessibleNames::cleanupTestCase()
{
    closeDialogs();
    m_fixture.reset();
}

// Returns false if requests are still in flight after 20 s. closeDialogs calls it without checking
// the result.
bool TestAccessibleNames::settle()
{
    // Lists and records read; what they bring is on screen the turn after.
    const bool done = QTest::qWaitFor([this] { return m_fixture->transport().inFlight() == 0; }, 20000);
    QCoreApplication::processEvents();
    return done;
}

// Signs in only when no shell exists yet, so the admin session is made once and then reused by
// every later row. A failed QVERIFY here returns only from this helper, which is why callers check
// currentTestFailed afterwards.
void TestAccessibleNames::open(const QString &page)
{
    if (!m_fixture->shell())
        QVERIFY(m_fixture->signIn(ReferenceServer::company, QStringLiteral("admin"),
                                  ReferenceServer::adminPassword));
    m_fixture->shell()->pageHost().show(page);
    QVERIFY(settle());
}

// Runs up to four rounds, because closing one window can let another appear. It stops at the first
// round that finds nothing to close. Dialogs are rejected rather than closed, so they end as if
// cancelled. The main window is never touched.
void TestAccessibleNames::closeDialogs()
{
    for (int round = 0; round < 4; ++round) {
        bool closed = false;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top == &m_fixture->window() || !top->isVisible() || top->windowType() == Qt::ToolTip)
                continue;
            if (auto *dialog = qobject_cast<QDialog *>(top))
                dialog->reject();
            else
                top->close();
            closed = true;
        }
        settle();
        if (!closed)
            return;
    }
}

// Qt Test runs slots in declaration order, so this runs before any open() signs in and sees only
// the sign-in screen.
void TestAccessibleNames::signInScreenNamesEveryControl()
{
    const Walk found = walkWindows();
    QVERIFY(found.controls >= 4);
    QVERIFY2(found.unnamed.isEmpty(), qPrintable(found.unnamed.join(u'\n')));
}

void TestAccessibleNames::everyScreenNamesEveryControl_data()
{
    QTest::addColumn<QString>("page");
    for (const char *page :
         {"Dashboard", "Usuários", "Clientes", "Novo Pedido", "Pedidos", "Produtos", "Tabelas de Preço",
          "Painel de Produção", "Conferência", "Pagamentos", "Configurações"})
        QTest::newRow(page) << QString::fromUtf8(page);
}

void TestAccessibleNames::everyScreenNamesEveryControl()
{
    QFETCH(QString, page);
    open(page);
    if (QTest::currentTestFailed())
        return;
    const Walk found = walkWindows();
    qInfo("%s: %d controls", qPrintable(page), found.controls);
    // More than three controls guards against passing on a screen that never loaded, where an
    // empty walk would find nothing unnamed.
    QVERIFY(found.controls > 3);
    for (const QString &unnamed : found.unnamed)
        qWarning("unnamed: %s", qPrintable(unnamed));
    QVERIFY2(found.unnamed.isEmpty(),
             qPrintable(QStringLiteral("%1 of %2 unnamed:\n").arg(found.unnamed.size()).arg(found.controls) +
                        found.unnamed.join(u'\n')));
}

void TestAccessibleNames::anOrderOnTheWorkshopScreensNamesEveryControl_data()
{
    QTest::addColumn<QString>("page");
    QTest::newRow("produção") << QStringLiteral("Painel de Produção");
    QTest::newRow("conferência") << QStringLiteral("Conferência");
}

// The first order of the queue chosen: its pieces, stages and scan field.
void TestAccessibleNames::anOrderOnTheWorkshopScreensNamesEveryControl()
{
    QFETCH(QString, page);
    open(page);
    if (QTest::currentTestFailed())
        return;
    // Skips rather than fails when the queue is empty, since the reference server may have no
    // order waiting on that screen.
    auto *card = m_fixture->shell()->pageHost().currentScreen()->findChild<QPushButton *>(
        QStringLiteral("filaCartao"));
    if (!card)
        QSKIP("no order waits on this screen");
    card->click();
    QVERIFY(settle());
    QVERIFY(!card->isVisible());
    const Walk found = walkWindows();
    qInfo("%s with an order: %d controls", qPrintable(page), found.controls);
    for (const QString &unnamed : found.unnamed)
        qWarning("unnamed: %s", qPrintable(unnamed));
    QVERIFY(found.unnamed.isEmpty());
}

void TestAccessibleNames::dialogsNameEveryControl_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QKeySequence>("keys");
    // Alt+N asks for a new record. The row-based sequences press Down first, so that Return, Alt+E
    // or F2 then act on a row of the list.
    const QKeySequence create(Qt::ALT | Qt::Key_N);
    const QKeySequence row(QKeyCombination(Qt::Key_Down), QKeyCombination(Qt::Key_Return));
    const QKeySequence edit(QKeyCombination(Qt::Key_Down), Qt::ALT | Qt::Key_E);
    const QKeySequence charge(QKeyCombination(Qt::Key_Down), QKeyCombination(Qt::Key_F2));
    // Usuários has no list keys: its add button is reached and pressed with Space.
    QTest::newRow("novo usuário") << QStringLiteral("Usuários") << QKeySequence(Qt::Key_Space);
    QTest::newRow("novo cliente") << QStringLiteral("Clientes") << create;
    QTest::newRow("cliente") << QStringLiteral("Clientes") << edit;
    QTest::newRow("detalhes do pedido") << QStringLiteral("Pedidos") << row;
    QTest::newRow("cobrança") << QStringLiteral("Pedidos") << charge;
    QTest::newRow("novo produto") << QStringLiteral("Produtos") << create;
    QTest::newRow("produto") << QStringLiteral("Produtos") << edit;
    QTest::newRow("nova tabela") << QStringLiteral("Tabelas de Preço") << create;
    QTest::newRow("tabela") << QStringLiteral("Tabelas de Preço") << edit;
    QTest::newRow("transação") << QStringLiteral("Pagamentos") << row;
}

void TestAccessibleNames::dialogsNameEveryControl()
{
    QFETCH(QString, page);
    QFETCH(QKeySequence, keys);
    open(page);
    if (QTest::currentTestFailed())
        return;
    QWidget *target = m_fixture->shell();
    // The key goes to the focused add button here; every other row sends its keys to the shell.
    if (page == u"Usuários") {
        target = m_fixture->shell()->findChild<QPushButton *>(QStringLiteral("addUsuario"));
        QVERIFY(target);
        target->setFocus();
    }
    // Each combination of the sequence is clicked on its own, in order.
    for (int i = 0; i < keys.count(); ++i) {
        const QKeyCombination key = keys[i];
        QTest::keyClick(target, key.key(), key.keyboardModifiers());
    }
    QVERIFY(settle());
    // Counts visible top-level windows other than the main one and tooltips, so a key that opened
    // nothing fails here instead of passing on an empty walk.
    int windows = 0;
    for (QWidget *top : QApplication::topLevelWidgets())
        windows += top->isVisible() && top != &m_fixture->window() && top->windowType() != Qt::ToolTip;
    QVERIFY2(windows > 0, "no dialog opened");
    // The walk happens before closeDialogs. Closing comes before the final check so that a failing
    // row still leaves no dialog for the next one.
    const Walk found = walkWindows();
    closeDialogs();
    for (const QString &unnamed : found.unnamed)
        qWarning("unnamed: %s", qPrintable(unnamed));
    QVERIFY2(found.unnamed.isEmpty(),
             qPrintable(QStringLiteral("%1 of %2 unnamed:\n").arg(found.unnamed.size()).arg(found.controls) +
                        found.unnamed.join(u'\n')));
}

// QTEST_MAIN rather than the GUI-less form, because widgets need a QApplication.
QTEST_MAIN(TestAccessibleNames)
#include "tst_accessiblenames.moc"
