// The module's one exported function: the table of what it offers.
#include "formats/Code128Encoder.h"
#include "formats/WorkbookWriter.h"
#include "platform/FormatsModule.h"

extern "C" Q_DECL_EXPORT const FormatsModule::Table *spinwell_formats_table()
{
    static const FormatsModule::Table table{FormatsModule::kVersion, &Code128Encoder::encode, &WorkbookWriter::write};
    return &table;
}
