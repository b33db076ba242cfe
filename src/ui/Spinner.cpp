/*
 * Turns a 100-degree arc over a faint full ring by 8 degrees every 16 ms, and only while shown, so
 * a hidden spinner runs no timer.
 */
#include "ui/Spinner.h"

#include <QPainter>

Spinner::Spinner(int diameter, QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(diameter, diameter);
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 8) % 360;
        update();
    });
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 24-pixel spinner gets a 2-pixel pen; the ring is inset by the pen so the stroke is not
    // clipped.
    const int pen = std::max(2, width() / 10);
    const QRectF ring = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    QColor track = palette().color(QPalette::Highlight);
    track.setAlphaF(0.2f);
    painter.setPen(QPen(track, pen));
    painter.drawEllipse(ring);
    painter.setPen(QPen(palette().color(QPalette::Highlight), pen, Qt::SolidLine, Qt::RoundCap));
    // Qt's arc angles are in sixteenths of a degree; a negative start turns the arc clockwise as
    // m_angle grows.
    painter.drawArc(ring, -m_angle * 16, 100 * 16);
}

void Spinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer.start();
}

void Spinner::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}
