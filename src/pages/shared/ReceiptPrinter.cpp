/*
 * Lays a receipt's HTML out at the printable width of 80 mm roll paper and sizes the page to the
 * laid-out height. It then lets a Destination prepare the printer and paints the document scaled
 * from CSS pixels to printer dots. systemDialog and pdfFile build the two Destination closures,
 * and print() calls the chosen one once, after the page layout is set.
 */
#include "pages/shared/ReceiptPrinter.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>

namespace ReceiptPrinter {

namespace {
// The document's px are CSS pixels: 96 to the inch.
constexpr double kPxPerMm = 96.0 / 25.4;
} // namespace

Destination systemDialog()
{
    return [](QPrinter &printer, QWidget *parent) {
        QPrintDialog dialog(&printer, parent);
        dialog.setWindowTitle(QObject::tr("Impressão de Comprovante"));
        return dialog.exec() == QDialog::Accepted;
    };
}

Destination pdfFile(const QString &path)
{
    return [path](QPrinter &printer, QWidget *) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        // An empty path returns false, so print() stops before painting.
        return !path.isEmpty();
    };
}

bool print(const QString &html, const QString &title, const Destination &destination, QWidget *parent)
{
    QTextDocument document;
    document.setDocumentMargin(0);
    document.setHtml(html);
    // 80 − 2 × 8 = 64 mm of content, which is 64 × 96 / 25.4 ≈ 241.9 px of text width.
    const double contentWidthMm = paperWidthMm - 2 * innerMarginMm;
    document.setTextWidth(contentWidthMm * kPxPerMm);
    // The laid-out height goes back to mm, plus both margins. For example, 500 px gives 132.3 mm +
    // 16 = 148.3 mm of paper.
    const double lengthMm = document.size().height() / kPxPerMm + 2 * innerMarginMm;

    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    printer.setPageLayout(QPageLayout(QPageSize(QSizeF(paperWidthMm, lengthMm), QPageSize::Millimeter,
                                                QStringLiteral("Bobina 80 mm"), QPageSize::ExactMatch),
                                      QPageLayout::Portrait,
                                      QMarginsF(innerMarginMm, innerMarginMm, innerMarginMm, innerMarginMm),
                                      QPageLayout::Millimeter));
    // The destination runs after the layout is set, so a print dialog sees the roll size. A
    // refusal returns before any painting.
    if (!destination(printer, parent))
        return false;
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // At 1200 dpi the scale is 12.5, so each CSS pixel spans 12.5 device dots.
    const double scale = printer.resolution() / 96.0;
    painter.scale(scale, scale);
    document.drawContents(&painter);
    return painter.end();
}

} // namespace ReceiptPrinter
