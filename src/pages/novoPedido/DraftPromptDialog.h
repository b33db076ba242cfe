#pragma once

#include <QDialog>

class QPushButton;

// "Recuperar rascunho?": the unfinished order found when the screen opened,
// offered back. The buttons wait while the draft is read or put back.
class DraftPromptDialog final : public QDialog
{
    Q_OBJECT

public:
    explicit DraftPromptDialog(QWidget *parent = nullptr);

    void setBusy(bool loading, bool restoring);
    QPushButton *restoreButton() const { return m_restore; }
    QPushButton *declineButton() const { return m_decline; }

Q_SIGNALS:
    void restoreRequested();
    void declineRequested();

private:
    QPushButton *m_decline;
    QPushButton *m_restore;
};
