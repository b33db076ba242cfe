#include "components/DatePickerField.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace {
constexpr int kCalendarWidth = 280;
} // namespace

DatePickerField::DatePickerField(QWidget *parent, Today today)
    : QPushButton(parent)
    , m_today(std::move(today))
{
    setObjectName(QStringLiteral("customSelect"));
    setMinimumHeight(36);
    connect(this, &QPushButton::clicked, this, &DatePickerField::open);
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
    QString pattern = QLocale(QLocale::Portuguese, QLocale::Brazil).dateFormat(QLocale::ShortFormat);
    pattern.replace(QStringLiteral("dd"), QStringLiteral("DD"))
        .replace(QStringLiteral("yyyy"), QStringLiteral("YYYY"));
    return QStringLiteral("%1 (%2)").arg(placeholder, pattern);
}

void DatePickerField::refresh()
{
    setText(m_date.isValid() ? m_date.toString(QStringLiteral("dd/MM/yyyy")) : placeholderText(m_placeholder));
    setProperty("placeholder", !m_date.isValid());
    style()->unpolish(this);
    style()->polish(this);
}

void DatePickerField::open()
{
    if (isOpen())
        return;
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
    m_calendar->setFixedWidth(kCalendarWidth);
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
