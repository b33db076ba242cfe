/*
 * Applies a signed percentage, held in hundredths, to cent amounts with integer arithmetic, and
 * totals the prices before and after for a preview.
 */
#include "pages/tabelasPreco/PriceAdjustment.h"

#include <cmath>
#include <cstdlib>

namespace PriceAdjustment {

Money apply(Money price, int signedHundredths)
{
    constexpr qint64 whole = 10000; // 100 % in hundredths
    const qint64 numerator = price.cents() * (whole + signedHundredths);
    // The sign is stripped, half of the divisor is added and the sign is restored, so halves round
    // away from zero. For example, 1999 cents at +1000 gives 1999 × 11000 = 21989000, then
    // (21989000 + 5000) / 10000 = 2199 cents.
    const qint64 magnitude = (std::abs(numerator) + whole / 2) / whole;
    return Money::fromCents(numerator < 0 ? -magnitude : magnitude);
}

Preview preview(const QList<Money> &prices, int signedHundredths)
{
    Preview result;
    for (const Money price : prices) {
        result.current += price;
        result.next += apply(price, signedHundredths);
    }
    result.difference = result.next - result.current;
    return result;
}

int hundredthsOf(double percent)
{
    if (!std::isfinite(percent) || percent < 0 || percent > 100)
        return 0;
    return static_cast<int>(std::lround(percent * 100));
}

} // namespace PriceAdjustment
