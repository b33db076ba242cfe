#pragma once

#include <QDialog>

class QPushButton;

// The small question before an editor throws away what was typed:
// "Descartar alterações?" with "Continuar editando" (also Escape and Enter,
// the safe answer) and the red "Descartar", which accepts.
class DiscardChangesDialog final : public QDialog
{
    Q_OBJECT

public:
    explicit DiscardChangesDialog(QWidget *parent);

    QPushButton *keepButton() const { return m_keep; }
    QPushButton *discardButton() const { return m_discard; }

private:
    QPushButton *m_keep;
    QPushButton *m_discard;
};
