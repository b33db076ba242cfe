#include "services/Masks.h"

namespace Masks {

namespace {

// Fills the pattern's "0"s with digits when there are at least as many
// digits as the pattern holds.
QString format(const QString &text, const QString &pattern)
{
    const QString digits = digitsOf(text);
    const qsizetype needed = pattern.count(QLatin1Char('0'));
    if (digits.size() < needed)
        return digits;
    QString result;
    qsizetype next = 0;
    for (const QChar c : pattern)
        result.append(c == QLatin1Char('0') ? digits.at(next++) : c);
    return result + digits.mid(next);
}

} // namespace

QString digitsOf(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (c.isDigit())
            digits.append(c);
    }
    return digits;
}

QString cpf(const QString &text)
{
    return format(text, QStringLiteral("000.000.000-00"));
}

QString cnpj(const QString &text)
{
    return format(text, QStringLiteral("00.000.000/0000-00"));
}

QString phone(const QString &text)
{
    return format(text, QStringLiteral("(00) 00000-0000"));
}

QString cep(const QString &text)
{
    return format(text, QStringLiteral("00000-000"));
}

} // namespace Masks
