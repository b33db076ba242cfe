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

// Masks that format as the digits are typed: each separator appears once the
// digit after it is there, and digits beyond the pattern are dropped.
QString cnpjAsTyped(const QString &text);  // 00.000.000/0000-00
QString phoneAsTyped(const QString &text); // (00) 0000-0000 or (00) 00000-0000
} // namespace Masks
