/*
 * Converts between whole-cent amounts and the reais found in JSON numbers, typed text and
 * displayed text. Every conversion into cents rounds to the nearest cent. fromReais and
 * multipliedBy clamp their result to plus or minus kLargestCents, while parse refuses amounts that
 * large. Every text built from cents starts from the unsigned magnitude, so the sign is written
 * once, in front.
 */
#include "common/Money.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace {

// Far beyond any shop's amount, and far inside what a double holds exactly
// in cents, so conversions never overflow.
constexpr qint64 kLargestCents = 100'000'000'000'000; // a trillion reais

// Puts a point before each digit that has a multiple of three digits after it. "1234567" has seven
// digits, so points go before the second and fifth digits, giving "1.234.567".
QString groupedThousands(quint64 whole)
{
    const QString digits = QString::number(whole);
    QString grouped;
    grouped.reserve(digits.size() + digits.size() / 3);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped.append(QLatin1Char('.'));
        grouped.append(digits.at(i));
    }
    return grouped;
}

// The negation is done in unsigned arithmetic, which wraps modulo 2^64 instead of overflowing.
quint64 magnitudeOf(qint64 cents)
{
    // Unsigned, so that the smallest qint64 has one too.
    return cents < 0 ? quint64(0) - static_cast<quint64>(cents) : static_cast<quint64>(cents);
}

QString twoDigits(quint64 value)
{
    // Pads to two digits with a leading zero, so 5 cents prints as "05".
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

Money Money::fromReais(double reais)
{
    if (!std::isfinite(reais))
        return {};
    // std::round sends halves away from zero, so a product of -0.5 cents becomes -1 and 0.5
    // becomes 1.
    const double cents = std::round(reais * 100.0);
    if (cents >= static_cast<double>(kLargestCents))
        return Money(kLargestCents);
    if (cents <= -static_cast<double>(kLargestCents))
        return Money(-kLargestCents);
    return Money(static_cast<qint64>(cents));
}

Money Money::fromJson(const QJsonValue &value)
{
    if (value.isDouble())
        return fromReais(value.toDouble());
    if (value.isString()) {
        bool ok = false;
        const double reais = value.toString().trimmed().toDouble(&ok);
        return ok ? fromReais(reais) : Money();
    }
    return {};
}

std::optional<Money> Money::parse(QStringView input)
{
    // Example: " R$ 1.234,56 " becomes "1.234,56" before matching.
    const QString text = input.trimmed().toString().remove(QStringLiteral("R$")).trimmed();
    // Digits with thousands points and a decimal comma, or digits with one
    // decimal point; nothing else (no sign, no exponent, no spaces inside).
    static const QRegularExpression commaForm(QStringLiteral("^(\\d{1,3}(?:\\.\\d{3})+|\\d+)(?:,(\\d*))?$"));
    static const QRegularExpression pointForm(QStringLiteral("^(\\d+)\\.(\\d*)$"));
    QString whole;
    QString fraction;
    const bool hasComma = text.contains(QLatin1Char(','));
    // The comma form is tried first, so "1.000" is read as one thousand reais. Only texts it
    // rejects, such as "12.50", reach the point form, and a text containing a comma never does.
    QRegularExpressionMatch match = commaForm.match(text);
    if (match.hasMatch()) {
        whole = match.captured(1).remove(QLatin1Char('.'));
        fraction = match.captured(2);
    } else if (!hasComma && (match = pointForm.match(text)).hasMatch()) {
        whole = match.captured(1);
        fraction = match.captured(2);
    } else {
        return std::nullopt;
    }
    // Thirteen digits keep reais * 100 well inside qint64; longer texts are refused before
    // conversion.
    if (whole.size() > 13)
        return std::nullopt;
    bool ok = false;
    const qint64 reais = whole.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    qint64 cents = reais * 100;
    // Example: "1,5" has fraction "5", padded to "50", so it gives 150 cents. "1,235" gives 123
    // cents, then 124 from its third decimal.
    const QString padded = QString(fraction + QStringLiteral("00")).left(2);
    cents += padded.toLongLong();
    // A third decimal of 5 or more rounds the cent up.
    if (fraction.size() > 2 && fraction.at(2) >= QLatin1Char('5'))
        cents += 1;
    // At a trillion reais or more the text is refused, not clamped as fromReais would do.
    if (cents >= kLargestCents)
        return std::nullopt;
    return Money(cents);
}

QString Money::toString() const
{
    const quint64 magnitude = magnitudeOf(m_cents);
    // Example: -123456 cents gives "-R$", a no-break space, then "1.234,56".
    return (m_cents < 0 ? QStringLiteral("-") : QString()) + QStringLiteral("R$") + QChar(0x00A0) +
           groupedThousands(magnitude / 100) + QLatin1Char(',') + twoDigits(magnitude % 100);
}

QString Money::toInputText() const
{
    const quint64 magnitude = magnitudeOf(m_cents);
    return (m_cents < 0 ? QStringLiteral("-") : QString()) + QString::number(magnitude / 100) +
           QLatin1Char(',') + twoDigits(magnitude % 100);
}

QString Money::toDecimalText() const
{
    const quint64 magnitude = magnitudeOf(m_cents);
    return (m_cents < 0 ? QStringLiteral("-") : QString()) + QString::number(magnitude / 100) +
           QLatin1Char('.') + twoDigits(magnitude % 100);
}

Money Money::multipliedBy(double factor) const
{
    // Through long double so that 3 × 12,35 lands on the cent it should.
    const long double product = static_cast<long double>(m_cents) * static_cast<long double>(factor);
    // The check is done on the value cast to double, so a product beyond a double's range gives
    // zero, just as not-a-number does.
    if (!std::isfinite(static_cast<double>(product)))
        return {};
    const long double rounded = std::round(product);
    if (rounded >= static_cast<long double>(kLargestCents))
        return Money(kLargestCents);
    if (rounded <= -static_cast<long double>(kLargestCents))
        return Money(-kLargestCents);
    return Money(static_cast<qint64>(rounded));
}
