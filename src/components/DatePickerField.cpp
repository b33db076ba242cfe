/*
 * Builds a date field from a line edit with a calendar button placed inside its right end, plus a
 * popup calendar created only when needed. Every user edit goes through typed() to insert the
 * slashes. Leaving the field or pressing Enter runs commitTyped(), which parses the text and then
 * either restores the held date or hands a new one to choose(). Clicks in the popup and its
 * "Limpar" and "Hoje" buttons also end in choose(), which stores the date, rewrites the text
 * through refresh(), closes the popup and emits dateChosen.
 */
#include "components/DatePickerField.h"

#include "ui/SvgIcons.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QLocale>
#include <QPushButton>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace {
constexpr int kCalendarWidth = 300;
} // namespace

DatePickerField::DatePickerField(QWidget *parent, Today today)
    : QWidget(parent)
    , m_today(std::move(today))
{
    setObjectName(QStringLiteral("datePickerField"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("dateText"));
    m_text->setMinimumHeight(36);
    m_text->setMaxLength(10);
    m_text->installEventFilter(this);
    layout->addWidget(m_text);
    // The button is parented to the line edit rather than the layout, so it floats over the text's
    // right end; eventFilter re-places it on each resize.
    m_button = new QToolButton(m_text);
    m_button->setObjectName(QStringLiteral("dateButton"));
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setToolTip(tr("Escolher no calendário (Alt+↓)"));
    m_button->setAccessibleName(tr("Escolher no calendário"));
    m_text->setTextMargins(0, 0, 28, 0);
    setFocusProxy(m_text);
    connect(m_button, &QToolButton::clicked, this, &DatePickerField::open);
    // textEdited fires for user edits only, so the setText below does not re-enter this handler.
    // When the caret was at the end, as in plain typing, it goes back to the end of the
    // reformatted text: "1712" (4 chars) becomes "17/12" and the caret moves to 5.
    connect(m_text, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString shown = typed(text);
        if (shown != text) {
            const bool atEnd = m_text->cursorPosition() == text.size();
            m_text->setText(shown);
            if (atEnd)
                m_text->setCursorPosition(static_cast<int>(shown.size()));
        }
    });
    connect(m_text, &QLineEdit::editingFinished, this, &DatePickerField::commitTyped);
    paintButton();
    refresh();
}

void DatePickerField::setPlaceholder(const QString &text)
{
    m_placeholder = text;
    refresh();
}

void DatePickerField::setDate(QDate date)
{
    m_date = date;
    refresh();
}

QString DatePickerField::placeholderText(const QString &placeholder)
{
    // Takes the pt-BR short date pattern and upper-cases its day and year parts, so "dd/MM/yyyy"
    // reads "DD/MM/YYYY"; replace changes pattern in place.
    QString pattern = QLocale(QLocale::Portuguese, QLocale::Brazil).dateFormat(QLocale::ShortFormat);
    pattern.replace(QStringLiteral("dd"), QStringLiteral("DD"))
        .replace(QStringLiteral("yyyy"), QStringLiteral("YYYY"));
    return QStringLiteral("%1 (%2)").arg(placeholder, pattern);
}

std::optional<QDate> DatePickerField::parse(const QString &text)
{
    const QString trimmed = text.trimmed();
    // A blank or whitespace-only text means "no date" and yields an invalid QDate, which
    // commitTyped() passes on to clear a held date.
    if (trimmed.isEmpty())
        return QDate();
    // Separators are ignored and only digits count. Exactly eight are needed, read as DDMMYYYY:
    // the day from 0, the month from 2 and the year from 4.
    QString digits;
    for (const QChar c : trimmed) {
        if (c.isDigit())
            digits += c;
    }
    if (digits.size() != 8)
        return std::nullopt;
    const QDate date(digits.mid(4, 4).toInt(), digits.mid(2, 2).toInt(), digits.left(2).toInt());
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

QString DatePickerField::typed(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (c.isDigit() && digits.size() < 8)
            digits += c;
    }
    // A slash goes in only once digits follow it, so "123" shows "12/3" and "12345" shows
    // "12/34/5".
    QString shown = digits.left(2);
    if (digits.size() > 2)
        shown += QLatin1Char('/') + digits.mid(2, 2);
    if (digits.size() > 4)
        shown += QLatin1Char('/') + digits.mid(4);
    return shown;
}

