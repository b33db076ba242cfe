#pragma once

#include "platform/FormatsModule.h"

namespace WorkbookWriter {
// One worksheet as an Office Open XML workbook, through libxlsxwriter.
std::optional<QString> write(const QString &path, const FormatsModule::Workbook &workbook);
} // namespace WorkbookWriter
