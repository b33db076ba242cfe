#pragma once

#include "components/SelectOption.h"

#include <QCoroTask>
#include <QObject>
#include <QTimer>
#include <functional>

// A search by typed text for a picker: the text is sent once typing pauses,
// answers to an older text are dropped, and the status line says where it
// stands. A failed search says so with its message: it never passes for a
// search that found nothing.
class SearchQuery final : public QObject
{
    Q_OBJECT

public:
    using Fetcher = std::function<QCoro::Task<SelectOptions>(QString text)>;
    static constexpr int kDelayMs = 350;
    static constexpr int kMinChars = 1;

    explicit SearchQuery(Fetcher fetcher, QObject *parent = nullptr);

    void setDelay(int ms) { m_delay.setInterval(ms); }
    void setText(const QString &text);
    const QString &text() const { return m_text; }
    // The picker closed: whatever is still under way is dropped.
    void cancel();

    const SelectOptions &options() const { return m_options; }
    bool isSearching() const { return m_searching; }
    // The results shown are those of the text now set.
    bool isAnswered() const { return m_answered; }
    // Why the search of the text now set failed; empty when it did not.
    const QString &error() const { return m_error; }
    // "Digite pelo menos 1 caractere", "Buscando...", "Nenhum resultado", "3 resultado(s)",
    // or the failure's message.
    QString status() const;

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> run();

    Fetcher m_fetcher;
    QString m_text;
    SelectOptions m_options;
    QString m_error;
    bool m_searching = false;
    bool m_answered = false;
    quint64 m_generation = 0;
    QTimer m_delay;
};
