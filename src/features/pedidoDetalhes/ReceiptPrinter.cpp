/*
 * Lays the receipt HTML out at the text width of the 80 mm roll, measures its height and prints it
 * as one page of exactly that length. The destination callback picks the printer. After it
 * returns, the page layout is set again and the document is drawn, scaled from CSS pixels to
 * printer dots.
 */
#include "features/pedidoDetalhes/ReceiptPrinter.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>

namespace ReceiptPrinter {

namespace {
// The document's px are CSS pixels: 96 to the inch.
constexpr double kPxPerMm = 96.0 / 25.4;
} // namespace

PrintOutcome print(const QString &html, const QString &title, const PrintDestination &destination, QWidget *parent)
{
    QTextDocument document;
    document.setDocumentMargin(0);
    document.setHtml(html);
    // 80 − 2·8 = 64 mm of text, about 241.9 px at 96 px to the inch.
    const double contentWidthMm = paperWidthMm - 2 * innerMarginMm;
    document.setTextWidth(contentWidthMm * kPxPerMm);
    // The page length is the laid-out height plus both margins: a 600 px document gives 158.75 +
    // 16 = 174.75 mm.
    const double lengthMm = document.size().height() / kPxPerMm + 2 * innerMarginMm;

    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    const QPageLayout layout(QPageSize(QSizeF(paperWidthMm, lengthMm), QPageSize::Millimeter,
                                       QStringLiteral("Bobina 80 mm"), QPageSize::ExactMatch),
                             QPageLayout::Portrait,
                             QMarginsF(innerMarginMm, innerMarginMm, innerMarginMm, innerMarginMm),
                             QPageLayout::Millimeter);
    printer.setPageLayout(layout);
    // If the destination returns false, nothing is printed and the result is Cancelled.
    if (!destination(printer, parent))
        return PrintOutcome::Cancelled;
    // Whatever paper the print dialog left chosen, the roll gets its 80 mm.
    printer.setFullPage(false);
    if (!printer.setPageLayout(layout))
        return PrintOutcome::Failed;
    QPainter painter;
    if (!painter.begin(&printer))
        return PrintOutcome::Failed;
    // At 600 dpi the scale is 6.25, so one document pixel covers 6.25 printer dots.
    const double scale = printer.resolution() / 96.0;
    painter.scale(scale, scale);
    document.drawContents(&painter);
    return painter.end() ? PrintOutcome::Printed : PrintOutcome::Failed;
}

} // namespace ReceiptPrinter
