#pragma once

#include <QObject>

class QApplication;

// Labels show their text as given. Qt's labels guess by default, so a note,
// a brand or a server message holding markup would be drawn as rich text;
// with this rule every label left to guess shows plain text when it is first
// shown, and only a label that asks for rich text gets it.
class PlainTextLabels final : public QObject
{
    Q_OBJECT

public:
    explicit PlainTextLabels(QApplication &application);
    ~PlainTextLabels() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QApplication &m_application;
};
