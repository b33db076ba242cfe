/*
 * Exercises the form controls in one themed window that init builds anew and cleanup destroys
 * around every test: selects, date fields, the amount hint, search selects, filter pills, list
 * shortcuts, toasts and the delete button with its confirmation dialog. Every control is created
 * as a child of m_window, so resetting the window in cleanup deletes it too. Searches and deletes
 * are coroutines that wait on a Gate signal, which lets a test check the running state before it
 * releases them. Data-driven slots pair a _data function that adds rows with a body that fetches
 * their columns.
 */
#include "TaskOutcome.h"
#include "ThemeFixture.h"
#include "api/ApiError.h"
#include "components/AmountReading.h"
#include "components/CustomSelect.h"
#include "components/DatePickerField.h"
#include "components/DeleteWithConfirmation.h"
#include "components/ListShortcuts.h"
#include "components/SearchSelect.h"
#include "components/NotificationStore.h"
#include "components/SelectPopup.h"
#include "components/StatusFilter.h"
#include "components/TableFilterPills.h"
#include "components/Toast.h"
#include "components/ToastHost.h"
#include "components/Toaster.h"

#include <QAbstractItemView>
#include <QCoroSignal>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

// Opens a gate when told; a delete waits on it, so the test sees it running.
class Gate : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void opened();
};

// Each private slot runs as one test case, with init before it and cleanup after it; a slot with a
// _data twin runs once per row.
class TestControls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void selectArrowsChangeTheValueWithoutOpening();
    void selectChoosesWithTheMouseAndClosesOutside();
    void selectNearTheBottomOpensAbove();
    void selectShowsLongOptionsWhole();
    void dateIsTypedOrPicked_data();
    void dateIsTypedOrPicked();
    void dateCalendarShowsItsHeaderWhole();
    void amountReadingShowsWhatAPointMeant_data();
    void amountReadingShowsWhatAPointMeant();
    void searchSelectEnterPicksTheHighlightedMatch_data();
    void searchSelectEnterPicksTheHighlightedMatch();
    void searchSelectTellsAFailedSearch_data();
    void searchSelectTellsAFailedSearch();
    void statusFilterHints_data();
    void statusFilterHints();
    void filterPillsShowTheChosenDescription();
    void listShortcutsStayOutOfTextFieldsAndDialogs();
    void toastClosesAfterItsDurationAndStaysAsNotification();
    void toastsHideWhatIsBehindThem_data();
    void toastsHideWhatIsBehindThem();
    void deleteRunsAndReports_data();
    void deleteRunsAndReports();
    void cancelClosesWithoutDeleting();

private:
    // Builds a shown CustomSelect owned by the window, with values "0" up to options−1, labels
    // "Opção i" and a 200×44 frame at the given point.
    CustomSelect *makeSelect(const QPoint &at, int options);

    // Created before the window and destroyed after it, so the theme outlives every control that
    // was given it.
    std::unique_ptr<ThemeFixture> m_theme;
    std::unique_ptr<QWidget> m_window;
};

