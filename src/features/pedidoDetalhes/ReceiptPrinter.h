#pragma once

#include "components/PrintDestination.h"

#include <QString>

class QWidget;

// Prints a receipt document on 80 mm roll paper, its length following the
// content.
namespace ReceiptPrinter {

inline constexpr double paperWidthMm = 80.0;
inline constexpr double innerMarginMm = 8.0;

// Lays the HTML out on the paper and prints it.
PrintOutcome print(const QString &html, const QString &title, const PrintDestination &destination, QWidget *parent);

} // namespace ReceiptPrinter
