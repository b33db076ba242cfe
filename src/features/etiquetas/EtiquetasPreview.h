#pragma once

#include "features/etiquetas/EtiquetaPedido.h"

#include <QWidget>

// The labels at their physical size, side by side, wrapped into centred rows
// 16 px apart. Height follows the width it is given.
class EtiquetasPreview final : public QWidget
{
    Q_OBJECT

public:
    explicit EtiquetasPreview(QWidget *parent = nullptr);

    void setLabels(QList<EtiquetaPedido> labels, const EtiquetaFormato &format);
    const QList<EtiquetaPedido> &labels() const { return m_labels; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Top-left corners of the labels in device-independent pixels, for a width.
    QList<QPointF> positions(double width) const;
    QSizeF labelSize() const;

    QList<EtiquetaPedido> m_labels;
    const EtiquetaFormato *m_format;
};
