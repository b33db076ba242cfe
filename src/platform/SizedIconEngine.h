#pragma once

#include <QIconEngine>
#include <QList>
#include <QPixmap>
#include <QSize>
#include <QString>

// An icon drawn from one image file per size, each file read only when a
// pixmap near its size is first asked for. Qt's own file icons read and
// decode every file the moment it is added, which put the program's icons
// on the start-up path.
class SizedIconEngine final : public QIconEngine
{
public:
    struct File
    {
        QSize size;
        QString path;
    };
    // Files in ascending size.
    explicit SizedIconEngine(QList<File> files);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QIconEngine *clone() const override;
    QString key() const override;

private:
    // The smallest file at least as large as size, else the largest.
    qsizetype fileFor(const QSize &size) const;

    QList<File> m_files;
    QList<QPixmap> m_read;
};
