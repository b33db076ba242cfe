#pragma once

#include "services/UsuarioService.h"

#include <QCoroTask>
#include <QObject>

// The user editor without its widgets: the account's fields, one error and
// the save. The password is only ever sent, never read back.
class UsuarioForm final : public QObject
{
    Q_OBJECT

public:
    UsuarioForm(UsuarioService &usuarios, std::optional<Usuario> editing, QObject *parent = nullptr);

    bool isEditing() const { return m_editing.has_value(); }
    const QString &nome() const { return m_nome; }
    const QString &email() const { return m_email; }
    const QString &username() const { return m_username; }
    const QString &password() const { return m_password; }
    const QString &isActive() const { return m_isActive; }
    const QString &error() const { return m_error; }
    bool isSaving() const { return m_saving; }
    // Whether a field differs from what the editor opened with.
    bool hasChanges() const;

    void setNome(const QString &text);
    void setEmail(const QString &text);
    void setUsername(const QString &text);
    void setPassword(const QString &text);
    void setActive(bool active);

    // The first failing check goes to error(); true when all pass.
    bool validate();
    // On success: the message for the toast, and the created user when the
    // answer returned one. None when a check failed; fails with the message
    // for the user.
    struct Saved
    {
        QString message;
        std::optional<Usuario> created;
    };
    QCoro::Task<std::optional<Saved>> save();

    // The e-mail form: no blanks or "@" around one "@", and a point after it.
    static bool isEmail(const QString &text);

Q_SIGNALS:
    void changed();

private:
    static QCoro::Task<Saved> create(UsuarioService &usuarios, NovoUsuario novo);
    static QCoro::Task<Saved> update(UsuarioService &usuarios, int idUsuario, UsuarioChanges changes);
    void edited();

    UsuarioService &m_usuarios;
    std::optional<Usuario> m_editing;
    QString m_nome;
    QString m_email;
    QString m_username;
    QString m_password;
    QString m_isActive = QStringLiteral("Y");
    QString m_error;
    bool m_saving = false;
};
