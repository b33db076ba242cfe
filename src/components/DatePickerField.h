#pragma once

#include <QCalendarWidget>
#include <QDate>
#include <QFrame>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QLineEdit;
class QToolButton;

// A date typed as DD/MM/YYYY or chosen on a calendar: a text field that puts
// the slashes in as the digits come, with a calendar button at its end (Alt+
// Down opens it too). Open, a month calendar starting on Sunday with "Limpar"
// and "Hoje" under it. A typed date is taken when the field is left or Enter
// is pressed; text that is no date gives way to the date held.
class DatePickerField final : public QWidget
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
    QLineEdit *textField() const { return m_text; }
    QToolButton *calendarButton() const { return m_button; }

    // "Selecione (DD/MM/YYYY)" for the placeholder "Selecione".
    static QString placeholderText(const QString &placeholder);
    // What typing shows: the digits typed, with the slashes put in ("1712" is "17/12").
    static QString typed(const QString &text);
    // The date a text stands for: an invalid date for an empty text, nothing
    // for a text that is no date.
    static std::optional<QDate> parse(const QString &text);

Q_SIGNALS:
    // The user chose a date (invalid: none).
    void dateChosen(QDate date);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void choose(QDate date);
    void commitTyped();
    void refresh();
    void paintButton();

    Today m_today;
    QDate m_date;
    QString m_placeholder;
    QLineEdit *m_text = nullptr;
    QToolButton *m_button = nullptr;
    QPointer<QFrame> m_popup;
    QPointer<QCalendarWidget> m_calendar;
};
