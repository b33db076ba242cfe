/*
 * Shows a picture at a fixed size, decoded from inline base64 data or downloaded over http or
 * https, and paints a dashed placeholder until one arrives. setSource always returns to the
 * placeholder first, then hands any bytes to show, which scales them and emits loaded.
 */
#include "components/PhotoWithPlaceholder.h"

#include "ui/SvgIcons.h"
#include "ui/Theme.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QUrl>

PhotoWithPlaceholder::PhotoWithPlaceholder(Theme &theme, QSize size, QWidget *parent)
    : QWidget(parent)
    , m_theme(theme)
    , m_size(size)
{
    setFixedSize(size);
    setToolTip(tr("Imagem não disponível"));
}

void PhotoWithPlaceholder::setSource(const QString &address)
{
    // Aborting stops an older, slower reply from overwriting the new address; its finished handler
    // still runs, sees an error and skips show.
    if (m_reply)
        m_reply->abort();
    m_picture = QPixmap();
    setToolTip(tr("Imagem não disponível"));
    update();
    if (address.startsWith(QLatin1String("data:"))) {
        // data:[type];base64,<bytes>
        const qsizetype comma = address.indexOf(QLatin1Char(','));
        // Only base64 data is decoded: with no comma, or without ";base64" before it, the
        // placeholder stays.
        if (comma > 0 && address.left(comma).endsWith(QLatin1String(";base64")))
            show(QByteArray::fromBase64(address.mid(comma + 1).toLatin1()));
        return;
    }
    const QUrl url(address);
    // Other schemes, and empty or relative addresses, keep the placeholder.
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        return;
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    m_reply = m_network->get(QNetworkRequest(url));
    // The lambda keeps its own reply, since m_reply may by then point to a newer request.
    QNetworkReply *reply = m_reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (reply->error() == QNetworkReply::NoError)
            show(reply->readAll());
    });
}

void PhotoWithPlaceholder::show(const QByteArray &bytes)
{
    QPixmap picture;
    // Bytes that do not decode leave the placeholder and its tooltip, and loaded is not emitted.
    if (!picture.loadFromData(bytes))
        return;
    m_picture = picture.scaled(m_size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    setToolTip(QString());
    update();
    Q_EMIT loaded();
}

void PhotoWithPlaceholder::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!m_picture.isNull()) {
        painter.drawPixmap((width() - m_picture.width()) / 2, (height() - m_picture.height()) / 2, m_picture);
        return;
    }
    const QColor muted = m_theme.color(QStringLiteral("muted-foreground"));
    QColor faint = muted;
    faint.setAlpha(20);
    painter.setBrush(faint);
    painter.setPen(QPen(muted, 1, Qt::DashLine));
    painter.drawRoundedRect(rect().adjusted(0, 0, -1, -1), 6, 6);
    // The icon is a third of the shorter side, capped at 24: a 48×60 box gives min(24, 16) = 16.
    const int side = std::min(24, std::min(width(), height()) / 3);
    painter.setOpacity(0.4);
    painter.drawPixmap((width() - side) / 2, (height() - side) / 2,
                       SvgIcons::pixmap(QStringLiteral("image-off"), muted, side));
}
