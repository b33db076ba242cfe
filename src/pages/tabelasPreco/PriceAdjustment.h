#pragma once

#include "common/Money.h"

#include <QList>

// Raising or lowering prices by a percentage, in whole cents. The percentage
// is held in hundredths (10 % is 1000, -2.5 % is -250) so that the arithmetic
// is exact; each new price is rounded to the cent, halves away from zero.
namespace PriceAdjustment {

Money apply(Money price, int signedHundredths);

struct Preview
{
    Money current;    // the total of the prices now
    Money next;       // the total of the adjusted prices
    Money difference; // next - current
};
Preview preview(const QList<Money> &prices, int signedHundredths);

// A percentage as typed in the field (0 to 100, in steps of 0.5 or finer)
// to hundredths; out of range or not a number gives 0.
int hundredthsOf(double percent);

} // namespace PriceAdjustment