void DatePickerField::commitTyped()
{
    const std::optional<QDate> date = parse(m_text->text());
    if (!date) {
        refresh(); // no date: the one held shows again
        return;
    }
    // An unchanged date only rewrites the text in the standard form and emits nothing. Any other
    // result goes through choose() and is announced, including the invalid "none" from an emptied
    // field.
    if (*date != m_date)
        choose(*date);
    else
        refresh();
}

void DatePickerField::refresh()
{
    const QString text = m_date.isValid() ? m_date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    if (m_text->text() != text)
        m_text->setText(text);
    m_text->setPlaceholderText(placeholderText(m_placeholder));
}

void DatePickerField::paintButton()
{
    m_button->setIcon(SvgIcons::icon(QStringLiteral("calendar"), palette().color(QPalette::PlaceholderText), 16));
}

void DatePickerField::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        paintButton();
}

bool DatePickerField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_text) {
        if (event->type() == QEvent::Resize) {
            // Keeps the button square, 4 px inside the text's top and bottom and 6 px from its
            // right edge. At a height of 36 it is 28 px wide and sits at x = width - 34.
            const int side = m_text->height() - 8;
            m_button->setGeometry(m_text->width() - side - 6, 4, side, side);
        } else if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // Only Alt alone with Down opens the calendar, and the event is consumed so the line
            // edit never sees it.
            if (key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier) {
                open();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DatePickerField::open()
{
    if (isOpen())
        return;
    // A Qt::Popup closes on a click outside it. With WA_DeleteOnClose it is then destroyed, and
    // m_popup and m_calendar, being QPointers, fall back to null.
    m_popup = new QFrame(this, Qt::Popup);
    m_popup->setObjectName(QStringLiteral("popover"));
    m_popup->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(8, 8, 8, 8);
    m_calendar = new QCalendarWidget(m_popup);
    m_calendar->setObjectName(QStringLiteral("datePickerCalendar"));
    m_calendar->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    m_calendar->setFirstDayOfWeek(Qt::Sunday);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    // Wide enough for the month and year between the arrows, whole.
    m_calendar->setMinimumWidth(kCalendarWidth);
    QTextCharFormat todayFormat;
    todayFormat.setFontWeight(QFont::Bold);
    todayFormat.setFontUnderline(true);
    m_calendar->setDateTextFormat(m_today(), todayFormat);
    const QDate shown = m_date.isValid() ? m_date : m_today();
    m_calendar->setCurrentPage(shown.year(), shown.month());
    if (m_date.isValid())
        m_calendar->setSelectedDate(m_date);
    layout->addWidget(m_calendar);
    auto *footer = new QHBoxLayout;
    auto *clear = new QPushButton(tr("Limpar"), m_popup);
    auto *today = new QPushButton(tr("Hoje"), m_popup);
    footer->addWidget(clear);
    footer->addStretch();
    footer->addWidget(today);
    layout->addLayout(footer);
    connect(m_calendar, &QCalendarWidget::clicked, this, &DatePickerField::choose);
    connect(m_calendar, &QCalendarWidget::activated, this, &DatePickerField::choose);
    connect(clear, &QPushButton::clicked, this, [this] { choose(QDate()); });
    connect(today, &QPushButton::clicked, this, [this] { choose(m_today()); });
    m_popup->adjustSize();
    m_popup->move(mapToGlobal(QPoint(0, height() + 4)));
    m_popup->show();
}

void DatePickerField::choose(QDate date)
{
    m_date = date;
    refresh();
    if (m_popup)
        m_popup->close();
    Q_EMIT dateChosen(date);
}
