#pragma once

#include "services/PagamentoRecords.h"

#include <QDate>
#include <QList>
#include <QString>

// The transactions on screen as an Office Open XML workbook: one sheet
// "Dados", a header row and one row per transaction.
namespace TransacoesExport {
// "transacoes_pagamento_2026-03-05.xlsx", from the day in UTC.
QString fileName(const QDate &utcDay);
const QStringList &headers();
// Local date and time, "05/03/2026 14:07:09"; empty without a date.
QString localDateTime(const QString &isoText);
// Writes the workbook; the error text when it could not.
std::optional<QString> write(const QString &path, const QList<TransacaoPagamento> &rows);
} // namespace TransacoesExport
