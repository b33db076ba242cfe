/*
 * Builds the two print destinations as lambdas that capture their argument: one lets the user
 * choose through the system print dialog, the other points the printer at a PDF file.
 */
#include "components/PrintDestination.h"

#include <QPrintDialog>
#include <QPrinter>

namespace PrintDestinations {

PrintDestination systemDialog(const QString &title)
{
    return [title](QPrinter &printer, QWidget *parent) {
        QPrintDialog dialog(&printer, parent);
        dialog.setWindowTitle(title);
        return dialog.exec() == QDialog::Accepted;
    };
}

PrintDestination pdfFile(const QString &path)
{
    return [path](QPrinter &printer, QWidget *) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        // An empty path returns false, the same as a cancelled dialog.
        return !path.isEmpty();
    };
}

} // namespace PrintDestinations
