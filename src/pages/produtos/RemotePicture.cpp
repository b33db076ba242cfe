/*
 * A label that fetches an image through PictureService and shows it scaled to fit. setUrl starts a
 * fetch only for a new, non-empty address. load drops its result if the widget was destroyed or
 * the address changed in the meantime. Resizes rescale the image already held, and an image that
 * cannot be decoded shows the failure text.
 */
#include "pages/produtos/RemotePicture.h"

#include "services/PictureService.h"

#include <QImage>
#include <QPointer>

RemotePicture::RemotePicture(PictureService &pictures, QString failureText, QWidget *parent)
    : QLabel(parent)
    , m_pictures(pictures)
    , m_failureText(std::move(failureText))
{
    setAlignment(Qt::AlignCenter);
    setMinimumSize(80, 80);
    // The Ignored size policy keeps the pixmap from setting the label's size, so the label can
    // shrink below the picture.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

void RemotePicture::setUrl(const QString &url)
{
    // Setting the same address again keeps the current image and starts no fetch.
    if (url == m_url)
        return;
    m_url = url;
    m_image = QImage();
    clear();
    if (!url.isEmpty())
        load(url);
}

QCoro::Task<> RemotePicture::load(QString url)
{
    m_loading = true;
    QPointer<RemotePicture> self(this);
    const QByteArray bytes = co_await m_pictures.fetch(url);
    // A newer address may have replaced this one meanwhile.
    if (!self || url != m_url)
        co_return;
    m_loading = false;
    m_image = QImage::fromData(bytes);
    showImage();
}

void RemotePicture::showImage()
{
    if (m_image.isNull()) {
        setText(m_failureText);
        return;
    }
    // boundedTo never enlarges: a 100×100 image in a 400×300 label stays 100×100, while a larger
    // image is shrunk with its aspect ratio kept.
    setPixmap(QPixmap::fromImage(m_image.scaled(contentsRect().size().boundedTo(m_image.size()),
                                                Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void RemotePicture::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    // Rescales only when no fetch is pending, so a resize during loading never paints the failure
    // text.
    if (!m_loading && !m_url.isEmpty())
        showImage();
}
