/*
 * Frames an editor in a modal dialog: a heading with a close button, a body layout the editor
 * fills, and a footer with "Cancelar" and the save button. save() runs the saving coroutine,
 * reports the result and accepts on success. reject() is reached by the close button, Cancel,
 * Escape and a press around the frame; it first asks the discard question when the changes check
 * says something would be lost. Neither acts while a save is running.
 */
#include "components/EditorFrame.h"

#include "api/ApiError.h"
#include "components/DiscardChangesDialog.h"
#include "ui/DialogBackdrop.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

EditorFrame::EditorFrame(Toaster &toaster, const Texts &texts, QWidget *parent)
    : QDialog(parent)
    , m_reporter(toaster)
    , m_saveText(texts.save)
    , m_question(discardDialog())
{
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    // A press around it closes it as "Cancelar" does, asking first when
    // something typed would be lost, and never while it saves.
    DialogBackdrop::closeOnPress(this);
    setWindowTitle(texts.title);
    auto *layout = new QVBoxLayout(this);

    auto *head = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    if (!texts.caption.isEmpty()) {
        auto *caption = new QLabel(texts.caption, this);
        caption->setObjectName(QStringLiteral("muted"));
        titles->addWidget(caption);
    }
    auto *title = new QLabel(texts.title, this);
    title->setObjectName(QStringLiteral("editorTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700;"));
    titles->addWidget(title);
    auto *sub = new QLabel(texts.subtitle, this);
    sub->setObjectName(QStringLiteral("muted"));
    titles->addWidget(sub);
    head->addLayout(titles, 1);
    m_close = new QPushButton(QStringLiteral("✕"), this);
    m_close->setObjectName(QStringLiteral("fecharEditor"));
    m_close->setToolTip(tr("Fechar"));
    m_close->setAutoDefault(false);
    connect(m_close, &QPushButton::clicked, this, &EditorFrame::reject);
    head->addWidget(m_close, 0, Qt::AlignTop);
    layout->addLayout(head);

    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_body, 1);

    auto *footer = new QHBoxLayout;
    footer->addStretch();
    m_cancel = new QPushButton(tr("Cancelar"), this);
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &EditorFrame::reject);
    footer->addWidget(m_cancel);
    m_save = new QPushButton(this);
    m_save->setProperty("variant", QStringLiteral("primary"));
    // Save is the default button, so Enter in a field triggers it whenever it is enabled.
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    footer->addWidget(m_save);
    layout->addLayout(footer);
    refreshButtons();
}

void EditorFrame::showEvent(QShowEvent *event)
{
    // The footer is made before the fields the editor adds to the body; Tab
    // still reaches it last, as it is drawn.
    if (!m_footerOrdered) {
        m_footerOrdered = true;
        QWidget *last = nullptr;
        // Walks the focus chain once, at first show, to find the last widget that is not a footer
        // button, then chains Cancel and Save after it. If there is no such widget, the order is
        // left alone.
        for (QWidget *widget = nextInFocusChain(); widget && widget != this;
             widget = widget->nextInFocusChain()) {
            if (widget != m_cancel && widget != m_save)
                last = widget;
        }
        if (last) {
            setTabOrder(last, m_cancel);
            setTabOrder(m_cancel, m_save);
        }
    }
    QDialog::showEvent(event);
}

void EditorFrame::setDiscardQuestion(DiscardQuestion question)
{
    // A null question restores the stock dialog, so m_question is never empty.
    m_question = question ? std::move(question) : discardDialog();
}

void EditorFrame::setSaveAllowed(bool allowed)
{
    m_saveAllowed = allowed;
    refreshButtons();
}

void EditorFrame::setSaving(bool saving)
{
    m_saving = saving;
    refreshButtons();
}

void EditorFrame::refreshButtons()
{
    m_save->setEnabled(m_saveAllowed && !m_saving);
    m_save->setText(m_saving ? tr("Salvando...") : m_saveText);
    m_cancel->setEnabled(!m_saving);
    m_close->setEnabled(!m_saving);
}

void EditorFrame::reject()
{
    // Closed while saving, a failed save would take what was typed with it.
    if (m_asking || m_saving)
        return;
    // Without a changes check, or with nothing changed, the frame closes at once.
    if (!m_hasChanges || !m_hasChanges()) {
        QDialog::reject();
        return;
    }
    m_asking = true;
    const QPointer<EditorFrame> self(this);
    // The answer may come after the frame is gone, hence the QPointer. Discarding calls
    // QDialog::reject directly, because this reject() would ask again.
    m_question(this, [self](bool discard) {
        if (!self)
            return;
        self->m_asking = false;
        if (discard)
            self->QDialog::reject();
    });
}

QCoro::Task<> EditorFrame::save()
{
    if (m_saving || !m_saveAllowed || !m_onSave)
        co_return;
    // The editor may be closed, and deleted, before the answer comes: what
    // the outcome needs is copied now, and the frame is touched afterwards
    // only while it is still there.
    const Save run = m_onSave;
    const OutcomeReporter reporter = m_reporter;
    const QPointer<EditorFrame> self(this);
    setSaving(true);
    std::optional<Outcome> outcome;
    std::optional<QString> failure;
    try {
        // Only an ApiError becomes an error report, and the frame then stays open with what was
        // typed.
        outcome = co_await run();
    } catch (const ApiError &error) {
        failure = error.message();
    }
    if (self)
        self->setSaving(false);
    if (failure) {
        reporter.error(*failure);
        co_return;
    }
    // An empty outcome reports nothing and leaves the frame open.
    if (!outcome)
        co_return;
    // The success message and the follow-up run even when the frame no longer exists; accept()
    // runs only when it still does.
    reporter.success(outcome->message);
    if (self)
        self->accept();
    if (outcome->followUp)
        outcome->followUp();
}

QCoro::Task<std::optional<EditorFrame::Outcome>>
EditorFrame::outcomeOf(QCoro::Task<std::optional<QString>> saving)
{
    // Turns a save that yields an optional message into an Outcome carrying just that message; no
    // message stays no outcome.
    const std::optional<QString> message = co_await saving;
    if (!message)
        co_return std::nullopt;
    Outcome outcome;
    outcome.message = *message;
    co_return outcome;
}

EditorFrame::DiscardQuestion EditorFrame::discardDialog()
{
    return [](QWidget *editor, std::function<void(bool discard)> answer) {
        auto *question = new DiscardChangesDialog(editor);
        // The editor is the connection's context, so the answer is dropped if the editor is
        // destroyed first. An accepted dialog means discard.
        connect(question, &QDialog::finished, editor,
                [answer = std::move(answer)](int result) { answer(result == QDialog::Accepted); });
        question->open();
    };
}

QLabel *EditorFrame::errorLabel(const QString &name, bool wordWrap, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    // The label starts hidden, in red 12 px text, until showError gives it something to say.
    label->setStyleSheet(QStringLiteral("color: #dc2626; font-size: 12px;"));
    label->setWordWrap(wordWrap);
    label->hide();
    return label;
}

void EditorFrame::showError(QLabel *label, const QString &error)
{
    // An empty error clears and hides the label; any other error gets a warning sign in front and
    // is shown.
    label->setText(error.isEmpty() ? QString() : QStringLiteral("⚠ ") + error);
    label->setVisible(!error.isEmpty());
}
