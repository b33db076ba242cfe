#pragma once

#include "common/Money.h"

#include <QString>

// Money as users read it: "R$", a no-break space, "." between thousands and
// "," before two decimals; a negative amount starts with "-", as in
// -R$ 1.234,50.
inline QString formatCurrency(Money amount)
{
    return amount.toString();
}