// Each test gets a 1024×700 window; the popup positions checked below are worked out from this
// size.
void TestControls::init()
{
    m_theme = std::make_unique<ThemeFixture>();
    m_window = std::make_unique<QWidget>();
    m_window->resize(1024, 700);
    m_window->show();
    m_window->activateWindow();
    // Key clicks and the hasFocus checks need an active window, so the test fails here if
    // activation never arrives.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestControls::cleanup()
{
    // The window goes first, so no control still refers to the theme while it is torn down.
    m_window.reset();
    m_theme.reset();
}

CustomSelect *TestControls::makeSelect(const QPoint &at, int options)
{
    auto *select = new CustomSelect(m_theme->theme, m_window.get());
    SelectOptions list;
    for (int i = 0; i < options; ++i)
        list.append({QString::number(i), QStringLiteral("Opção %1").arg(i)});
    select->setOptions(list);
    select->setGeometry(QRect(at, QSize(200, 44)));
    select->show();
    return select;
}

void TestControls::selectArrowsChangeTheValueWithoutOpening()
{
    // A new select has no value: it shows the placeholder text and sets its "placeholder" property
    // so the style can tell the two apart.
    CustomSelect *select = makeSelect({100, 100}, 3);
    QCOMPARE(select->text(), QStringLiteral("Selecione uma opção"));
    QVERIFY(select->property("placeholder").toBool());
    QSignalSpy chosen(select, &CustomSelect::valueChosen);
    select->setFocus();
    // Down on a closed select changes the value directly; from no value it goes to the first
    // option.
    QTest::keyClick(select, Qt::Key_Down);
    QCOMPARE(select->value(), QStringLiteral("0"));
    QCOMPARE(select->text(), QStringLiteral("Opção 0"));
    QTest::keyClick(select, Qt::Key_Up); // first option: nothing changes
    QTest::keyClick(select, Qt::Key_Down);
    QTest::keyClick(select, Qt::Key_Down);
    QTest::keyClick(select, Qt::Key_Down); // last option: stays
    QCOMPARE(select->value(), QStringLiteral("2"));
    QVERIFY(!select->isOpen());
    // Down to 0, Down to 1 and Down to 2 emit valueChosen; Up at the first option and Down at the
    // last emit nothing, hence 3.
    QCOMPARE(chosen.size(), 3);

    // Space opens the list; Escape is sent to the popup, which closes it and hands focus back to
    // the button.
    QTest::keyClick(select, Qt::Key_Space);
    QVERIFY(select->isOpen());
    QTest::keyClick(select->popup(), Qt::Key_Escape);
    QVERIFY(!select->isOpen());
    QVERIFY(select->hasFocus());

    // A disabled select must ignore the click and stay closed.
    select->setEnabled(false);
    QTest::mouseClick(select, Qt::LeftButton);
    QVERIFY(!select->isOpen());
}

void TestControls::selectChoosesWithTheMouseAndClosesOutside()
{
    CustomSelect *select = makeSelect({100, 100}, 4);
    QSignalSpy chosen(select, &CustomSelect::valueChosen);
    QTest::mouseClick(select, Qt::LeftButton);
    QVERIFY(select->isOpen());
    SelectPopup *popup = select->popup();
    QVERIFY(popup->isVisible());
    // The popup takes the button's left edge and width; its top, 148, is the button's bottom (100
    // + 44) plus a 4-pixel gap.
    QCOMPARE(popup->geometry(), QRect(100, 148, 200, 162));
    const QRect third = popup->visualItemRect(popup->item(2));
    // visualItemRect is in viewport coordinates, so the click goes to the popup's viewport at the
    // centre of "Opção 2".
    QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, third.center());
    QCOMPARE(select->value(), QStringLiteral("2"));
    QCOMPARE(chosen.size(), 1);
    QVERIFY(!select->isOpen());
    QVERIFY(select->hasFocus());

    QTest::mouseClick(select, Qt::LeftButton);
    QVERIFY(select->isOpen());
    // On reopening, the current value is the highlighted item.
    QCOMPARE(select->popup()->currentItem()->text(), QStringLiteral("Opção 2"));
    // (800, 600) lies outside both the button and the popup, so the click closes the list without
    // choosing anything.
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, QPoint(800, 600)); // outside both
    QVERIFY(!select->isOpen());
    QCOMPARE(chosen.size(), 1);
}

void TestControls::selectNearTheBottomOpensAbove()
{
    // The button's bottom is at 644 in a 700-pixel-high window, leaving too little room below for
    // the list.
    CustomSelect *select = makeSelect({100, 600}, 10);
    QTest::mouseClick(select, Qt::LeftButton);
    QVERIFY(select->isOpen());
    // The expected top, 600 − 4 − 242 = 354, puts the popup's bottom 4 pixels above the button,
    // the same gap that is used below it.
    QVERIFY(select->popup()->property("above").toBool());
    // Ten options reserve 240 pixels, not 400, and the list scrolls.
    QCOMPARE(select->popup()->geometry(), QRect(100, 600 - 4 - 242, 200, 242));

    // The window grows: the list goes back below the button.
    m_window->resize(1024, 1000);
    // QTRY because the popup moves only after the resize events have been handled; 648 is 600 + 44
    // + 4, below the button again.
    QTRY_VERIFY(!select->popup()->property("above").toBool());
    QCOMPARE(select->popup()->geometry().top(), 648);
}

void TestControls::selectShowsLongOptionsWhole()
{
    auto *select = new CustomSelect(m_theme->theme, m_window.get());
    const QString longest = QStringLiteral("Lavagem Simples (ou Agua)");
    select->setOptions({{QStringLiteral("LS"), longest}, {QStringLiteral("SE"), QStringLiteral("Lavagem a Seco")}});
    select->setValue(QStringLiteral("LS"));
    select->setCompact(true);
    // The width comes from wholeLabelWidth, so the button is exactly as wide as the select reports
    // it needs for its longest label.
    select->setGeometry(QRect(QPoint(100, 100), QSize(select->wholeLabelWidth(), 32)));
    select->show();
    // The text width is measured with the select's own font, the one used to paint its label.
    const int textWidth = select->fontMetrics().horizontalAdvance(longest);
    // The button's text area (12 before, 36 for the chevron) holds the name.
    QVERIFY(select->width() - 12 - 36 >= textWidth);
    QTest::mouseClick(select, Qt::LeftButton);
    SelectPopup *popup = select->popup();
    QVERIFY(popup);
    const QRect item = popup->visualItemRect(popup->item(0));
    // 20 pixels are left for the item's padding, so the longest label has to fit inside what
    // remains.
    QVERIFY2(item.width() - 20 >= popup->fontMetrics().horizontalAdvance(longest),
             qPrintable(QStringLiteral("item %1 wide").arg(item.width())));
    // The popup stays aligned with the button's left edge even though its items are wide.
    QCOMPARE(popup->geometry().left(), 100);
    // Four options fit: no scroll bar beside them.
    QVERIFY(!popup->verticalScrollBar()->isVisible());
}

