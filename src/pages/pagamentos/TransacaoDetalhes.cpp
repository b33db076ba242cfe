/*
 * Turns one payment transaction into the six caption and value pairs its details dialog shows,
 * always in the same order. Captions are translated in the "TransacaoDetalhes" context.
 */
#include "pages/pagamentos/TransacaoDetalhes.h"

#include <QCoreApplication>

namespace TransacaoDetalhes {

QList<Row> rows(const TransacaoPagamento &transacao)
{
    const auto tr = [](const char *text) {
        return QCoreApplication::translate("TransacaoDetalhes", text);
    };
    // A top-up has no order, so its order and note rows get fixed texts instead of rol and
    // observacao.
    const bool topUp = transacao.isTopUp();
    const QString note = transacao.observacao.trimmed();
    return {
        {tr("ID da transação"), transacao.id},
        {tr("Tipo da transação"), topUp ? tr("Recarga de saldo") : tr("Pagamento de pedido")},
        {tr("Pedido (ROL)"), topUp ? tr("Sem pedido") : QString::number(*transacao.rol)},
        {tr("Status"), transacao.statusText()},
        {tr("Forma"), transacao.formaText()},
        {tr("Observação"), topUp ? tr("Recarga de saldo") : (note.isEmpty() ? QStringLiteral("—") : note)}};
}

} // namespace TransacaoDetalhes
