#include "pages/usuarios/UsuarioEditorDialog.h"

#include "api/ApiError.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

UsuarioEditorDialog::UsuarioEditorDialog(UsuarioService &usuarios, std::optional<Usuario> editing, QWidget *parent)
    : QDialog(parent)
    , m_form(new UsuarioForm(usuarios, std::move(editing), this))
{
    setObjectName(QStringLiteral("usuarioEditor"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    resize(560, 420);
    const bool edit = m_form->isEditing();
    setWindowTitle(edit ? tr("Editar Usuário") : tr("Novo Usuário"));
    auto *layout = new QVBoxLayout(this);

    auto *head = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    auto *caption = new QLabel(tr("Usuário"), this);
    caption->setObjectName(QStringLiteral("muted"));
    titles->addWidget(caption);
    auto *title = new QLabel(edit ? tr("Editar Usuário") : tr("Novo Usuário"), this);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700;"));
    titles->addWidget(title);
    auto *sub = new QLabel(tr("Dados básicos do usuário"), this);
    sub->setObjectName(QStringLiteral("muted"));
    titles->addWidget(sub);
    head->addLayout(titles, 1);
    auto *close = new QPushButton(QStringLiteral("✕"), this);
    close->setToolTip(tr("Fechar"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    head->addWidget(close, 0, Qt::AlignTop);
    layout->addLayout(head);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("usuarioError"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("background: #fef2f2; color: #b91c1c; border: 1px solid #dc2626;"
                                          "border-radius: 8px; padding: 8px;"));
    layout->addWidget(m_error);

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
        m_active->setChecked(m_form->isActive() == u"Y");
        connect(m_active, &QCheckBox::toggled, m_form, &UsuarioForm::setActive);
        layout->addWidget(m_active);
    }
    layout->addStretch();

    auto *footer = new QHBoxLayout;
    footer->addStretch();
    auto *cancel = new QPushButton(tr("Cancelar"), this);
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    footer->addWidget(cancel);
    m_save = new QPushButton(this);
    m_save->setObjectName(QStringLiteral("salvarUsuario"));
    m_save->setProperty("variant", QStringLiteral("primary"));
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this, &UsuarioEditorDialog::save);
    footer->addWidget(m_save);
    layout->addLayout(footer);

    connect(m_form, &UsuarioForm::changed, this, &UsuarioEditorDialog::refresh);
    refresh();
}

void UsuarioEditorDialog::refresh()
{
    m_error->setText(m_form->error());
    m_error->setVisible(!m_form->error().isEmpty());
    if (m_active)
        m_active->setText(m_form->isActive() == u"Y" ? tr("Ativo") : tr("Inativo"));
    const bool saving = m_form->isSaving();
    m_save->setEnabled(!saving);
    m_save->setText(saving ? tr("Salvando...") : m_form->isEditing() ? tr("Atualizar") : tr("Criar Usuário"));
}

QCoro::Task<> UsuarioEditorDialog::save()
{
    QPointer<UsuarioEditorDialog> self(this);
    try {
        const std::optional<UsuarioForm::Saved> saved = co_await m_form->save();
        if (!self || !saved)
            co_return;
        Q_EMIT succeeded(saved->message, saved->created);
        accept();
    } catch (const ApiError &error) {
        if (self)
            Q_EMIT failed(error.message());
    }
}
