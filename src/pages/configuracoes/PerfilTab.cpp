/*
 * Builds the profile tab: name, e-mail, a read-only username, and two password fields with a
 * shared show/hide button, all mirroring a PerfilForm. Typed text goes straight to the form's
 * setters. refresh() runs on each changed() and writes the form's values back, along with the
 * error label and the save button.
 */
#include "pages/configuracoes/PerfilTab.h"

#include "api/ApiError.h"
#include "components/OutcomeReporter.h"
#include "components/Toaster.h"
#include "ui/SvgIcons.h"
#include "ui/Theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Writes only text that differs, so an edit that already matches keeps its cursor and selection
// while refresh() runs on every keystroke.
void keepText(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
}
} // namespace

PerfilTab::PerfilTab(UsuarioService &usuarios, AuthStore &auth, Toaster &toaster, Theme &theme, QWidget *parent)
    : QWidget(parent)
    , m_form(new PerfilForm(usuarios, auth, this))
    , m_toaster(toaster)
    , m_theme(theme)
{
    setObjectName(QStringLiteral("perfilTab"));
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(tr("Meu Perfil"), this);
    heading->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700;"));
    layout->addWidget(heading);
    auto *sub = new QLabel(tr("Gerencie seus dados pessoais e senha"), this);
    sub->setObjectName(QStringLiteral("muted"));
    layout->addWidget(sub);

    layout->addWidget(new QLabel(tr("Nome *"), this));
    m_nome = new QLineEdit(this);
    m_nome->setObjectName(QStringLiteral("perfilNome"));
    m_nome->setPlaceholderText(tr("Seu nome completo"));
    // textEdited fires for user input only, not for setText, so refresh() writing back cannot loop
    // into the form.
    connect(m_nome, &QLineEdit::textEdited, m_form, &PerfilForm::setNome);
    layout->addWidget(m_nome);
    layout->addWidget(new QLabel(tr("Email *"), this));
    m_email = new QLineEdit(this);
    m_email->setObjectName(QStringLiteral("perfilEmail"));
    m_email->setPlaceholderText(tr("seu@email.com"));
    connect(m_email, &QLineEdit::textEdited, m_form, &PerfilForm::setEmail);
    layout->addWidget(m_email);
    layout->addWidget(new QLabel(tr("Username"), this));
    m_username = new QLineEdit(this);
    m_username->setObjectName(QStringLiteral("perfilUsername"));
    // The username is shown but never sent, so no setter is connected.
    m_username->setEnabled(false);
    layout->addWidget(m_username);
    auto *note = new QLabel(tr("O username não pode ser alterado"), this);
    note->setObjectName(QStringLiteral("muted"));
    layout->addWidget(note);

    auto *divider = new QLabel(tr("Alterar Senha"), this);
    divider->setStyleSheet(QStringLiteral("font-weight: 700; border-top: 1px solid #cbd5e1; padding-top: 8px;"));
    layout->addWidget(divider);
    auto *passwords = new QGridLayout;
    // Labels sit in row 0 and inputs in row 1, so the two password columns line up.
    passwords->addWidget(new QLabel(tr("Nova Senha"), this), 0, 0);
    auto *newRow = new QHBoxLayout;
    m_novaSenha = new QLineEdit(this);
    m_novaSenha->setObjectName(QStringLiteral("novaSenha"));
    m_novaSenha->setPlaceholderText(tr("Mínimo 6 caracteres"));
    m_novaSenha->setEchoMode(QLineEdit::Password);
    connect(m_novaSenha, &QLineEdit::textEdited, m_form, &PerfilForm::setNovaSenha);
    newRow->addWidget(m_novaSenha, 1);
    m_reveal = new QPushButton(this);
    m_reveal->setObjectName(QStringLiteral("mostrarSenhas"));
    m_reveal->setCheckable(true);
    // Out of the Tab order, as the field's own button.
    m_reveal->setFocusPolicy(Qt::NoFocus);
    m_reveal->setFixedWidth(36);
    // One button switches both password fields, so they always share an echo mode.
    connect(m_reveal, &QPushButton::toggled, this, [this](bool shown) {
        const QLineEdit::EchoMode mode = shown ? QLineEdit::Normal : QLineEdit::Password;
        m_novaSenha->setEchoMode(mode);
        m_confirmarSenha->setEchoMode(mode);
        refreshReveal();
    });
    // The icon is tinted with a theme color, so a theme change redraws it.
    connect(&theme, &Theme::changed, this, &PerfilTab::refreshReveal);
    // Sets the first icon and tooltip, since none of the connected signals has fired yet.
    refreshReveal();
    newRow->addWidget(m_reveal);
    passwords->addLayout(newRow, 1, 0);
    passwords->addWidget(new QLabel(tr("Confirmar Nova Senha"), this), 0, 1);
    m_confirmarSenha = new QLineEdit(this);
    m_confirmarSenha->setObjectName(QStringLiteral("confirmarSenha"));
    m_confirmarSenha->setPlaceholderText(tr("Repita a nova senha"));
    m_confirmarSenha->setEchoMode(QLineEdit::Password);
    connect(m_confirmarSenha, &QLineEdit::textEdited, m_form, &PerfilForm::setConfirmarSenha);
    passwords->addWidget(m_confirmarSenha, 1, 1);
    layout->addLayout(passwords);
    auto *hint = new QLabel(tr("Deixe em branco para manter a senha atual"), this);
    hint->setObjectName(QStringLiteral("muted"));
    layout->addWidget(hint);

    // The message stands beside the button, below every field, so showing it moves none of them.
    auto *footer = new QHBoxLayout;
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("perfilError"));
    m_error->setProperty("role", QStringLiteral("formError"));
    m_error->setWordWrap(true);
    footer->addWidget(m_error, 1, Qt::AlignTop);
    footer->addStretch();
    m_save = new QPushButton(this);
    m_save->setObjectName(QStringLiteral("salvarPerfil"));
    m_save->setProperty("variant", QStringLiteral("primary"));
    connect(m_save, &QPushButton::clicked, this, &PerfilTab::save);
    footer->addWidget(m_save, 0, Qt::AlignTop);
    layout->addLayout(footer);
    layout->addStretch();

    connect(m_form, &PerfilForm::changed, this, &PerfilTab::refresh);
    refresh();
}

