/*
 * Chooses, for each requested size, the first listed file large enough, reads it as PNG on first
 * use, caches it by index and scales it when its size differs from the request.
 */
#include "platform/SizedIconEngine.h"

#include <QPainter>

SizedIconEngine::SizedIconEngine(QList<File> files)
    : m_files(std::move(files))
    , m_read(m_files.size())
{
}

void SizedIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state)
{
    // On a high-density device the pixmap is requested in device pixels; for example, a 16x16 rect
    // at ratio 2 reads the 32x32 file.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    QPixmap drawn = pixmap(rect.size() * ratio, mode, state);
    drawn.setDevicePixelRatio(ratio);
    painter->drawPixmap(rect, drawn);
}

QPixmap SizedIconEngine::pixmap(const QSize &size, QIcon::Mode, QIcon::State)
{
    const qsizetype index = fileFor(size);
    if (index < 0)
        return {};
    QPixmap &read = m_read[index];
    if (read.isNull())
        read = QPixmap(m_files.at(index).path, "PNG");
    if (read.isNull() || read.size() == size)
        return read;
    return read.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QList<QSize> SizedIconEngine::availableSizes(QIcon::Mode, QIcon::State)
{
    QList<QSize> sizes;
    for (const File &file : m_files)
        sizes.append(file.size);
    return sizes;
}

QIconEngine *SizedIconEngine::clone() const
{
    return new SizedIconEngine(*this);
}

QString SizedIconEngine::key() const
{
    return QStringLiteral("SizedIconEngine");
}

qsizetype SizedIconEngine::fileFor(const QSize &size) const
{
    for (qsizetype index = 0; index < m_files.size(); ++index)
        if (m_files.at(index).size.width() >= size.width() && m_files.at(index).size.height() >= size.height())
            return index;
    // With no file large enough this gives the last, largest file; with no files at all it gives
    // -1, and pixmap then returns a null pixmap.
    return m_files.size() - 1;
}
