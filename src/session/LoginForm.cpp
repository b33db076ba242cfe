/*
 * Checks the three sign-in fields together, leaving one message per bad field so every problem
 * shows at once, and builds credentials with the names trimmed and the company code upper-cased.
 */
#include "session/LoginForm.h"

LoginForm::Errors LoginForm::validate() const
{
    Errors errors;
    if (codigoEmpresa.trimmed().isEmpty())
        errors.codigoEmpresa = QStringLiteral("Código da empresa é obrigatório");
    if (username.trimmed().isEmpty())
        errors.username = QStringLiteral("Nome de usuário é obrigatório");
    // A password of spaces only counts as empty; a non-blank one that is too short, such as "ab",
    // gets the length message instead.
    if (password.trimmed().isEmpty())
        errors.password = QStringLiteral("Senha é obrigatória");
    else if (password.size() < 3)
        errors.password = QStringLiteral("Senha deve ter pelo menos 3 caracteres");
    return errors;
}

Credentials LoginForm::credentials() const
{
    return {username.trimmed(), password, codigoEmpresa.trimmed().toUpper()};
}