void TestControls::dateIsTypedOrPicked_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shownWhileTyping");
    QTest::addColumn<QDate>("expected");
    QTest::addColumn<int>("chosen"); // dateChosen signals
    // Eight digits alone are given slashes while typing and commit 24/12/2026, emitting one
    // dateChosen.
    QTest::newRow("digits get their slashes") << "24122026" << "24/12/2026" << QDate(2026, 12, 24) << 1;
    QTest::newRow("slashes typed too") << "05/01/2027" << "05/01/2027" << QDate(2027, 1, 5) << 1;
    // 31/02/2026 is not a real day, so the held 19/12/2026 stays and nothing is emitted.
    QTest::newRow("no such day: the date held stays") << "31022026" << "31/02/2026" << QDate(2026, 12, 19) << 0;
    // An incomplete entry also keeps the held date.
    QTest::newRow("half a date: the date held stays") << "2412" << "24/12" << QDate(2026, 12, 19) << 0;
    // The letters are dropped, leaving the digits 25122026, which are read as 25/12/2026.
    QTest::newRow("letters are not typed") << "ab2a5122026" << "25/12/2026" << QDate(2026, 12, 25) << 1;
    // Typing the date already held commits it without emitting dateChosen.
    QTest::newRow("the same date: nothing chosen") << "19122026" << "19/12/2026" << QDate(2026, 12, 19) << 0;
}

void TestControls::dateIsTypedOrPicked()
{
    QFETCH(QString, keys);
    QFETCH(QString, shownWhileTyping);
    QFETCH(QDate, expected);
    QFETCH(int, chosen);
    // The second argument is a callable that always returns 17/12/2026; the field keeps no
    // reference to the real clock.
    auto *field = new DatePickerField(m_window.get(), [] { return QDate(2026, 12, 17); });
    // A second editor gives Tab somewhere to go, so the date field loses focus and commits.
    auto *after = new QLineEdit(m_window.get());
    field->setGeometry(100, 100, 240, 36);
    after->setGeometry(100, 200, 240, 36);
    // 19/12/2026 is the date the rejected rows fall back to.
    field->setDate(QDate(2026, 12, 19));
    field->show();
    after->show();
    QSignalSpy spy(field, &DatePickerField::dateChosen);
    QLineEdit *text = field->textField();
    QCOMPARE(text->text(), QStringLiteral("19/12/2026"));
    text->setFocus();
    text->selectAll();
    // Backspace over the full selection empties the text, so only the row's keys are in the field.
    QTest::keyClick(text, Qt::Key_Backspace);
    QTest::keyClicks(text, keys);
    QCOMPARE(text->text(), shownWhileTyping);
    QTest::keyClick(text, Qt::Key_Tab); // leaving the field takes the date
    QCOMPARE(field->date(), expected);
    QCOMPARE(spy.size(), chosen);
    // After a commit the text is rewritten from the held date, so the rejected 31/02/2026 reads
    // back as 19/12/2026.
    QCOMPARE(text->text(), expected.toString(QStringLiteral("dd/MM/yyyy")));

    // The calendar, from the button or Alt+Down, picks a date as well.
    text->setFocus();
    // Alt+Down opens the calendar from the text field.
    QTest::keyClick(text, Qt::Key_Down, Qt::AltModifier);
    QVERIFY(field->isOpen());
    field->calendar()->setSelectedDate(QDate(2027, 2, 3));
    // Return goes to the calendar's internal item view, which commits the selected date and closes
    // the popup.
    QTest::keyClick(field->calendar()->findChild<QAbstractItemView *>(), Qt::Key_Return);
    QVERIFY(!field->isOpen());
    QCOMPARE(field->date(), QDate(2027, 2, 3));
    QCOMPARE(text->text(), QStringLiteral("03/02/2027"));
    QTest::mouseClick(field->calendarButton(), Qt::LeftButton);
    QVERIFY(field->isOpen());
    // The calendar's parent is the popup window, and closing it leaves the field ready for the
    // next step.
    field->calendar()->parentWidget()->close();

    // An emptied field clears the date.
    text->setFocus();
    text->selectAll();
    QTest::keyClick(text, Qt::Key_Backspace);
    // Return on an empty field commits "no date", and the placeholder then comes from
    // placeholderText with an empty argument.
    QTest::keyClick(text, Qt::Key_Return);
    QVERIFY(!field->date().isValid());
    QCOMPARE(text->placeholderText(), DatePickerField::placeholderText(QString()));
}

