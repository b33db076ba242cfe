/*
 * Looks payment status codes up in one fixed table to get a translated label, a badge hue, and
 * whether the status ends a wait. Matching is exact and case-sensitive, so "aprovado" matches no
 * row.
 */
#include "services/StatusPagamento.h"

#include <QCoreApplication>
#include <array>

namespace {

struct Row
{
    const char *code;
    const char *label;
    const char *hue;
    bool terminal;
};

constexpr std::array kRows{
    Row{"PENDENTE", QT_TRANSLATE_NOOP("StatusPagamento", "Aguardando"), "yellow", false},
    Row{"PROCESSANDO", QT_TRANSLATE_NOOP("StatusPagamento", "Processando"), "blue", false},
    Row{"APROVADO", QT_TRANSLATE_NOOP("StatusPagamento", "Aprovado"), "green", true},
    Row{"CANCELADO", QT_TRANSLATE_NOOP("StatusPagamento", "Cancelado"), "red", true},
    Row{"ESTORNADO", QT_TRANSLATE_NOOP("StatusPagamento", "Estornado"), "orange", true},
    Row{"TIMEOUT", QT_TRANSLATE_NOOP("StatusPagamento", "Tempo Esgotado"), "grey", true},
    Row{"ERRO", QT_TRANSLATE_NOOP("StatusPagamento", "Erro"), "red", true},
};

// Scans the seven rows in order and returns null when no code matches.
const Row *find(const QString &code)
{
    for (const Row &row : kRows) {
        if (code == QLatin1String(row.code))
            return &row;
    }
    return nullptr;
}

} // namespace

namespace StatusPagamento {

QString label(const QString &code)
{
    const Row *row = find(code);
    return row ? QCoreApplication::translate("StatusPagamento", row->label) : code;
}

QString hue(const QString &code)
{
    const Row *row = find(code);
    return row ? QString::fromLatin1(row->hue) : QString();
}

bool isTerminal(const QString &code)
{
    const Row *row = find(code);
    return row && row->terminal;
}

bool isApproved(const QString &code)
{
    // Compares against the Aprovado constant directly rather than going through the table.
    return code == Aprovado;
}

} // namespace StatusPagamento
