/*
 * Writes payment transactions to an .xlsx file through the platform's FormatsModule table. headers
 * gives the twelve column titles. write builds a workbook with one sheet named "Dados", a width
 * for each column, a header row and one row per transaction in the same column order, then hands
 * it to writeWorkbook. ISO date texts become local dates and times, and numeric fields are stored
 * as numbers.
 */
#include "pages/pagamentos/TransacoesExport.h"

#include "platform/FormatsModule.h"

#include <QCoreApplication>
#include <QDateTime>

namespace TransacoesExport {

QString fileName(const QDate &utcDay)
{
    return QStringLiteral("transacoes_pagamento_%1.xlsx").arg(utcDay.toString(QStringLiteral("yyyy-MM-dd")));
}

const QStringList &headers()
{
    // This order must match the cells appended in write and the twelve column widths given there.
    static const QStringList names{
        QStringLiteral("Pedido (ROL)"),     QStringLiteral("Valor (R$)"),  QStringLiteral("Forma"),
        QStringLiteral("Bandeira"),         QStringLiteral("Parcelas"),    QStringLiteral("Status"),
        QStringLiteral("Data Transação"),   QStringLiteral("Confirmação"), QStringLiteral("NSU"),
        QStringLiteral("Cód. Autorização"), QStringLiteral("ID Externo"),  QStringLiteral("Operador")};
    return names;
}

QString localDateTime(const QString &isoText)
{
    const QDateTime moment = QDateTime::fromString(isoText, Qt::ISODateWithMs);
    // Text that does not parse as ISO with milliseconds, empty text included, gives an empty cell
    // rather than a placeholder.
    return moment.isValid() ? moment.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
                            : QString();
}

std::optional<QString> write(const QString &path, const QList<TransacaoPagamento> &rows)
{
    const FormatsModule::Table *formats = FormatsModule::table();
    // Without a formats table nothing is written, and the translated message is returned as the
    // error.
    if (!formats)
        return QCoreApplication::translate("TransacoesExport", "Não foi possível criar a planilha.");
    FormatsModule::Workbook workbook{QStringLiteral("Dados"), {12, 14, 14, 14, 10, 14, 20, 20, 16, 18, 20, 14}, {}};
    workbook.rows.append(QVariantList(headers().cbegin(), headers().cend()));
    // A missing value becomes an empty string cell rather than 0, e.g. a top-up without rol leaves
    // its "Pedido (ROL)" cell blank.
    const auto number = [](std::optional<double> value) { return value ? QVariant(*value) : QVariant(QString()); };
    for (const TransacaoPagamento &transacao : rows)
        workbook.rows.append({number(transacao.rol ? std::optional<double>(*transacao.rol) : std::nullopt),
                              number(transacao.valorPago.toReais()),
                              transacao.formaText(),
                              transacao.bandeira,
                              number(transacao.parcelas ? std::optional<double>(*transacao.parcelas) : std::nullopt),
                              transacao.statusText(),
                              localDateTime(transacao.dtaTransacao),
                              localDateTime(transacao.dtaConfirmacao),
                              transacao.nsuTransacao,
                              transacao.codigoAutorizacao,
                              transacao.idTransacaoExterna,
                              transacao.updatedBy});
    return formats->writeWorkbook(path, workbook);
}

} // namespace TransacoesExport
