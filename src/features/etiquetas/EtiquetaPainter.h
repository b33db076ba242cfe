#pragma once

#include <QSizeF>

struct EtiquetaPedido;
struct EtiquetaFormato;
class QPainter;

// Draws one order label at its physical size. The painter's unit must be a
// px of 1/96 inch with the label's top-left corner at the origin; the screen
// and the printer scale the painter to that.
namespace EtiquetaPainter {

// On screen a label is a white card with a dashed border; printed, its
// border is solid black.
enum class Medium { Screen, Print };

QSizeF sizePx(const EtiquetaFormato &format);
double pxPerMm();
void paint(QPainter &painter, const EtiquetaPedido &label, const EtiquetaFormato &format, Medium medium);

} // namespace EtiquetaPainter