void PerfilTab::refreshReveal()
{
    const bool shown = m_reveal->isChecked();
    m_reveal->setIcon(SvgIcons::icon(shown ? QStringLiteral("eye-off") : QStringLiteral("eye"),
                                     m_theme.color(QStringLiteral("muted-foreground")), 16));
    m_reveal->setToolTip(shown ? tr("Ocultar senhas") : tr("Mostrar senhas"));
    // The accessible name repeats the tooltip, so the icon-only button announces its current
    // action.
    m_reveal->setAccessibleName(m_reveal->toolTip());
}

void PerfilTab::refresh()
{
    m_error->setText(m_form->error());
    m_error->setVisible(!m_form->error().isEmpty());
    keepText(m_nome, m_form->nome());
    keepText(m_email, m_form->email());
    keepText(m_username, m_form->username());
    // After a successful save the form empties its password fields; this writes those empty texts
    // into the edits.
    keepText(m_novaSenha, m_form->novaSenha());
    keepText(m_confirmarSenha, m_form->confirmarSenha());
    // There is no load to wait for, because the fields come from the session; only a running save
    // disables the button.
    m_save->setEnabled(!m_form->isSaving());
    m_save->setText(m_form->isSaving() ? tr("Salvando...") : tr("Salvar Perfil"));
}

QCoro::Task<> PerfilTab::save()
{
    // Told even when the tab, or the whole interface, went meanwhile.
    const OutcomeReporter reporter(m_toaster);
    try {
        const std::optional<QString> message = co_await m_form->save();
        // No message means the form declined, as when a check failed and the error label already
        // shows why.
        if (message)
            reporter.success(*message);
    } catch (const ApiError &error) {
        // The form has already replaced an empty server message with its fallback text.
        reporter.error(error.message());
    }
}