void TestControls::dateCalendarShowsItsHeaderWhole()
{
    auto *field = new DatePickerField(m_window.get(), [] { return QDate(2026, 9, 17); });
    field->setGeometry(100, 100, 240, 36);
    // A late day of the longest month gives the navigation bar its widest content.
    field->setDate(QDate(2026, 9, 30)); // "setembro", the longest month name
    field->show();
    field->open();
    QCalendarWidget *calendar = field->calendar();
    QVERIFY(calendar);
    // qt_calendar_navigationbar is the object name QCalendarWidget gives its header bar.
    QWidget *bar = calendar->findChild<QWidget *>(QStringLiteral("qt_calendar_navigationbar"));
    QVERIFY(bar);
    // Every part of the bar (arrows, month, year) shows whole inside it.
    for (QWidget *part : bar->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // Hidden parts take no space, so only the visible ones are measured.
        if (!part->isVisible())
            continue;
        // Each part is at least as wide as its size hint and lies inside the bar, so none is cut
        // off.
        QVERIFY2(part->width() >= part->sizeHint().width(), qPrintable(part->objectName()));
        QVERIFY2(bar->rect().contains(part->geometry()), qPrintable(part->objectName()));
    }
    // The calendar has to fit inside its popup window too.
    QVERIFY(calendar->width() <= field->calendar()->parentWidget()->width());
}

void TestControls::amountReadingShowsWhatAPointMeant_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("reading"); // empty: nothing shown
    QTest::newRow("comma") << "12,50" << "";
    QTest::newRow("thousands and comma") << "1.500,00" << "";
    QTest::newRow("a point before three digits") << "1.500" << "Lido como R$\u00A01.500,00";
    // Here the point is read as the decimal mark, so 12.5 becomes R$ 12,50.
    QTest::newRow("a decimal point") << "12.5" << "Lido como R$\u00A012,50";
    // Two commas are not an amount, so the hint stays hidden.
    QTest::newRow("not an amount") << "12,5,0" << "";
}

void TestControls::amountReadingShowsWhatAPointMeant()
{
    QFETCH(QString, typed);
    QFETCH(QString, reading);
    auto *field = new QLineEdit(m_window.get());
    // The hint is attached to the field and reacts to what is typed in it.
    auto *hint = new AmountReading(field, m_window.get());
    field->show();
    QTest::keyClicks(field, typed);
    // isVisibleTo the window reports whether the hint would show, whatever the visibility of its
    // ancestors.
    QCOMPARE(hint->isVisibleTo(m_window.get()), !reading.isEmpty());
    QCOMPARE(hint->text(), reading);
}

void TestControls::searchSelectEnterPicksTheHighlightedMatch_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enterFirst"); // Enter before the results arrive
    QTest::addColumn<int>("downs");       // Down presses once they are there
    QTest::addColumn<QString>("picked");
    QTest::addColumn<int>("created");
    // Only "Ana Souza" contains "ana", so Enter picks value 1.
    QTest::newRow("one match") << "ana" << false << 0 << "1" << 0;
    // Enter pressed while the search is still running is remembered and picks the first match once
    // the results arrive.
    QTest::newRow("Enter before the results") << "ana" << true << 0 << "1" << 0;
    // "ma" matches "Maria Lima" and "Marta Reis" regardless of case; one Down moves from the first
    // to the second, value 3.
    QTest::newRow("second of two matches") << "ma" << false << 1 << "3" << 0;
    // With a single match, one Down moves past it to the create entry, so Enter requests a new
    // record instead of picking.
    QTest::newRow("past the last match is the create entry") << "ana" << false << 1 << "" << 1;
    QTest::newRow("no match: Enter does nothing") << "zzz" << false << 0 << "" << 0;
    // With no matches, one Down reaches the create entry.
    QTest::newRow("no match, create highlighted") << "zzz" << false << 1 << "" << 1;
}

