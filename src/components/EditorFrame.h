#pragma once

#include "components/OutcomeReporter.h"

#include <QCoroTask>
#include <QDialog>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;
class Toaster;

// The frame of a record editor: the heading (an optional caption, the title,
// a muted line and the close button), the body the editor fills, and the
// footer with "Cancelar" and the save button, which reads "Salvando..." and
// is disabled while a save runs.
//
// The save's outcome is reported by the frame, not by the editor: an editor
// whose screen goes while its save is under way is gone when the answer
// comes, so the outcome goes through an OutcomeReporter on the window's
// toasts, which outlive it, and what the screen still owes after the save
// (its follow-up) runs all the same.
//
// Closing with unsaved changes (Escape, the close button, "Cancelar") asks
// first whether to discard them. While a save is under way the editor cannot
// be closed at all (its close button and "Cancelar" are disabled): a save
// that fails leaves it open with what was typed, never lost with it.
class EditorFrame : public QDialog
{
    Q_OBJECT

public:
    struct Texts
    {
        QString caption{}; // a muted line over the title; none when empty
        QString title{};   // also the window title
        QString subtitle{};
        QString save{}; // the save button at rest
    };
    // What a save that went through yields: the success toast's message, and
    // what the screen still owes afterwards; the follow-up runs whether or not
    // the editor is still open, so it checks what it touches.
    struct Outcome
    {
        QString message{};
        std::function<void()> followUp{};
    };
    // The save: no outcome when a check failed and nothing was sent; an
    // ApiError carries the message for the user when the server refused it.
    using Save = std::function<QCoro::Task<std::optional<Outcome>>()>;
    // Asks whether to discard the unsaved changes and calls answer(true) to
    // discard them or answer(false) to keep editing.
    using DiscardQuestion = std::function<void(QWidget *editor, std::function<void(bool discard)> answer)>;

    EditorFrame(Toaster &toaster, const Texts &texts, QWidget *parent);

    QVBoxLayout *body() const { return m_body; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *closeButton() const { return m_close; }
    bool isSaving() const { return m_saving; }

    void setSave(Save save) { m_onSave = std::move(save); }
    // Whether anything typed would be lost by closing.
    void setChangesCheck(std::function<bool()> hasChanges) { m_hasChanges = std::move(hasChanges); }
    // The question asked before discarding; a small dialog unless replaced.
    void setDiscardQuestion(DiscardQuestion question);
    // Whether there is anything to save; the button is disabled otherwise.
    void setSaveAllowed(bool allowed);

    // Runs the save and reports its outcome; also what the save button does.
    QCoro::Task<> save();

    // The outcome of a save that yields its success message.
    static QCoro::Task<std::optional<Outcome>> outcomeOf(QCoro::Task<std::optional<QString>> saving);
    // The question as a small dialog over the editor, opened without blocking.
    static DiscardQuestion discardDialog();
    // A field's error line, hidden while empty.
    static QLabel *errorLabel(const QString &name, bool wordWrap, QWidget *parent);
    static void showError(QLabel *label, const QString &error);

public Q_SLOTS:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setSaving(bool saving);
    void refreshButtons();

    OutcomeReporter m_reporter;
    QString m_saveText;
    QVBoxLayout *m_body;
    QPushButton *m_close;
    QPushButton *m_cancel;
    QPushButton *m_save;
    Save m_onSave;
    std::function<bool()> m_hasChanges;
    DiscardQuestion m_question;
    bool m_saving = false;
    bool m_saveAllowed = true;
    bool m_asking = false;
    bool m_footerOrdered = false;
};
