#pragma once

#include <QCoroTask>
#include <QObject>

class AuthStore;
class UsuarioService;

// The signed-in user's profile without its widgets: name and e-mail from the
// session, a new password typed twice, the checks and the save.
class PerfilForm final : public QObject
{
    Q_OBJECT

public:
    PerfilForm(UsuarioService &usuarios, AuthStore &auth, QObject *parent = nullptr);

    const QString &nome() const { return m_nome; }
    const QString &email() const { return m_email; }
    const QString &username() const { return m_username; }
    const QString &novaSenha() const { return m_novaSenha; }
    const QString &confirmarSenha() const { return m_confirmarSenha; }
    const QString &error() const { return m_error; }
    bool isSaving() const { return m_saving; }

    void setNome(const QString &text);
    void setEmail(const QString &text);
    void setNovaSenha(const QString &text);
    void setConfirmarSenha(const QString &text);

    bool validate();
    // The success message, none when a check failed; fails with the message
    // for the user. On success the session's user takes the new name and
    // e-mail and the password fields are emptied.
    QCoro::Task<std::optional<QString>> save();

Q_SIGNALS:
    void changed();

private:
    void followUser();
    void edited();

    UsuarioService &m_usuarios;
    AuthStore &m_auth;
    QString m_nome;
    QString m_email;
    QString m_username;
    QString m_novaSenha;
    QString m_confirmarSenha;
    QString m_error;
    bool m_saving = false;
};
