/*
 * Holds the user editor's field values, copied from the opened account when editing, and reports
 * every edit through changed() after clearing the last error. validate() runs its checks in a
 * fixed order and keeps only the first failure. save() refuses while a save runs or a check fails,
 * then builds a create or an update request and hands it to FormSave::settle with a step that ends
 * the saving state.
 */
#include "pages/usuarios/UsuarioForm.h"

#include "components/FormSave.h"

#include <QRegularExpression>

namespace {
constexpr qsizetype kMinPassword = 6;
} // namespace

UsuarioForm::UsuarioForm(UsuarioService &usuarios, std::optional<Usuario> editing, QObject *parent)
    : QObject(parent)
    , m_usuarios(usuarios)
    , m_editing(std::move(editing))
{
    // A new account starts with empty fields and the active flag "Y", the same defaults
    // hasChanges() compares against.
    if (m_editing) {
        m_nome = m_editing->nome;
        m_email = m_editing->email;
        m_username = m_editing->username;
        m_isActive = m_editing->isActive;
    }
}

bool UsuarioForm::hasChanges() const
{
    const std::optional<Usuario> &opened = m_editing;
    // For a new account, switching the flag to "N" counts as a change; a typed password always
    // counts, since it is never compared with a stored one.
    const QString active = opened ? opened->isActive : QStringLiteral("Y");
    return m_nome != (opened ? opened->nome : QString()) || m_email != (opened ? opened->email : QString())
        || m_username != (opened ? opened->username : QString()) || !m_password.isEmpty() || m_isActive != active;
}

bool UsuarioForm::isEmail(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"));
    return form.match(text).hasMatch();
}

void UsuarioForm::edited()
{
    m_error.clear();
    Q_EMIT changed();
}

void UsuarioForm::setNome(const QString &text)
{
    m_nome = text;
    edited();
}

void UsuarioForm::setEmail(const QString &text)
{
    m_email = text;
    edited();
}

void UsuarioForm::setUsername(const QString &text)
{
    m_username = text;
    edited();
}

void UsuarioForm::setPassword(const QString &text)
{
    m_password = text;
    edited();
}

void UsuarioForm::setActive(bool active)
{
    m_isActive = active ? QStringLiteral("Y") : QStringLiteral("N");
    edited();
}

// Only the first failing check is kept: with an empty name and a bad e-mail the error is about the
// name. When editing, an empty password passes, while a typed one of 5 characters fails the length
// check.
bool UsuarioForm::validate()
{
    if (m_nome.trimmed().isEmpty())
        m_error = tr("Nome é obrigatório");
    else if (m_email.trimmed().isEmpty())
        m_error = tr("Email é obrigatório");
    else if (!isEmail(m_email.trimmed()))
        m_error = tr("Email inválido");
    else if (m_username.trimmed().isEmpty())
        m_error = tr("Username é obrigatório");
    else if (!isEditing() && m_password.trimmed().isEmpty())
        m_error = tr("Senha é obrigatória para novo usuário");
    else if (!m_password.isEmpty() && m_password.size() < kMinPassword)
        m_error = tr("Senha deve ter no mínimo 6 caracteres");
    else
        m_error.clear();
    Q_EMIT changed();
    return m_error.isEmpty();
}

QCoro::Task<std::optional<UsuarioForm::Saved>> UsuarioForm::save()
{
    // A second call while a save is pending returns none at once instead of sending the request
    // again.
    if (m_saving || !validate())
        co_return std::nullopt;
    m_saving = true;
    Q_EMIT changed();
    QCoro::Task<Saved> writing = [&] {
        if (!m_editing)
            return create(m_usuarios, NovoUsuario{m_nome, m_username, m_email, m_password, m_isActive, std::nullopt});
        UsuarioChanges changes{m_nome, m_email, m_username, m_isActive, std::nullopt};
        // An empty password field leaves the password out of the update.
        if (!m_password.isEmpty())
            changes.password = m_password;
        return update(m_usuarios, m_editing->idUsuario, std::move(changes));
    }();
    // Made whole before the wait, so that nothing temporary spans it.
    QCoro::Task<Saved> saving = FormSave::settle(
        this,
        [this] {
            m_saving = false;
            Q_EMIT changed();
        },
        std::move(writing), tr("Erro ao salvar usuário"));
    co_return co_await std::move(saving);
}

QCoro::Task<UsuarioForm::Saved> UsuarioForm::create(UsuarioService &usuarios, NovoUsuario novo)
{
    const UsuarioService::Created created = co_await usuarios.createUsuario(std::move(novo));
    co_return Saved{tr("Usuário criado com sucesso"), created.usuario};
}

QCoro::Task<UsuarioForm::Saved> UsuarioForm::update(UsuarioService &usuarios, int idUsuario, UsuarioChanges changes)
{
    co_await usuarios.updateUsuario(idUsuario, std::move(changes));
    co_return Saved{tr("Usuário atualizado com sucesso"), std::nullopt};
}
