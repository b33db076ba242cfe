#include "payments/QrCodeImage.h"

#include <QBuffer>
#include <QImage>
#include <memory>
#include <qrencode.h>

namespace QrCodeImage {

namespace {
constexpr int kQuietZone = 4; // modules of white border the standard asks for
constexpr int kScale = 6;     // pixels per module
} // namespace

QString pngDataUrl(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), &QRcode_free);
    if (!code)
        return {};
    const int modules = code->width;
    const int side = (modules + 2 * kQuietZone) * kScale;
    QImage image(side, side, QImage::Format_Mono);
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
    image.fill(0);
    for (int y = 0; y < modules; ++y) {
        for (int x = 0; x < modules; ++x) {
            // Bit 0 of each module byte is set for a dark module.
            if (!(code->data[y * modules + x] & 1))
                continue;
            for (int dy = 0; dy < kScale; ++dy) {
                for (int dx = 0; dx < kScale; ++dx)
                    image.setPixel((x + kQuietZone) * kScale + dx, (y + kQuietZone) * kScale + dy, 1);
            }
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return {};
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

} // namespace QrCodeImage
