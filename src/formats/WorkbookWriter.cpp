/*
 * Writes one worksheet to an xlsx file through libxlsxwriter: column widths first, then every cell
 * at its row and column index. A cell holding a double becomes a number and anything else becomes
 * text. The function returns nullopt on success, otherwise a translated message; the file is
 * written when workbook_close runs.
 */
#include "formats/WorkbookWriter.h"

#include <QCoreApplication>

#include <xlsxwriter.h>

namespace WorkbookWriter {

std::optional<QString> write(const QString &path, const FormatsModule::Workbook &workbook)
{
    // libxlsxwriter receives the path in the local 8-bit encoding.
    const QByteArray file = path.toLocal8Bit();
    lxw_workbook *book = workbook_new(file.constData());
    if (!book)
        return QCoreApplication::translate("TransacoesExport", "Não foi possível criar a planilha.");
    lxw_worksheet *sheet = workbook_add_worksheet(book, workbook.sheet.toUtf8().constData());
    // Each width applies to its own column only: width i goes to column i.
    for (qsizetype column = 0; column < workbook.columnWidths.size(); ++column)
        worksheet_set_column(sheet, static_cast<lxw_col_t>(column), static_cast<lxw_col_t>(column),
                             workbook.columnWidths.at(column), nullptr);
    for (qsizetype row = 0; row < workbook.rows.size(); ++row) {
        const QVariantList &cells = workbook.rows.at(row);
        for (qsizetype column = 0; column < cells.size(); ++column) {
            const QVariant &cell = cells.at(column);
            const auto at = std::pair(static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column));
            // Only a QVariant holding a double becomes a number; an int such as 3 goes through
            // toString and is stored as the text "3".
            if (cell.typeId() == QMetaType::Double)
                worksheet_write_number(sheet, at.first, at.second, cell.toDouble(), nullptr);
            else
                worksheet_write_string(sheet, at.first, at.second, cell.toString().toUtf8().constData(), nullptr);
        }
    }
    // Closing writes the file and frees the book; on failure, libxlsxwriter's error text is added
    // to the message.
    if (const lxw_error error = workbook_close(book); error != LXW_NO_ERROR)
        return QCoreApplication::translate("TransacoesExport", "Não foi possível salvar a planilha: %1")
            .arg(QString::fromUtf8(lxw_strerror(error)));
    return std::nullopt;
}

} // namespace WorkbookWriter
