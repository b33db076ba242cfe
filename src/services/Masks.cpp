/*
 * Every mask first reduces its input to digits through digitsOf. The fixed masks share format,
 * which writes the pattern with each 0 replaced by the next digit. The as-typed masks build their
 * result one digit at a time, putting a separator just before the digit at its position.
 */
#include "services/Masks.h"

namespace Masks {

namespace {

// Fills the pattern's "0"s with digits when there are at least as many
// digits as the pattern holds.
QString format(const QString &text, const QString &pattern)
{
    const QString digits = digitsOf(text);
    const qsizetype needed = pattern.count(QLatin1Char('0'));
    // Example: cpf of "1234" has 4 digits against the 11 it needs, so the bare "1234" is returned.
    if (digits.size() < needed)
        return digits;
    QString result;
    qsizetype next = 0;
    for (const QChar c : pattern)
        result.append(c == QLatin1Char('0') ? digits.at(next++) : c);
    // Digits left over follow the pattern: cep of "1234567890" gives "12345-67890".
    return result + digits.mid(next);
}

} // namespace

QString digitsOf(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        // QChar::isDigit accepts any Unicode decimal digit, not only ASCII 0 to 9.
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

QString cnpjAsTyped(const QString &text)
{
    const QString digits = digitsOf(text).left(14);
    QString result;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // Example: "1234567" gives "12.345.67"; the dot before index 5 appears only once that
        // digit exists.
        if (i == 2 || i == 5)
            result.append(u'.');
        else if (i == 8)
            result.append(u'/');
        else if (i == 12)
            result.append(u'-');
        result.append(digits.at(i));
    }
    return result;
}

QString phoneAsTyped(const QString &text)
{
    const QString digits = digitsOf(text).left(11);
    if (digits.size() <= 2)
        return digits;
    // Eleven digits are a mobile number: five before the hyphen.
    const qsizetype first = digits.size() == 11 ? 5 : 4;
    // Example: "1198765" has 7 digits, so first is 4 and the result is "(11) 9876-5";
    // "11987654321" has 11 digits and gives "(11) 98765-4321".
    QString result = QStringLiteral("(") + digits.left(2) + QStringLiteral(") ") + digits.mid(2, first);
    if (digits.size() > 2 + first)
        result += u'-' + digits.mid(2 + first);
    return result;
}

} // namespace Masks
