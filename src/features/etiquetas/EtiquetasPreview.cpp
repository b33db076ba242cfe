/*
 * Lays out and paints an order's labels at their physical screen size. setLabels stores the labels
 * and a pointer to the format, then asks for new geometry and a repaint. positions computes every
 * label's top-left corner for a given width. heightForWidth, sizeHint and paintEvent all work from
 * that one result, so the layout and the painting agree. Because the format is kept by pointer,
 * the object passed to setLabels must outlive its use here.
 */
#include "features/etiquetas/EtiquetasPreview.h"

#include "features/etiquetas/EtiquetaPainter.h"

#include <QPainter>

namespace {
constexpr double kGap = 16;
} // namespace

EtiquetasPreview::EtiquetasPreview(QWidget *parent)
    : QWidget(parent)
    , m_format(&EtiquetaFormato::of(EtiquetaFormato::Tamanho::Media))
{
    setObjectName(QStringLiteral("etiquetasPreview"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void EtiquetasPreview::setLabels(QList<EtiquetaPedido> labels, const EtiquetaFormato &format)
{
    m_labels = std::move(labels);
    m_format = &format;
    updateGeometry();
    update();
}

QSizeF EtiquetasPreview::labelSize() const
{
    // Physical size: the screen's dots per inch against the label's 96.
    return EtiquetaPainter::sizePx(*m_format) * (logicalDpiX() / 96.0);
}

QList<QPointF> EtiquetasPreview::positions(double width) const
{
    const QSizeF size = labelSize();
    // n labels take n widths and n - 1 gaps.
    const int perRow = qMax(1, static_cast<int>((width + kGap) / (size.width() + kGap)));
    QList<QPointF> points;
    points.reserve(m_labels.size());
    for (qsizetype i = 0; i < m_labels.size(); ++i) {
        const int row = static_cast<int>(i / perRow);
        const int column = static_cast<int>(i % perRow);
        // The last row may be partial, so each row is centred on its own count. With 7 labels and
        // 3 per row, row 2 holds 1.
        const qsizetype inRow = qMin<qsizetype>(perRow, m_labels.size() - row * perRow);
        const double rowWidth = inRow * size.width() + (inRow - 1) * kGap;
        // A row wider than the widget starts at the left edge instead of a negative offset.
        const double left = qMax(0.0, (width - rowWidth) / 2);
        // Rows start one gap below the top, which is the top margin.
        points.append({left + column * (size.width() + kGap), kGap + row * (size.height() + kGap)});
    }
    return points;
}

int EtiquetasPreview::heightForWidth(int width) const
{
    // Without labels there is no height, and constLast would have no element to read.
    if (m_labels.isEmpty())
        return 0;
    // The bottom of the last row plus one gap as the bottom margin.
    return qCeil(positions(width).constLast().y() + labelSize().height() + kGap);
}

QSize EtiquetasPreview::sizeHint() const
{
    // Asks for room for three labels across, with a gap on both outer sides.
    const int width = qCeil(3 * labelSize().width() + 4 * kGap);
    return {width, heightForWidth(width)};
}

void EtiquetasPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const double scale = logicalDpiX() / 96.0;
    const QList<QPointF> points = positions(width());
    for (qsizetype i = 0; i < m_labels.size(); ++i) {
        painter.save();
        // The offset is already in widget pixels, so it is applied before the scale. save and
        // restore give each label a fresh transform.
        painter.translate(points.at(i));
        painter.scale(scale, scale);
        EtiquetaPainter::paint(painter, m_labels.at(i), *m_format, EtiquetaPainter::Medium::Screen);
        painter.restore();
    }
}
