#pragma once

#include <QString>

// The payment status codes the server uses, with their labels and badge hues.
namespace StatusPagamento {
inline const QString Pendente = QStringLiteral("PENDENTE");
inline const QString Processando = QStringLiteral("PROCESSANDO");
inline const QString Aprovado = QStringLiteral("APROVADO");
inline const QString Cancelado = QStringLiteral("CANCELADO");
inline const QString Estornado = QStringLiteral("ESTORNADO");
inline const QString Timeout = QStringLiteral("TIMEOUT");
inline const QString Erro = QStringLiteral("ERRO");

// The label, or the code itself when it is not one of the table.
QString label(const QString &code);
// "yellow", "blue", "green", "red", "orange", "grey"; empty for unknown codes.
QString hue(const QString &code);
// A status that ends a wait. Unknown codes never do.
bool isTerminal(const QString &code);
bool isApproved(const QString &code);
} // namespace StatusPagamento
