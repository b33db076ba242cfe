#pragma once

#include "app/Question.h"

#include <QDialog>

class QPushButton;

// A question as a small modal dialog: its title, text and listed items, the
// safe answer (also Escape and Enter) and the one that goes ahead.
class QuestionDialog final : public QDialog
{
    Q_OBJECT

public:
    QuestionDialog(const Question &question, QWidget *parent);

    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }

    // Asks with this dialog, opened without a loop of its own.
    static void ask(QWidget *over, const Question &question, std::function<void(bool yes)> answer);

private:
    QPushButton *m_cancel;
    QPushButton *m_confirm;
};