void TestControls::searchSelectEnterPicksTheHighlightedMatch()
{
    QFETCH(QString, typed);
    QFETCH(bool, enterFirst);
    QFETCH(int, downs);
    QFETCH(QString, picked);
    QFETCH(int, created);
    Gate gate;
    // The search coroutine stops at the gate, then filters three fixed names by case-insensitive
    // substring.
    auto *select = new SearchSelect(
        m_theme->theme,
        [&gate](QString text) -> QCoro::Task<SelectOptions> {
            // Until the test emits opened, the query stays in its searching state, which the test
            // waits for before pressing Enter.
            co_await qCoro(&gate, &Gate::opened);
            const SelectOptions names{{QStringLiteral("1"), QStringLiteral("Ana Souza")},
                                      {QStringLiteral("2"), QStringLiteral("Maria Lima")},
                                      {QStringLiteral("3"), QStringLiteral("Marta Reis")}};
            SelectOptions found;
            for (const SelectOption &name : names) {
                if (name.label.contains(text, Qt::CaseInsensitive))
                    found.append(name);
            }
            co_return found;
        },
        m_window.get());
    // A zero delay removes the wait between typing and the search starting.
    select->query().setDelay(0);
    select->setGeometry(100, 100, 300, 40);
    select->show();
    QSignalSpy picks(select, &SearchSelect::picked);
    QSignalSpy creates(select, &SearchSelect::createRequested);
    select->open();
    // The search field appears only once the open select has built it, hence the retrying check.
    QTRY_VERIFY(select->searchField());
    QTest::keyClicks(select->searchField(), typed);
    QTRY_VERIFY(select->query().isSearching());
    if (enterFirst)
        QTest::keyClick(select->searchField(), Qt::Key_Return);
    // Releases the suspended search; its results arrive through the event loop, which the QTRY
    // below lets run.
    Q_EMIT gate.opened();
    QTRY_VERIFY(select->query().isAnswered());
    if (!enterFirst) {
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(select->searchField(), Qt::Key_Down);
        QTest::keyClick(select->searchField(), Qt::Key_Return);
    }
    QCOMPARE(picks.size(), picked.isEmpty() ? 0 : 1);
    if (!picked.isEmpty())
        QCOMPARE(picks.first().first().toString(), picked);
    QCOMPARE(creates.size(), created);
}

void TestControls::searchSelectTellsAFailedSearch_data()
{
    // A null string means no failure; a non-null empty string is a failure without a message, and
    // the search reports that with its own fallback text.
    QTest::addColumn<QString>("failure"); // none: the search finds nothing
    QTest::addColumn<QString>("status");
    QTest::newRow("nothing found") << QString() << "Nenhum resultado";
    QTest::newRow("failed") << "Falha ao buscar clientes" << "Falha ao buscar clientes";
    QTest::newRow("failed without a message") << "" << "Erro na busca";
}

void TestControls::searchSelectTellsAFailedSearch()
{
    QFETCH(QString, failure);
    QFETCH(QString, status);
    auto *select = new SearchSelect(
        m_theme->theme,
        [failure](QString) -> QCoro::Task<SelectOptions> {
            // isNull rather than isEmpty, so the "" row still throws; the exception travels in the
            // returned task to the search select.
            if (!failure.isNull())
                throw ApiError::server(failure);
            co_return SelectOptions{};
        },
        m_window.get());
    select->query().setDelay(0);
    select->setGeometry(100, 100, 300, 40);
    select->show();
    select->open();
    QTRY_VERIFY(select->searchField());
    QTest::keyClicks(select->searchField(), QStringLiteral("ana"));
    QTRY_VERIFY(select->query().isAnswered());
    // The query's status text and the label named "hint" must show the same thing.
    QCOMPARE(select->query().status(), status);
    QCOMPARE(select->findChild<QLabel *>(QStringLiteral("hint"))->text(), status);
}

void TestControls::statusFilterHints_data()
{
    QTest::addColumn<int>("downPresses");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("hint");
    QTest::newRow("Todos") << 0 << QString() << QStringLiteral("Exibe registros ativos e inativos");
    QTest::newRow("Ativos") << 1 << QStringLiteral("Y") << QStringLiteral("Mostra somente registros ativos");
    QTest::newRow("Inativos") << 2 << QStringLiteral("N")
                              << QStringLiteral("Mostra somente registros inativos");
}

void TestControls::statusFilterHints()
{
    QFETCH(int, downPresses);
    QFETCH(QString, value);
    QFETCH(QString, hint);
    // The three empty arguments leave the filter with its default entries.
    auto *filter = StatusFilter::create(m_theme->theme, {}, {}, {}, m_window.get());
    filter->show();
    QCOMPARE(filter->select()->text(), QStringLiteral("Todos"));
    QSignalSpy chosen(filter, &TableFilterPills::valueChosen);
    filter->select()->setFocus();
    for (int i = 0; i < downPresses; ++i)
        QTest::keyClick(filter->select(), Qt::Key_Down);
    QCOMPARE(filter->value(), value);
    QCOMPARE(filter->hint(), hint);
    // The zero-press row emits nothing, so only the other rows check the last valueChosen
    // argument.
    if (!value.isEmpty())
        QCOMPARE(chosen.constLast().constFirst().toString(), value);
}

