/*
 * Draws one order label in px of 1/96 inch: a white box with a border that depends on the medium,
 * then everything else inside the margin. The header with the ROL and ITEM badge and the rule
 * below it come first, then the footer at the bottom. The barcode sits just above the footer's
 * rule, and the product name and details are centred in the space left between the header rule and
 * the bars. That order is needed because each later part is placed from the positions the earlier
 * ones return. The bars alone are drawn in device dots rather than px.
 */
#include "features/etiquetas/EtiquetaPainter.h"

#include "features/etiquetas/EtiquetaPedido.h"
#include "platform/Code128.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <cmath>

namespace EtiquetaPainter {

namespace {
const QColor kRule(0xcc, 0xcc, 0xcc);
const QColor kGrey(0x66, 0x66, 0x66);
const QColor kTag(0xf0, 0xf0, 0xf0);

// Pixel size is rounded and kept at least 1, so 0.4 px still gives a 1 px font.
QFont labelFont(double px, QFont::Weight weight = QFont::Normal)
{
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(qMax(1, qRound(px)));
    font.setWeight(weight);
    return font;
}

QFont barcodeFont(double px)
{
    QFont font(QStringLiteral("monospace"));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPixelSize(qMax(1, qRound(px)));
    return font;
}

void drawRule(QPainter &painter, double y, double left, double right)
{
    // A 0.5 px grey line across the inner width.
    painter.setPen(QPen(kRule, 0.5));
    painter.drawLine(QPointF(left, y), QPointF(right, y));
}

// Returns the bottom of the header row.
double drawHeader(QPainter &painter, const EtiquetaPedido &label, const EtiquetaFormato &format, const QRectF &inner)
{
    const QFont rolFont = labelFont(format.tituloPx, QFont::Bold);
    const QFont badgeFont = labelFont(format.tituloPx, QFont::Bold);
    const QString badgeText = QStringLiteral("ITEM %1").arg(label.item);
    const QFontMetricsF badgeMetrics(badgeFont);
    // The badge's font height plus 2 px sets the height of the whole header row.
    const double rowHeight = badgeMetrics.height() + 2;

    painter.setFont(rolFont);
    painter.setPen(Qt::black);
    const QRectF row(inner.left(), inner.top(), inner.width(), rowHeight);
    const double badgeWidth = badgeMetrics.horizontalAdvance(badgeText) + 8;
    // Letter spacing by hand: a font's own spacing is not scaled alike on
    // the screen and on a printer.
    const QFontMetricsF rolMetrics(rolFont);
    double x = row.left();
    // Each character is drawn on its own and the pen moves on by its advance plus 0.5 px, so "ROL
    // #12" takes seven draws.
    for (const QChar character : QStringLiteral("ROL #%1").arg(label.rol)) {
        painter.drawText(QRectF(x, row.top(), row.width(), row.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         QString(character));
        x += rolMetrics.horizontalAdvance(character) + 0.5;
    }

    // The badge is right-aligned, its width being the text's advance plus 8, which is 4 px of
    // padding on each side.
    const QRectF badge(row.right() - badgeWidth, row.top(), badgeWidth, rowHeight);
    QPainterPath path;
    path.addRoundedRect(badge, 2, 2);
    painter.fillPath(path, Qt::black);
    painter.setFont(badgeFont);
    painter.setPen(Qt::white);
    painter.drawText(badge, Qt::AlignCenter, badgeText);
    return row.bottom();
}

// Returns the top of the footer's rule.
double drawFooter(QPainter &painter, const EtiquetaPedido &label, const EtiquetaFormato &format, const QRectF &inner)
{
    const QFont font = labelFont(format.textoPx);
    const QFont bold = labelFont(format.textoPx, QFont::DemiBold);
    const double rowHeight = QFontMetricsF(font).height();
    // The footer row sits on the inner rectangle's bottom edge.
    const QRectF row(inner.left(), inner.bottom() - rowHeight, inner.width(), rowHeight);

    painter.setPen(kGrey);
    painter.setFont(font);
    const QString cliente =
        QFontMetricsF(font).elidedText(label.cliente, Qt::ElideRight, row.width() * 0.6);
    painter.drawText(row, Qt::AlignLeft | Qt::AlignVCenter, cliente);
    if (label.prazo) {
        painter.setPen(Qt::black);
        painter.setFont(bold);
        painter.drawText(row, Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("Prazo: %1").arg(label.prazoTexto()));
    }
    // The rule sits one millimetre above the footer row.
    const double ruleY = row.top() - EtiquetaPainter::pxPerMm();
    drawRule(painter, ruleY, inner.left(), inner.right());
    return ruleY;
}

// Thermal printers print whole dots: a module of 1.2 dots comes out as bars
// of one and two dots, which scanners misread. Each module is a whole number
// of the device's dots (never wider than the label), drawn without
// antialiasing, so every bar of one width has the same width on paper.
void drawBars(QPainter &painter, const Code128 &code, const EtiquetaFormato &format, const QRectF &inner,
              double barsTop)
{
    const QTransform toDevice = painter.deviceTransform();
    // m11 is the painter's horizontal scale from px to device dots. With barraPx 1.2, a 300 px
    // inner width, 100 modules and 2 dots per px: min(1.2, 3) × 2 = 2.4 dots, floored to 2. The
    // 1e-6 keeps a width computed as 2.9999999 from flooring to 2.
    const double dotsPerPx = toDevice.m11();
    const double widest = qMin(format.barraPx, inner.width() / code.modules()) * dotsPerPx;
    const int module = qMax(1, int(std::floor(widest + 1e-6)));
    const QPointF topCentre = toDevice.map(QPointF(inner.center().x(), barsTop));
    // Centres the whole symbol, module × modules dots wide, on the label's middle in device
    // coordinates.
    const int left = qRound(topCentre.x() - double(module) * code.modules() / 2);
    const int top = qRound(topCentre.y());
    const int height = qRound(format.alturaBarrasPx * toDevice.m22());
    painter.save();
    // With no transform the bar rectangles below are in whole device dots.
    painter.resetTransform();
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const Code128::Bar &bar : code.bars())
        painter.fillRect(QRect(left + bar.start * module, top, bar.width * module, height), Qt::black);
    painter.restore();
}

// Draws the bars and their text, centred, with the text's bottom at bottom.
// Returns the top of the bars.
double drawBarcode(QPainter &painter, const QString &text, const EtiquetaFormato &format, const QRectF &inner,
                   double bottom)
{
    const QFont font = barcodeFont(format.textoBarrasPx);
    const double textHeight = QFontMetricsF(font).height();
    // The text takes the bottom, with a 2 px gap between it and the bars above.
    const double barsBottom = bottom - textHeight - 2;
    const double barsTop = barsBottom - format.alturaBarrasPx;
    const Code128 code = Code128::encode(text);
    // If the text cannot be encoded no bars are drawn, but the text and the returned top stay the
    // same, so the rest of the layout does not move.
    if (code.isValid())
        drawBars(painter, code, format, inner, barsTop);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(inner.left(), barsBottom + 2, inner.width(), textHeight), Qt::AlignCenter, text);
    return barsTop;
}

void drawProduct(QPainter &painter, const EtiquetaPedido &label, const EtiquetaFormato &format, double top,
                 double bottom, const QRectF &inner)
{
    const QFont nameFont = labelFont(format.tituloPx, QFont::DemiBold);
    const QFont detailFont = labelFont(format.textoPx);
    const QFontMetricsF nameMetrics(nameFont);
    const QFontMetricsF detailMetrics(detailFont);
    // The name's height is 1.2 × the title px rather than the font metrics' height.
    const double nameHeight = format.tituloPx * 1.2;
    const bool hasDetails = !label.cor.isEmpty() || !label.tipoServico.isEmpty();
    const double detailHeight = hasDetails ? detailMetrics.height() + 2 : 0;
    const double blockHeight = nameHeight + detailHeight;
    const double mm = EtiquetaPainter::pxPerMm();
    // Space between the header rule and the bars, less one millimetre at each end. With top 40,
    // bottom 100 and 1 mm ≈ 3.78: space 52.44; a 20 px block starts at 40 + 3.78 + 16.22 = 60. A
    // block too tall for the space starts at top + 1 mm.
    const double space = qMax(0.0, bottom - top - 2 * mm);
    double y = top + mm + qMax(0.0, (space - blockHeight) / 2);

    painter.setFont(nameFont);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(inner.left(), y, inner.width(), nameHeight), Qt::AlignHCenter | Qt::AlignVCenter,
                     nameMetrics.elidedText(label.produto, Qt::ElideRight, inner.width()));
    y += nameHeight;
    if (!hasDetails)
        return;

