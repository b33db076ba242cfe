/*
 * Encodes text as Code 128 through zint and returns the bars as start and width in modules, plus
 * the symbol's total width, so a caller can draw it at any size. The zint symbol lives in a
 * unique_ptr whose deleter calls ZBarcode_Delete, so every return path frees it.
 */
#include "formats/Code128Encoder.h"

#include <zint.h>

#include <memory>

namespace Code128Encoder {

namespace {
struct SymbolDeleter
{
    void operator()(zint_symbol *symbol) const { ZBarcode_Delete(symbol); }
};
} // namespace

bool encode(const QString &text, QList<Code128::Bar> &bars, int &modules, QString &error)
{
    const std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol) {
        error = QStringLiteral("zint: out of memory");
        return false;
    }
    symbol->symbology = BARCODE_CODE128;
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 0;
    symbol->whitespace_width = 0;
    symbol->border_width = 0;
    // At half scale zint's vector unit is one module.
    symbol->scale = 0.5f;
    // zint receives UTF-8 bytes, matching UNICODE_MODE.
    const QByteArray utf8 = text.toUtf8();
    const int result = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char *>(utf8.constData()), static_cast<int>(utf8.size()), 0);
    // Results below ZINT_ERROR are warnings and still encode. An error or a missing vector returns
    // false with zint's error text.
    if (result >= ZINT_ERROR || !symbol->vector) {
        error = QString::fromUtf8(symbol->errtxt);
        return false;
    }
    // The rectangles form a linked list; positions and widths are rounded to whole modules.
    for (const zint_vector_rect *rect = symbol->vector->rectangles; rect; rect = rect->next)
        bars.append({qRound(rect->x), qRound(rect->width)});
    // The width is in modules and has no quiet zone, since whitespace_width is 0.
    modules = symbol->width;
    return true;
}

} // namespace Code128Encoder
