/*
 * Prints each label on its own page, sized exactly to the label format with no margin. The result
 * is Failed with a reason, Cancelled when the destination declines, or Printed. The page layout is
 * set both before and after the destination runs, and every failure after painting begins ends the
 * painter first.
 */
#include "features/etiquetas/EtiquetasPrinter.h"

#include "features/etiquetas/EtiquetaPainter.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

namespace EtiquetasPrinter {

Result print(const QList<EtiquetaPedido> &labels, const EtiquetaFormato &format, const PrintDestination &destination,
             QWidget *parent)
{
    // Checked first, so no dialog opens for nothing, and because labels.first() needs an element.
    if (labels.isEmpty())
        return {Outcome::Failed, QStringLiteral("no labels to print")};
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Etiquetas - ROL #%1").arg(labels.first().rol));
    printer.setFullPage(true);
    // ExactMatch keeps the custom size rather than letting it be replaced by a nearby standard
    // paper size.
    const QPageSize page(QSizeF(format.larguraMm, format.alturaMm), QPageSize::Millimeter,
                         QStringLiteral("Etiqueta %1").arg(format.descricao), QPageSize::ExactMatch);
    const QPageLayout layout(page, QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter);
    // Set before the destination, so a dialog opens on the label page.
    if (!printer.setPageLayout(layout))
        return {Outcome::Failed, QStringLiteral("the printer refused a %1 page").arg(format.descricao)};
    if (!destination(printer, parent))
        return {Outcome::Cancelled, {}};
    // The print dialog leaves the paper it defaults to (Letter, A4): a label
    // printer gets pages of exactly the label's size whatever was chosen there.
    printer.setFullPage(true);
    if (!printer.setPageLayout(layout))
        return {Outcome::Failed, QStringLiteral("the printer refused a %1 page").arg(format.descricao)};

    QPainter painter;
    if (!painter.begin(&printer))
        return {Outcome::Failed, QStringLiteral("the printer could not start")};
    // EtiquetaPainter draws in 96-per-inch units; at 1200 dpi this scale is 12.5.
    const double scale = printer.resolution() / 96.0;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        // A new page comes before every label except the first, so no blank page trails.
        if (i > 0 && !printer.newPage()) {
            painter.end();
            return {Outcome::Failed, QStringLiteral("the printer refused a new page")};
        }
        // Reset on each page so the scale does not multiply across labels.
        painter.resetTransform();
        painter.scale(scale, scale);
        EtiquetaPainter::paint(painter, labels.at(i), format, EtiquetaPainter::Medium::Print);
    }
    if (!painter.end())
        return {Outcome::Failed, QStringLiteral("the printer could not finish")};
    return {Outcome::Printed, {}};
}

} // namespace EtiquetasPrinter
