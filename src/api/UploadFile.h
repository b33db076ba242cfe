#pragma once

#include <QByteArray>
#include <QString>

// A file to send as the "file" part of a multipart upload.
struct UploadFile
{
    QByteArray bytes;
    QString name;
    QString type; // media type, as image/png
};
