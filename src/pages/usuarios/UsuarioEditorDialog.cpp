/*
 * Shows the form to create or edit a user, backed by a UsuarioForm that holds the values and
 * performs the save. Each line edit pushes the user's typing to a form setter, and the form's
 * changed signal refreshes the error banner and the status text. Saving goes through EditorFrame:
 * savedOutcome turns the form's result into an outcome and, for a newly created user, attaches
 * onCreated as a follow-up. The status checkbox exists only when editing.
 */
#include "pages/usuarios/UsuarioEditorDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

UsuarioEditorDialog::UsuarioEditorDialog(UsuarioService &usuarios, std::optional<Usuario> editing,
                                         Toaster &toaster, OnCreated onCreated, QWidget *parent)
    : EditorFrame(toaster,
                  {.caption = tr("Usuário"),
                   .title = editing ? tr("Editar Usuário") : tr("Novo Usuário"),
                   .subtitle = tr("Dados básicos do usuário"),
                   .save = editing ? tr("Atualizar") : tr("Criar Usuário")},
                  parent)
    , m_form(new UsuarioForm(usuarios, std::move(editing), this))
{
    setObjectName(QStringLiteral("usuarioEditor"));
    resize(560, 420);
    // Read from the form because editing was moved into it in the initializer list.
    const bool edit = m_form->isEditing();
    QVBoxLayout *layout = body();

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("usuarioError"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("background: #fef2f2; color: #b91c1c; border: 1px solid #dc2626;"
                                          "border-radius: 8px; padding: 8px;"));
    layout->addWidget(m_error);

    // textEdited fires only on user typing, not on text set in code, so the starting values are
    // never sent back to the setters.
    const auto field = [this](const QString &name, const QString &text, const QString &placeholder,
                              void (UsuarioForm::*setter)(const QString &)) {
        auto *line = new QLineEdit(text, this);
        line->setObjectName(name);
        line->setPlaceholderText(placeholder);
        connect(line, &QLineEdit::textEdited, m_form, setter);
        return line;
    };
    layout->addWidget(new QLabel(tr("Nome *"), this));
    layout->addWidget(field(QStringLiteral("nome"), m_form->nome(), tr("Digite o nome completo"), &UsuarioForm::setNome));
    layout->addWidget(new QLabel(tr("Email *"), this));
    layout->addWidget(field(QStringLiteral("email"), m_form->email(), tr("usuario@exemplo.com"), &UsuarioForm::setEmail));
    auto *pair = new QGridLayout;
    pair->addWidget(new QLabel(tr("Username *"), this), 0, 0);
    pair->addWidget(field(QStringLiteral("username"), m_form->username(), tr("nome_usuario"), &UsuarioForm::setUsername),
                    1, 0);
    pair->addWidget(new QLabel(tr("Senha ") + (edit ? tr("(opcional)") : QStringLiteral("*")), this), 0, 1);
    // The password field always starts empty, in both modes.
    QLineEdit *password = field(QStringLiteral("password"), QString(),
                                edit ? tr("Deixe em branco para manter") : tr("Mínimo 6 caracteres"),
                                &UsuarioForm::setPassword);
    password->setEchoMode(QLineEdit::Password);
    pair->addWidget(password, 1, 1);
    layout->addLayout(pair);

    if (edit) {
        layout->addWidget(new QLabel(tr("Status"), this));
        m_active = new QCheckBox(this);
        m_active->setObjectName(QStringLiteral("isActive"));
        // Only "Y" checks the box; any other value leaves it unchecked.
        m_active->setChecked(m_form->isActive() == u"Y");
        connect(m_active, &QCheckBox::toggled, m_form, &UsuarioForm::setActive);
        layout->addWidget(m_active);
    }
    layout->addStretch();

    saveButton()->setObjectName(QStringLiteral("salvarUsuario"));
    // onCreated is moved into the save lambda, which passes savedOutcome a copy each time a save
    // runs.
    setSave([form = m_form, onCreated = std::move(onCreated)] { return savedOutcome(form->save(), onCreated); });
    setChangesCheck([form = m_form] { return form->hasChanges(); });

    connect(m_form, &UsuarioForm::changed, this, &UsuarioEditorDialog::refresh);
    refresh();
}

QCoro::Task<std::optional<EditorFrame::Outcome>>
UsuarioEditorDialog::savedOutcome(QCoro::Task<std::optional<UsuarioForm::Saved>> saving, OnCreated onCreated)
{
    // An empty result gives no outcome.
    const std::optional<UsuarioForm::Saved> saved = co_await saving;
    if (!saved)
        co_return std::nullopt;
    Outcome outcome;
    outcome.message = saved->message;
    // A new account gets its access set at once.
    if (saved->created && onCreated) {
        // Copied so the follow-up owns the user after saved goes out of scope.
        const Usuario created = *saved->created;
        outcome.followUp = [onCreated, created] { onCreated(created); };
    }
    co_return outcome;
}

void UsuarioEditorDialog::refresh()
{
    m_error->setText(m_form->error());
    // The banner is hidden whenever the form reports no error.
    m_error->setVisible(!m_form->error().isEmpty());
    // m_active exists only when editing, so it is null for a new user.
    if (m_active)
        m_active->setText(m_form->isActive() == u"Y" ? tr("Ativo") : tr("Inativo"));
}
