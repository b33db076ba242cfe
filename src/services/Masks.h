#pragma once

#include <QString>

// The input masks of documents, phones and postal codes. Each keeps only the
// digits and formats them once there are enough; with fewer the bare digits
// stay, and digits beyond the pattern follow it unchanged.
namespace Masks {
QString digitsOf(const QString &text);
QString cpf(const QString &text);   // 000.000.000-00
QString cnpj(const QString &text);  // 00.000.000/0000-00
QString phone(const QString &text); // (00) 00000-0000
QString cep(const QString &text);   // 00000-000
} // namespace Masks
