#pragma once

#include <QString>
#include <optional>

// How a payment is made, with the code the server knows it by.
enum class FormaPagamento
{
    Credito,
    Debito,
    Pix,
    Dinheiro,
    Saldo
};

namespace FormasPagamento {
// "CREDITO", "DEBITO", "PIX", "DINHEIRO", "SALDO".
QString code(FormaPagamento forma);
std::optional<FormaPagamento> fromCode(const QString &code);
// The method's label, or the code itself when it is not one of ours.
QString label(const QString &code);
// A card payment, which may carry a brand.
bool isCard(FormaPagamento forma);
} // namespace FormasPagamento