    painter.setFont(detailFont);
    const QString cor = label.cor.isEmpty() ? QString() : QStringLiteral("Cor: %1").arg(label.cor);
    const double corWidth = detailMetrics.horizontalAdvance(cor);
    const double tagWidth =
        label.tipoServico.isEmpty() ? 0 : detailMetrics.horizontalAdvance(label.tipoServico) + 4;
    const double gap = !cor.isEmpty() && tagWidth > 0 ? 4 : 0;
    // Colour text, gap and service tag are centred as one line; the 4 px gap exists only when both
    // parts are present.
    double x = inner.center().x() - (corWidth + gap + tagWidth) / 2;
    const QRectF line(x, y, inner.width(), detailMetrics.height() + 2);
    if (!cor.isEmpty()) {
        painter.setPen(kGrey);
        painter.drawText(QRectF(x, line.top(), corWidth, line.height()), Qt::AlignLeft | Qt::AlignVCenter, cor);
        x += corWidth + gap;
    }
    if (tagWidth > 0) {
        const QRectF tag(x, line.top(), tagWidth, line.height());
        QPainterPath path;
        path.addRoundedRect(tag, 2, 2);
        painter.fillPath(path, kTag);
        painter.setPen(kGrey);
        painter.drawText(tag, Qt::AlignCenter, label.tipoServico);
    }
}
} // namespace

