#pragma once

#include <QCoroTask>
#include <QLabel>

class PictureService;

// A picture shown from its address, scaled to fit; when it cannot be shown,
// the failure text in its place.
class RemotePicture final : public QLabel
{
    Q_OBJECT

public:
    RemotePicture(PictureService &pictures, QString failureText, QWidget *parent = nullptr);

    void setUrl(const QString &url);
    bool isLoading() const { return m_loading; }
    bool hasPicture() const { return !m_image.isNull(); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> load(QString url);
    void showImage();

    PictureService &m_pictures;
    QString m_failureText;
    QString m_url;
    QImage m_image;
    bool m_loading = false;
};
