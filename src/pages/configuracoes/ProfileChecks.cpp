/*
 * Matches text against one e-mail pattern, compiled once into a function-local static and reused
 * on every call.
 */
#include "pages/configuracoes/ProfileChecks.h"

#include <QRegularExpression>

namespace ProfileChecks {

bool isEmail(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"));
    return form.match(text).hasMatch();
}

} // namespace ProfileChecks
