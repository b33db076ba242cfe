#pragma once

#include <QCalendarWidget>
#include <QDate>
#include <QFrame>
#include <QPointer>
#include <QPushButton>
#include <functional>

// A date chosen on a calendar: a button with the date as DD/MM/YYYY, or the
// placeholder and the pattern without one. Open, a month calendar starting
// on Sunday with "Limpar" and "Hoje" under it.
class DatePickerField final : public QPushButton
{
    Q_OBJECT

public:
    using Today = std::function<QDate()>;

    explicit DatePickerField(QWidget *parent = nullptr, Today today = &QDate::currentDate);

    void setPlaceholder(const QString &text);
    void setDate(QDate date);
    QDate date() const { return m_date; }

    bool isOpen() const { return m_popup && m_popup->isVisible(); }
    void open();
    // The open calendar, for tests; null while closed.
    QCalendarWidget *calendar() const { return m_calendar; }

    // "Selecione (DD/MM/YYYY)" for the placeholder "Selecione".
    static QString placeholderText(const QString &placeholder);

Q_SIGNALS:
    // The user chose a date (invalid: none).
    void dateChosen(QDate date);

private:
    void choose(QDate date);
    void refresh();

    Today m_today;
    QDate m_date;
    QString m_placeholder;
    QPointer<QFrame> m_popup;
    QPointer<QCalendarWidget> m_calendar;
};