void TestControls::filterPillsShowTheChosenDescription()
{
    auto *pills = new TableFilterPills(m_theme->theme, QStringLiteral("Tipo"),
                                       {{QStringLiteral("F"), QStringLiteral("Pessoa Física"),
                                         QStringLiteral("user"), QStringLiteral("Clientes pessoa física")},
                                        {QStringLiteral("J"), QStringLiteral("Pessoa Jurídica")}},
                                       true, QString(), m_window.get());
    pills->show();
    QVERIFY(pills->minimumWidth() >= 180);
    // The filter label is shown in upper case.
    QCOMPARE(pills->findChild<QLabel *>(QStringLiteral("filterLabel"))->text(), QStringLiteral("TIPO"));
    QCOMPARE(pills->select()->options().size(), 3);
    QSignalSpy chosen(pills, &TableFilterPills::valueChosen);
    pills->select()->setFocus();
    QCOMPARE(pills->select()->text(), QStringLiteral("Todos"));
    QTest::keyClick(pills->select(), Qt::Key_Down); // from "Todos" to the next
    QCOMPARE(pills->value(), QStringLiteral("F"));
    QCOMPARE(pills->hint(), QStringLiteral("Clientes pessoa física"));
    QTest::keyClick(pills->select(), Qt::Key_Down);
    // "Pessoa Jurídica" has no description, so the hint becomes empty.
    QCOMPARE(pills->hint(), QString());
    QCOMPARE(chosen.constLast().constFirst().toString(), QStringLiteral("J"));
}

void TestControls::listShortcutsStayOutOfTextFieldsAndDialogs()
{
    auto *layout = new QVBoxLayout(m_window.get());
    auto *search = new QLineEdit(m_window.get());
    layout->addWidget(search);
    auto *list = new QWidget(m_window.get());
    list->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(list);
    search->show();
    list->show();
    int focused = 0;
    QStringList calls;
    // The callbacks receive the focused row, Enter on a row and Alt+N; the four remaining slots
    // are left empty.
    ListShortcuts shortcuts(list, {[&focused](int i) { focused = i; },
                                   [&calls](int i) { calls << QStringLiteral("enter %1").arg(i); },
                                   [&calls] { calls << QStringLiteral("new"); },
                                   {},
                                   {},
                                   {},
                                   {}});
    // Three items bound the focused index to the range 0 to 2.
    shortcuts.setItemCount(3);

    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down); // last row: stays
    QCOMPARE(focused, 2);
    QCOMPARE(shortcuts.focusedIndex(), 2);
    QTest::keyClick(list, Qt::Key_Return);
    // Enter reports the focused row, then Alt+N asks for a new record; both are recorded in order.
    QTest::keyClick(list, Qt::Key_N, Qt::AltModifier);
    QCOMPARE(calls, (QStringList{QStringLiteral("enter 2"), QStringLiteral("new")}));

    // Typing: Alt+N types its character and opens nothing; arrows stay the field's.
    search->setFocus();
    // Inside a text field Alt+N types its character, so the text is "nn" and no callback runs; Up
    // leaves the list's focus at 2.
    QTest::keyClick(search, Qt::Key_N, Qt::AltModifier);
    QTest::keyClicks(search, QStringLiteral("n"));
    QTest::keyClick(search, Qt::Key_Up);
    QCOMPARE(search->text(), QStringLiteral("nn"));
    QCOMPARE(calls.size(), 2);
    QCOMPARE(focused, 2);

    // A dialog is open: the screen switches the shortcuts off.
    shortcuts.setActive(false);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_N, Qt::AltModifier);
    QCOMPARE(focused, 2);
    QCOMPARE(calls.size(), 2);
    shortcuts.setActive(true);
    // Back on, Up moves the focus from 2 to 1.
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(focused, 1);

    // An open select list is a drop-down: its arrows are its own.
    CustomSelect *select = makeSelect({300, 100}, 3);
    select->setFocus();
    QTest::keyClick(select, Qt::Key_Down);
    QCOMPARE(select->value(), QStringLiteral("0"));
    QCOMPARE(focused, 1);
}

