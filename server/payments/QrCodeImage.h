#pragma once

#include <QString>

// A QR code (libqrencode) drawn as a PNG picture and handed out as a data
// address, ready for an image element.
namespace QrCodeImage {

// Empty when the text cannot be encoded.
QString pngDataUrl(const QString &text);

} // namespace QrCodeImage
