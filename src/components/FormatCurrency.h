#pragma once

#include <QString>
#include <QtGlobal>

// Money in Brazilian reais as users read it: "R$", a no-break space, "." between
// thousands and "," before two decimals; a negative amount starts with "-",
// as in -R$ 1.234,50. Amounts are whole cents; reais given as a double are
// rounded to the nearest cent once, at the border.
QString formatCurrencyCents(qint64 cents);
QString formatCurrency(double reais);
// Reais to whole cents, half away from zero; not-a-number and infinities give 0.
qint64 toCents(double reais);
