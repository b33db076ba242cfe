#include "pages/pagamentos/TransacoesExport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <array>
#include <memory>
#include <xlsxwriter.h>

namespace TransacoesExport {

QString fileName(const QDate &utcDay)
{
    return QStringLiteral("transacoes_pagamento_%1.xlsx").arg(utcDay.toString(QStringLiteral("yyyy-MM-dd")));
}

const QStringList &headers()
{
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
    return moment.isValid() ? moment.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
                            : QString();
}

std::optional<QString> write(const QString &path, const QList<TransacaoPagamento> &rows)
{
    static constexpr std::array<double, 12> widths{12, 14, 14, 14, 10, 14, 20, 20, 16, 18, 20, 14};
    const QByteArray file = path.toLocal8Bit();
    lxw_workbook *workbook = workbook_new(file.constData());
    if (!workbook)
        return QCoreApplication::translate("TransacoesExport", "Não foi possível criar a planilha.");
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, "Dados");
    for (lxw_col_t column = 0; column < widths.size(); ++column)
        worksheet_set_column(sheet, column, column, widths.at(column), nullptr);
    for (qsizetype column = 0; column < headers().size(); ++column)
        worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(column),
                               headers().at(column).toUtf8().constData(), nullptr);
    lxw_row_t row = 1;
    for (const TransacaoPagamento &transacao : rows) {
        lxw_col_t column = 0;
        const auto text = [&](const QString &value) {
            worksheet_write_string(sheet, row, column++, value.toUtf8().constData(), nullptr);
        };
        const auto number = [&](std::optional<double> value) {
            if (value)
                worksheet_write_number(sheet, row, column++, *value, nullptr);
            else
                text(QString());
        };
        number(transacao.rol ? std::optional<double>(*transacao.rol) : std::nullopt);
        number(transacao.valorPago.toReais());
        text(transacao.formaText());
        text(transacao.bandeira);
        number(transacao.parcelas ? std::optional<double>(*transacao.parcelas) : std::nullopt);
        text(transacao.statusText());
        text(localDateTime(transacao.dtaTransacao));
        text(localDateTime(transacao.dtaConfirmacao));
        text(transacao.nsuTransacao);
        text(transacao.codigoAutorizacao);
        text(transacao.idTransacaoExterna);
        text(transacao.updatedBy);
        ++row;
    }
    if (const lxw_error error = workbook_close(workbook); error != LXW_NO_ERROR)
        return QCoreApplication::translate("TransacoesExport", "Não foi possível salvar a planilha: %1")
            .arg(QString::fromUtf8(lxw_strerror(error)));
    return std::nullopt;
}

} // namespace TransacoesExport
