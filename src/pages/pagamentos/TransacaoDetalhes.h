#pragma once

#include "services/PagamentoRecords.h"

#include <QList>
#include <QString>

// What the details of one transaction show, caption and value.
namespace TransacaoDetalhes {
struct Row
{
    QString caption;
    QString value;
    bool operator==(const Row &) const = default;
};
QList<Row> rows(const TransacaoPagamento &transacao);
} // namespace TransacaoDetalhes
