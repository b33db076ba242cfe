#pragma once

#include <QObject>

class QApplication;
class QWidget;

// Every control gets a name a screen reader can say, without each screen
// naming each control. A button showing only an icon (or a symbol such as
// "✕") takes the words of its tooltip, without the key hint in brackets; a
// field without a name takes the label laid out just before it (as the
// label's buddy when they share a parent, so that Qt also tells which label
// it has), else its placeholder. A name a widget was given is kept; the names
// given here follow a tooltip that changes (the theme button, the password eye).
class AccessibleNames final : public QObject
{
    Q_OBJECT

public:
    explicit AccessibleNames(QApplication &application);
    ~AccessibleNames() override;

    // The name worked out for a widget; empty when it has one or none fits.
    static QString nameFor(QWidget *widget);
    // A tooltip or a label as a name: "Escolher no calendário (Alt+↓)" says
    // "Escolher no calendário", "Nome *" says "Nome".
    static QString plainWords(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static void give(QWidget *widget);

    QApplication &m_application;
};
