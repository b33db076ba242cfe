/*
 * Turns an amount of reais into whole cents and writes cents as Brazilian currency text;
 * formatCurrency(double) goes through toCents, so rounding and clamping happen before any text is
 * built.
 */
#include "components/FormatCurrency.h"

#include <cmath>
#include <limits>

qint64 toCents(double reais)
{
    if (!std::isfinite(reais))
        return 0;
    const double cents = std::round(reais * 100.0);
    constexpr double limit = 9.0e18;
    // 9e18 stays below the largest qint64, so larger amounts saturate at the ends instead of going
    // through an out-of-range cast.
    if (cents >= limit)
        return std::numeric_limits<qint64>::max();
    if (cents <= -limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(cents);
}

QString formatCurrencyCents(qint64 cents)
{
    const bool negative = cents < 0;
    // Unsigned magnitude, so that the smallest qint64 has one too.
    const quint64 magnitude = negative ? quint64(0) - static_cast<quint64>(cents) : static_cast<quint64>(cents);
    const QString whole = QString::number(magnitude / 100);
    QString grouped;
    grouped.reserve(whole.size() + whole.size() / 3);
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // A dot goes before each digit that starts a group of three counted from the right: for
        // 1234567, dots go before the 2 and the 5, giving 1.234.567.
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped.append(QLatin1Char('.'));
        grouped.append(whole.at(i));
    }
    // Cents always take two digits with zero fill, so 5 cents reads 05.
    const QString fraction = QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
    return (negative ? QStringLiteral("-") : QString()) + QStringLiteral("R$") + QChar(0x00A0) + grouped
        + QLatin1Char(',') + fraction;
}

QString formatCurrency(double reais)
{
    return formatCurrencyCents(toCents(reais));
}
