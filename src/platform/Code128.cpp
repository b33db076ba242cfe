/*
 * Encodes through the formats table, which may fail to load; bars and width are copied only on
 * success, so a failed symbol keeps modules at 0 and isValid() false.
 */
#include "platform/Code128.h"

#include "platform/FormatsModule.h"

Code128 Code128::encode(const QString &text)
{
    Code128 code;
    code.m_text = text;
    const FormatsModule::Table *formats = FormatsModule::table();
    if (!formats) {
        code.m_error = FormatsModule::loadError();
        return code;
    }
    QList<Bar> bars;
    int modules = 0;
    if (!formats->encodeCode128(text, bars, modules, code.m_error))
        return code;
    code.m_bars = bars;
    code.m_modules = modules;
    return code;
}