double pxPerMm()
{
    // 96 px per inch over 25.4 mm per inch, about 3.78 px per mm.
    return 96.0 / 25.4;
}

QSizeF sizePx(const EtiquetaFormato &format)
{
    // A 50x25 mm label gives about 189x94.5 px.
    return {format.larguraMm * pxPerMm(), format.alturaMm * pxPerMm()};
}

void paint(QPainter &painter, const EtiquetaPedido &label, const EtiquetaFormato &format, Medium medium)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF box(QPointF(0, 0), sizePx(format));
    painter.fillRect(box, Qt::white);
    if (medium == Medium::Screen)
        painter.setPen(QPen(kRule, 1, Qt::DashLine));
    else
        painter.setPen(QPen(Qt::black, 1));
    // Inset by half a pixel so the 1 px border lies wholly inside the box.
    painter.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));

    const double margin = format.margemMm * pxPerMm();
    const QRectF inner = box.adjusted(margin, margin, -margin, -margin);
    const double headerBottom = drawHeader(painter, label, format, inner);
    const double ruleY = headerBottom + pxPerMm();
    drawRule(painter, ruleY, inner.left(), inner.right());
    const double footerTop = drawFooter(painter, label, format, inner);
    // The barcode text ends 1 px above the footer's rule.
    const double barsTop = drawBarcode(painter, label.codigoBarras(), format, inner, footerTop - 1);
    drawProduct(painter, label, format, ruleY, barsTop, inner);
    painter.restore();
}

} // namespace EtiquetaPainter
