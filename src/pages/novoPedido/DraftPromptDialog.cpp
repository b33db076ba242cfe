/*
 * Builds the modal "Recuperar rascunho?" prompt and turns its two buttons into restoreRequested
 * and declineRequested. The dialog restores and declines nothing itself: its owner acts on those
 * signals and reports progress back through setBusy.
 */
#include "pages/novoPedido/DraftPromptDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DraftPromptDialog::DraftPromptDialog(QWidget *parent)
    : QDialog(parent)
    , m_decline(new QPushButton(tr("Não"), this))
    , m_restore(new QPushButton(tr("Sim, recuperar"), this))
{
    setObjectName(QStringLiteral("draftPrompt"));
    setModal(true);
    setWindowTitle(tr("Recuperar rascunho?"));
    setMinimumWidth(400);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    auto *title = new QLabel(tr("Recuperar rascunho?"), this);
    title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 700;"));
    auto *text = new QLabel(tr("Encontramos um rascunho deste pedido. Deseja restaurar?"), this);
    text->setWordWrap(true);
    layout->addWidget(title);
    layout->addWidget(text);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_restore->setObjectName(QStringLiteral("restoreDraft"));
    m_restore->setProperty("variant", QStringLiteral("primary"));
    m_decline->setObjectName(QStringLiteral("declineDraft"));
    buttons->addWidget(m_decline);
    buttons->addWidget(m_restore);
    layout->addLayout(buttons);
    // The buttons do not close the dialog, so it stays up until its owner accepts or closes it.
    connect(m_restore, &QPushButton::clicked, this, &DraftPromptDialog::restoreRequested);
    connect(m_decline, &QPushButton::clicked, this, &DraftPromptDialog::declineRequested);
}

// Either flag locks both buttons and relabels the restore one. For example, setBusy(false, true)
// during a restore shows "Restaurando..." with neither button usable, and setBusy(false, false)
// brings both back.
void DraftPromptDialog::setBusy(bool loading, bool restoring)
{
    m_decline->setEnabled(!loading && !restoring);
    m_restore->setEnabled(!loading && !restoring);
    m_restore->setText(loading || restoring ? tr("Restaurando...") : tr("Sim, recuperar"));
}
