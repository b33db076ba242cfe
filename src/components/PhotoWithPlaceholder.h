#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class Theme;

// A picture from an image address (http, https or inline "data:" image data)
// at a given size. While there is none, or when it cannot be shown, a box of
// the same size with a dashed border and a crossed-out picture stands in.
class PhotoWithPlaceholder final : public QWidget
{
    Q_OBJECT

public:
    PhotoWithPlaceholder(Theme &theme, QSize size, QWidget *parent = nullptr);

    void setSource(const QString &address);
    bool hasPicture() const { return !m_picture.isNull(); }
    const QPixmap &picture() const { return m_picture; }

Q_SIGNALS:
    void loaded();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void show(const QByteArray &bytes);

    Theme &m_theme;
    QSize m_size;
    QPixmap m_picture;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
};