void TestControls::toastClosesAfterItsDurationAndStaysAsNotification()
{
    // An in-memory store, so notifications are kept for the test only.
    MemoryKeyValueStore storage;
    NotificationStore notifications(storage);
    // The toaster's timers run when the test says so.
    QList<std::pair<int, std::function<void()>>> timers;
    Toaster toaster(notifications, [&timers](int delay, QObject *, std::function<void()> callback) {
        timers.append({delay, std::move(callback)});
    });
    ToastHost host(toaster, m_theme->theme, m_window.get());

    // The error is raised first and the success second; host.toasts() keeps that order, so the
    // newest is last.
    toaster.error(QStringLiteral("Falha ao carregar clientes"));
    toaster.success(QStringLiteral("Cliente salvo"));
    QCOMPARE(host.toasts().size(), 2);
    Toast *newest = host.toasts().constLast();
    QVERIFY(newest->isVisible());
    QCOMPARE(newest->message(), QStringLiteral("Cliente salvo"));
    QCOMPARE(newest->property("type").toString(), QStringLiteral("success"));
    // Top right, 16 pixels in, the newest first and the older one below it,
    // apart, each on top where it is drawn.
    Toast *older = host.toasts().constFirst();
    // The newest toast's top-right corner is 16 pixels in from the window's right edge (width − 1
    // − 16) and 16 pixels from its top.
    QCOMPARE(newest->geometry().topRight(), QPoint(m_window->width() - 1 - 16, 16));
    QCOMPARE(older->geometry().right(), newest->geometry().right());
    // The older toast starts 8 pixels below the newest one's bottom edge.
    QCOMPARE(older->y(), newest->geometry().bottom() + 1 + 8);
    for (Toast *toast : {newest, older}) {
        // childAt at each centre finds the toast or one of its children, so no other widget covers
        // it.
        QWidget *under = m_window->childAt(toast->geometry().center());
        QVERIFY(under == toast || toast->isAncestorOf(under));
    }

    // The close button closes at once; the older one moves up.
    QTest::mouseClick(newest->findChild<QToolButton *>(QStringLiteral("toastClose")), Qt::LeftButton);
    QCOMPARE(host.toasts().size(), 1);
    QCOMPARE(host.toasts().constFirst(), older);
    // Once the newest is closed, the older toast moves up to the first slot at the top right.
    QCOMPARE(older->geometry().topRight(), QPoint(m_window->width() - 1 - 16, 16));

    // The first recorded timer belongs to the error toast, the first one raised, and its duration
    // is 3000 ms.
    QCOMPARE(timers.constFirst().first, 3000);
    timers.takeFirst().second(); // three seconds later
    QVERIFY(toaster.toasts().isEmpty());
    QVERIFY(host.toasts().isEmpty());
    // The second timer belongs to the toast already closed by hand, and running it must not fail.
    timers.takeFirst().second(); // the closed one's timer finds nothing left
    // Both messages are kept as notifications; index 1 holds the earlier error, so the newest
    // entry comes first.
    QCOMPARE(notifications.notifications().size(), 2);
    QCOMPARE(notifications.notifications().at(1).message, QStringLiteral("Falha ao carregar clientes"));
    QCOMPARE(notifications.notifications().at(1).type, QStringLiteral("error"));
}

void TestControls::toastsHideWhatIsBehindThem_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("type");
    // Six rows: each toast type in the light and the dark theme.
    for (const bool dark : {false, true}) {
        for (const char *type : {"success", "error", "info"})
            QTest::addRow("%s %s", dark ? "dark" : "light", type) << dark << QString::fromLatin1(type);
    }
}

void TestControls::toastsHideWhatIsBehindThem()
{
    QFETCH(bool, dark);
    QFETCH(QString, type);
    // The theme is switched before the toast is built, so it is styled for that theme.
    m_theme->store.setDark(dark);
    MemoryKeyValueStore storage;
    NotificationStore notifications(storage);
    // The scheduler drops its callbacks, so this toast never closes by itself.
    Toaster toaster(notifications, [](int, QObject *, std::function<void()>) {});
    ToastHost host(toaster, m_theme->theme, m_window.get());
    toaster.addToast(QStringLiteral("Cliente salvo"), type);
    Toast *toast = host.toasts().constFirst();
    // Inside the border, beside the icon, the toast looks the same over
    // two loud backgrounds: nothing behind it shows through.
    const auto inside = [this, toast](const char *background) {
        m_window->setStyleSheet(QStringLiteral("QWidget#toastTestWindow { background: %1; }")
                                    .arg(QLatin1String(background)));
        return m_window->grab(toast->geometry()).toImage().pixelColor(4, toast->height() / 2);
    };
    m_window->setObjectName(QStringLiteral("toastTestWindow"));
    // A plain QWidget paints its style-sheet background only with WA_StyledBackground set.
    m_window->setAttribute(Qt::WA_StyledBackground);
    const QColor overMagenta = inside("#ff00ff");
    const QColor overGreen = inside("#00ff00");
    // The same colour over magenta and over green means nothing behind the toast shows through.
    QCOMPARE(overMagenta, overGreen);
    // The bottom-left corner is still green, which proves the background really changed and the
    // comparison above was not empty.
    QCOMPARE(m_window->grab(QRect(0, m_window->height() - 8, 8, 8)).toImage().pixelColor(4, 4),
             QColor(0x00, 0xff, 0x00));
    // The close button shows its cross: some of its pixels stand out.
    auto *close = toast->findChild<QToolButton *>(QStringLiteral("toastClose"));
    QVERIFY(close->isVisible());
    const QImage button = close->grab().toImage();
    // The top-left pixel is taken as the button's background.
    const QColor ground = button.pixelColor(0, 0);
    int marked = 0;
    for (int y = 0; y < button.height(); ++y) {
        for (int x = 0; x < button.width(); ++x) {
            const QColor pixel = button.pixelColor(x, y);
            // A pixel that differs in lightness from the background by more than 60 counts as part
            // of the cross; at least 8 such pixels are required.
            if (qAbs(pixel.lightness() - ground.lightness()) > 60)
                ++marked;
        }
    }
    QVERIFY2(marked >= 8, qPrintable(QString::number(marked)));
}

