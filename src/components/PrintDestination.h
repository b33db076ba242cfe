#pragma once

#include <QString>

#include <functional>

class QPrinter;
class QWidget;

// Where a printed document goes: the system print dialog (the user picks the
// printer), or a PDF file (saving, and tests). Readies the printer; false
// when the user gave up.
using PrintDestination = std::function<bool(QPrinter &printer, QWidget *parent)>;

// How a print ended: a destination the user gave up on is no failure.
enum class PrintOutcome { Printed, Cancelled, Failed };

namespace PrintDestinations {
PrintDestination systemDialog(const QString &title);
PrintDestination pdfFile(const QString &path);
} // namespace PrintDestinations
