/*
 * Builds the discard question: a title, a muted explanation and two buttons, where "Continuar
 * editando" rejects and "Descartar" accepts. The dialog deletes itself when closed.
 */
#include "components/DiscardChangesDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DiscardChangesDialog::DiscardChangesDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("discardChangesDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Descartar alterações?"));
    setMinimumWidth(360);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    auto *title = new QLabel(tr("Descartar alterações?"), this);
    title->setObjectName(QStringLiteral("discardTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700;"));
    layout->addWidget(title);
    auto *text = new QLabel(tr("O que foi alterado ainda não foi salvo e será perdido."), this);
    text->setObjectName(QStringLiteral("muted"));
    text->setWordWrap(true);
    layout->addWidget(text);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_keep = new QPushButton(tr("Continuar editando"), this);
    m_keep->setObjectName(QStringLiteral("continuarEditando"));
    // As the default button it takes Enter, and Escape also rejects through QDialog, so both keep
    // the editing.
    m_keep->setDefault(true);
    connect(m_keep, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(m_keep);
    m_discard = new QPushButton(tr("Descartar"), this);
    m_discard->setObjectName(QStringLiteral("descartar"));
    m_discard->setProperty("variant", QStringLiteral("destructive"));
    // "Descartar" is not auto-default, so Enter does not reach it even when it has focus.
    m_discard->setAutoDefault(false);
    connect(m_discard, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(m_discard);
    layout->addLayout(buttons);
}