void TestControls::deleteRunsAndReports_data()
{
    QTest::addColumn<QString>("failure"); // "" for success, "<none>" for a failure without message
    QTest::addColumn<QString>("reported");
    QTest::newRow("success") << QString() << QString();
    QTest::newRow("failure with message")
        << QStringLiteral("Cliente possui pedidos") << QStringLiteral("Cliente possui pedidos");
    QTest::newRow("failure without message")
        << QStringLiteral("<none>") << QStringLiteral("Erro desconhecido");
}

void TestControls::deleteRunsAndReports()
{
    QFETCH(QString, failure);
    QFETCH(QString, reported);
    Gate gate;
    QList<QJsonObject> deleted;
    // Record with code 7 and name "Maria"; the name extractor below gives the dialog "Maria".
    const QJsonObject item{{QStringLiteral("codCliente"), 7},
                           {QStringLiteral("nome"), QStringLiteral("Maria")}};
    // The delete waits on the gate, records the record it was given, then throws according to the
    // row.
    auto onDelete = [&gate, &deleted, failure](const QJsonObject &record) -> QCoro::Task<> {
        co_await qCoro(&gate, &Gate::opened);
        deleted.append(record);
        if (failure == QLatin1String("<none>"))
            throw ApiError::server(QString());
        if (!failure.isEmpty())
            throw ApiError::server(failure);
    };
    // Arguments: the record, the delete coroutine, a name extractor, the dialog title, message and
    // button tooltip, the theme and the parent.
    auto *button = new DeleteWithConfirmation(
        item, onDelete, [](const QJsonObject &record) { return record[QStringLiteral("nome")].toString(); },
        {QStringLiteral("Excluir Cliente"),
         QStringLiteral("Você está prestes a excluir permanentemente este cliente:"),
         QStringLiteral("Excluir cliente")},
        m_theme->theme, m_window.get());
    button->show();
    QCOMPARE(button->toolTip(), QStringLiteral("Excluir cliente"));
    QSignalSpy succeeded(button, &DeleteWithConfirmation::succeeded);
    QSignalSpy failed(button, &DeleteWithConfirmation::failed);

    QTest::mouseClick(button, Qt::LeftButton);
    // QPointer because the dialog may be deleted once it closes.
    QPointer<DeleteConfirmationDialog> dialog = button->dialog();
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("deleteTitle"))->text(),
             QStringLiteral("Excluir Cliente"));
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("deleteItemName"))->text(),
             QStringLiteral("\"Maria\""));

    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    // While the delete waits on the gate, both buttons are disabled and the confirm button reads
    // "Excluindo...".
    QVERIFY(dialog->isDeleting());
    QVERIFY(!dialog->confirmButton()->isEnabled());
    QVERIFY(!dialog->cancelButton()->isEnabled());
    QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("Excluindo..."));
    // Escape is ignored during the delete, so the dialog stays open.
    QTest::keyClick(dialog, Qt::Key_Escape); // nothing closes it halfway
    QVERIFY(dialog->isVisible());

    Q_EMIT gate.opened();
    // On success or failure the dialog is either gone or hidden.
    QTRY_VERIFY(!dialog || !dialog->isVisible());
    QCOMPARE(deleted, QList<QJsonObject>{item});
    // Exactly one of succeeded and failed fires; on failure, its first argument is the message.
    QCOMPARE(succeeded.size(), reported.isEmpty() ? 1 : 0);
    QCOMPARE(failed.size(), reported.isEmpty() ? 0 : 1);
    if (!reported.isEmpty())
        QCOMPARE(failed.constFirst().constFirst().toString(), reported);
}

void TestControls::cancelClosesWithoutDeleting()
{
    int deletes = 0;
    // An empty record, no name extractor and no texts: the button falls back to the "Excluir"
    // tooltip and the "Excluir Item" title, and shows no name label.
    auto *button = new DeleteWithConfirmation(
        {},
        [&deletes](const QJsonObject &) -> QCoro::Task<> {
            ++deletes;
            co_return;
        },
        {}, {}, m_theme->theme, m_window.get());
    button->show();
    QCOMPARE(button->toolTip(), QStringLiteral("Excluir"));
    // The first pass cancels with the button, the second with Escape.
    for (int way = 0; way < 2; ++way) {
        QPointer<DeleteConfirmationDialog> dialog = button->openConfirmation();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Excluir Item"));
        QVERIFY(!dialog->findChild<QLabel *>(QStringLiteral("deleteItemName")));
        if (way == 0)
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        else
            QTest::keyClick(dialog, Qt::Key_Escape);
        // The guarded pointer becomes null once the dialog is destroyed; QTRY allows for deferred
        // deletion.
        QTRY_VERIFY(!dialog);
    }
    // Neither way of cancelling may call the delete.
    QCOMPARE(deletes, 0);
}

QTEST_MAIN(TestControls)
#include "tst_controls.moc"
