/*
 * Puts a Question to the user as a modal dialog and turns its closing into a single yes-or-no
 * callback. The constructor stacks the title, the wrapped text and the items as a tight bulleted
 * list, with a row of cancel then confirm below them. ask parents the dialog to the asking
 * widget's window and opens it without blocking. The answer comes later from finished, as true
 * only when the dialog was accepted.
 */
#include "app/QuestionDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QuestionDialog::QuestionDialog(const Question &question, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("questionDialog"));
    // The dialog deletes itself once closed, so ask keeps no pointer to it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(question.title);
    setMinimumWidth(400);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    auto *title = new QLabel(question.title, this);
    title->setObjectName(QStringLiteral("questionTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700;"));
    layout->addWidget(title);
    auto *text = new QLabel(question.text, this);
    text->setObjectName(QStringLiteral("questionText"));
    text->setWordWrap(true);
    layout->addWidget(text);
    // The listed items stand close together, as one list.
    auto *items = new QVBoxLayout;
    items->setSpacing(2);
    for (const QString &item : question.items) {
        auto *line = new QLabel(QStringLiteral("•  ") + item, this);
        line->setObjectName(QStringLiteral("questionItem"));
        // Plain text, so an item shows exactly as written instead of being read as rich text.
        line->setTextFormat(Qt::PlainText);
        line->setWordWrap(true);
        items->addWidget(line);
    }
    layout->addLayout(items);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancel = new QPushButton(question.cancel, this);
    m_cancel->setObjectName(QStringLiteral("questionCancel"));
    // Cancel is the default button and confirm is not autoDefault, so Enter takes the cancel path
    // even while confirm has focus.
    m_cancel->setDefault(true);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(m_cancel);
    m_confirm = new QPushButton(question.confirm, this);
    m_confirm->setObjectName(QStringLiteral("questionConfirm"));
    if (question.destructive)
        m_confirm->setProperty("variant", QStringLiteral("destructive"));
    m_confirm->setAutoDefault(false);
    connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(m_confirm);
    layout->addLayout(buttons);
}

void QuestionDialog::ask(QWidget *over, const Question &question, std::function<void(bool yes)> answer)
{
    // With the window of over as parent, the dialog is modal to that window; with no over it opens
    // as a top-level dialog.
    auto *dialog = new QuestionDialog(question, over ? over->window() : nullptr);
    // The connection context decides how long the callback lives: with over as context, the
    // connection goes away with over, so answer is never called once that widget is gone. Without
    // over, the dialog itself is the context.
    QObject *context = over ? static_cast<QObject *>(over) : dialog;
    connect(dialog, &QDialog::finished, context,
            [answer = std::move(answer)](int result) { answer(result == QDialog::Accepted); });
    // open() returns at once; accept, reject or Escape later emit finished, which calls answer
    // once.
    dialog->open();
}
