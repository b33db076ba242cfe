#pragma once

#include <QString>

#include <functional>

class QPrinter;
class QWidget;

// Prints a receipt document on 80 mm roll paper, its length following the
// content. Where it goes is the destination's choice: the system print
// dialog, or a PDF file (saving, and tests).
namespace ReceiptPrinter {

// Readies the printer; false when the user gave up.
using Destination = std::function<bool(QPrinter &printer, QWidget *parent)>;

Destination systemDialog();
Destination pdfFile(const QString &path);

inline constexpr double paperWidthMm = 80.0;
inline constexpr double innerMarginMm = 8.0;

// Lays the HTML out on the paper and prints it; false when the destination
// refused or nothing could be printed.
bool print(const QString &html, const QString &title, const Destination &destination, QWidget *parent);

} // namespace ReceiptPrinter
