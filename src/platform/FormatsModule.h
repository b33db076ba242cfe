#pragma once

#include "platform/Code128.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// Barcodes and spreadsheets are made by a module of their own
// (libspinwell-formats.so, from src/formats), loaded the first time one is
// needed: zint, libxlsxwriter and the OpenSSL library the latter brings then
// stay off the program's start.
namespace FormatsModule {

// One worksheet: each cell a QString (text) or a double (number).
struct Workbook
{
    QString sheet;
    QList<double> columnWidths;
    QList<QVariantList> rows;
};

// What the module offers. kVersion changes with any change of this table or
// of the types it takes, so a module from another build is refused.
struct Table
{
    int version = 0;
    // False with the encoder's reason when the text cannot be encoded.
    bool (*encodeCode128)(const QString &text, QList<Code128::Bar> &bars, int &modules, QString &error) = nullptr;
    // The error text when the file could not be written.
    std::optional<QString> (*writeWorkbook)(const QString &path, const Workbook &workbook) = nullptr;
};
inline constexpr int kVersion = 1;
// The module's one exported function, returning its table.
inline constexpr char kEntry[] = "spinwell_formats_table";
using Entry = const Table *(*)();

// The module's table, loaded on the first call; nothing when it cannot be
// loaded, and loadError() says why.
const Table *table();
QString loadError();

} // namespace FormatsModule
