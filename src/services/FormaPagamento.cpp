/*
 * Maps each payment method to its server code and translated label through one fixed table. code,
 * fromCode and label all scan the same five rows, so a method has exactly one code and one label.
 */
#include "services/FormaPagamento.h"

#include <QCoreApplication>
#include <array>

namespace {

struct Row
{
    FormaPagamento forma;
    const char *code;
    const char *label;
};

constexpr std::array kRows{
    Row{FormaPagamento::Credito, "CREDITO", QT_TRANSLATE_NOOP("FormaPagamento", "Cartão de Crédito")},
    Row{FormaPagamento::Debito, "DEBITO", QT_TRANSLATE_NOOP("FormaPagamento", "Cartão de Débito")},
    Row{FormaPagamento::Pix, "PIX", QT_TRANSLATE_NOOP("FormaPagamento", "PIX")},
    Row{FormaPagamento::Dinheiro, "DINHEIRO", QT_TRANSLATE_NOOP("FormaPagamento", "Dinheiro")},
    Row{FormaPagamento::Saldo, "SALDO", QT_TRANSLATE_NOOP("FormaPagamento", "Saldo/Crédito")},
};

} // namespace

namespace FormasPagamento {

QString code(FormaPagamento forma)
{
    for (const Row &row : kRows) {
        if (row.forma == forma)
            return QString::fromLatin1(row.code);
    }
    // Only reached for an enum value that has no row, which gives an empty code.
    return {};
}

std::optional<FormaPagamento> fromCode(const QString &code)
{
    for (const Row &row : kRows) {
        // The comparison is exact and case-sensitive, so "pix" is not found and gives nullopt.
        if (code == QLatin1String(row.code))
            return row.forma;
    }
    return std::nullopt;
}

QString label(const QString &code)
{
    for (const Row &row : kRows) {
        if (code == QLatin1String(row.code))
            return QCoreApplication::translate("FormaPagamento", row.label);
    }
    return code;
}

bool isCard(FormaPagamento forma)
{
    return forma == FormaPagamento::Credito || forma == FormaPagamento::Debito;
}

} // namespace FormasPagamento
