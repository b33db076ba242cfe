#include "platform/Code128.h"

#include <zint.h>

#include <memory>

namespace {
struct SymbolDeleter
{
    void operator()(zint_symbol *symbol) const { ZBarcode_Delete(symbol); }
};
} // namespace

Code128 Code128::encode(const QString &text)
{
    Code128 code;
    code.m_text = text;
    const std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol) {
        code.m_error = QStringLiteral("zint: out of memory");
        return code;
    }
    symbol->symbology = BARCODE_CODE128;
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 0;
    symbol->whitespace_width = 0;
    symbol->border_width = 0;
    // At half scale zint's vector unit is one module.
    symbol->scale = 0.5f;
    const QByteArray utf8 = text.toUtf8();
    const int result = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char *>(utf8.constData()), static_cast<int>(utf8.size()), 0);
    if (result >= ZINT_ERROR || !symbol->vector) {
        code.m_error = QString::fromUtf8(symbol->errtxt);
        return code;
    }
    for (const zint_vector_rect *rect = symbol->vector->rectangles; rect; rect = rect->next)
        code.m_bars.append({qRound(rect->x), qRound(rect->width)});
    code.m_modules = symbol->width;
    return code;
}
