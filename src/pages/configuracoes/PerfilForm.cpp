/*
 * Keeps the profile fields as edited, starting from the session user in AuthStore and refilled
 * when that user changes. Setters store the text and clear the last check message, and validate()
 * reports the first failing check. save() sends the name, e-mail and an optional password through
 * UsuarioService, then writes the new name and e-mail into the session.
 */
#include "pages/configuracoes/PerfilForm.h"

#include "api/ApiError.h"
#include "pages/configuracoes/ProfileChecks.h"
#include "services/UsuarioService.h"
#include "session/AuthStore.h"

#include <QPointer>

namespace {
// The message in validate() repeats this number and must change with it.
constexpr qsizetype kMinPassword = 6;
} // namespace

PerfilForm::PerfilForm(UsuarioService &usuarios, AuthStore &auth, QObject *parent)
    : QObject(parent)
    , m_usuarios(usuarios)
    , m_auth(auth)
{
    followUser();
    // A new signed-in user overwrites the name and e-mail typed so far and leaves the password
    // fields alone. A sign-out changes nothing.
    connect(&m_auth, &AuthStore::userChanged, this, [this] {
        followUser();
        Q_EMIT changed();
    });
}

void PerfilForm::followUser()
{
    const std::optional<SessionUser> &user = m_auth.user();
    if (!user)
        return;
    // An empty name shows the username instead; nome "" with username "admin" gives "admin".
    m_nome = user->nome.isEmpty() ? user->username : user->nome;
    m_email = user->email;
    m_username = user->username;
}

void PerfilForm::edited()
{
    m_error.clear();
    Q_EMIT changed();
}

void PerfilForm::setNome(const QString &text)
{
    m_nome = text;
    edited();
}

void PerfilForm::setEmail(const QString &text)
{
    m_email = text;
    edited();
}

void PerfilForm::setNovaSenha(const QString &text)
{
    m_novaSenha = text;
    edited();
}

void PerfilForm::setConfirmarSenha(const QString &text)
{
    m_confirmarSenha = text;
    edited();
}

bool PerfilForm::validate()
{
    if (m_nome.trimmed().isEmpty())
        m_error = tr("Nome é obrigatório");
    else if (m_email.trimmed().isEmpty())
        m_error = tr("Email é obrigatório");
    else if (!ProfileChecks::isEmail(m_email))
        m_error = tr("Email inválido");
    else if (!m_novaSenha.isEmpty() && m_novaSenha.size() < kMinPassword)
        m_error = tr("Nova senha deve ter pelo menos 6 caracteres");
    else if (!m_novaSenha.isEmpty() && m_novaSenha != m_confirmarSenha)
        m_error = tr("As senhas não coincidem");
    else
        m_error.clear();
    Q_EMIT changed();
    return m_error.isEmpty();
}

QCoro::Task<std::optional<QString>> PerfilForm::save()
{
    if (m_saving || !validate())
        co_return std::nullopt;
    m_saving = true;
    Q_EMIT changed();
    // The tab may be left before the answer: the signed-in user still takes
    // the new name and e-mail, and the outcome is still told.
    QPointer<PerfilForm> self(this);
    UsuarioService &usuarios = m_usuarios;
    AuthStore &auth = m_auth;
    const std::optional<SessionUser> signedIn = auth.user();
    // Name and e-mail are copied so the session takes exactly what was sent, even if the fields
    // change during the await.
    const QString nome = m_nome;
    const QString email = m_email;
    const QString fallback = tr("Erro ao atualizar perfil");
    const QString updated = tr("Perfil atualizado com sucesso");
    UsuarioChanges changes;
    changes.nome = nome;
    changes.email = email;
    // A confirmation typed without a new password changes nothing.
    if (!m_novaSenha.isEmpty())
        changes.password = m_novaSenha;
    std::optional<ApiError> failure;
    try {
        co_await usuarios.updateMeUsuario(std::move(changes));
    } catch (const ApiError &error) {
        failure = error;
    }
    if (self)
        m_saving = false;
    // On failure the password fields keep their text for another try.
    if (failure) {
        if (self)
            Q_EMIT changed();
        throw ApiError(failure->kind(), failure->message().isEmpty() ? fallback : failure->message(),
                       failure->status());
    }
    // Only the user who saved, never one signed in since.
    if (std::optional<SessionUser> user = auth.user(); user && signedIn && user->idUsuario == signedIn->idUsuario) {
        user->nome = nome;
        user->email = email;
        auth.setUser(user);
    }
    if (self) {
        m_novaSenha.clear();
        m_confirmarSenha.clear();
        Q_EMIT changed();
    }
    co_return updated;
}
