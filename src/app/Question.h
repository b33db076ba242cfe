#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// A yes-or-no question put to the user before something that cannot be
// undone, with what it touches listed under its text.
struct Question
{
    QString title;
    QString text;
    QStringList items = {};
    QString confirm;
    QString cancel;
    bool destructive = false;

    // Puts the question over a widget and calls answer once with the user's
    // choice; nothing when that widget is gone first. The frame asks through
    // one of these, so that tests answer without a window of its own.
    using Ask = std::function<void(QWidget *over, const Question &question, std::function<void(bool yes)> answer)>;
};
