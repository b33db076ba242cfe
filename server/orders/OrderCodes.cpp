/*
 * Maps order, payment, delivery, service, change-type and stage codes to display texts through
 * static hash tables built on first call. It also holds the fixed code sets and the per-service
 * stage sequences that input checks and stage progression read. Every text lookup goes through
 * lookup, which gives back the code itself when a table lacks it, so an unknown code shows raw
 * rather than as an empty text. nextStage builds on stageSequence, and statusesMatching builds on
 * statusText.
 */
#include "orders/OrderCodes.h"

#include <QHash>

namespace OrderCodes {

namespace {
QString lookup(const QHash<QString, QString> &table, const QString &code)
{
    // Example: statusText("X") answers "X".
    return table.value(code, code);
}
} // namespace

// Status and payment both use "C", and status and delivery both use "E"; separate tables keep
// their texts apart, so the caller must pick the function by field.
QString statusText(const QString &code)
{
    static const QHash<QString, QString> texts{{kEstoque, QStringLiteral("Estoque")},
                                               {kSaida, QStringLiteral("Saída")},
                                               {kCancelado, QStringLiteral("Cancelado")}};
    return lookup(texts, code);
}

QString paymentText(const QString &code)
{
    static const QHash<QString, QString> texts{{kPendente, QStringLiteral("Pendente")},
                                               {kConcluido, QStringLiteral("Concluído")},
                                               {kIncompleto, QStringLiteral("Incompleto")}};
    return lookup(texts, code);
}

QString deliveryText(const QString &code)
{
    static const QHash<QString, QString> texts{{kRetirada, QStringLiteral("Retirada")},
                                               {kEntrega, QStringLiteral("Entrega")},
                                               {kNaoSeAplica, QStringLiteral("Não se aplica")}};
    return lookup(texts, code);
}

QString serviceText(const QString &code)
{
    static const QHash<QString, QString> texts{
        {QStringLiteral("LS"), QStringLiteral("Lavagem Simples (ou Água)")},
        {QStringLiteral("SE"), QStringLiteral("Lavagem a Seco")},
        {QStringLiteral("AP"), QStringLiteral("Apenas Passadoria")},
        {QStringLiteral("LP"), QStringLiteral("Lavagem + Passadoria")}};
    return lookup(texts, code);
}

QString changeTypeText(const QString &type)
{
    static const QHash<QString, QString> texts{{kChangeStatus, QStringLiteral("Status do Pedido")},
                                               {kChangePayment, QStringLiteral("Situação de Pagamento")},
                                               {kChangeDelivery, QStringLiteral("Forma de Entrega")},
                                               {kChangeTotal, QStringLiteral("Valor Total")}};
    return lookup(texts, type);
}

QString stageText(const QString &code, const QString &language)
{
    // Any language other than exactly "en", such as "EN" or "en-US", gets the Portuguese texts.
    static const QHash<QString, QString> pt{{QStringLiteral("R"), QStringLiteral("Recebido")},
                                            {QStringLiteral("L"), QStringLiteral("Lavando")},
                                            {QStringLiteral("S"), QStringLiteral("Secando")},
                                            {QStringLiteral("A"), QStringLiteral("Passando")},
                                            {QStringLiteral("P"), QStringLiteral("Pronto")}};
    static const QHash<QString, QString> en{{QStringLiteral("R"), QStringLiteral("Received")},
                                            {QStringLiteral("L"), QStringLiteral("Washing")},
                                            {QStringLiteral("S"), QStringLiteral("Drying")},
                                            {QStringLiteral("A"), QStringLiteral("Ironing")},
                                            {QStringLiteral("P"), QStringLiteral("Ready")}};
    return lookup(language == u"en" ? en : pt, code);
}

// The same four codes as serviceText's keys; PedidoInput accepts a flgTipoServico only from this
// set.
const QSet<QString> &serviceTypes()
{
    static const QSet<QString> types{QStringLiteral("LS"), QStringLiteral("SE"), QStringLiteral("AP"),
                                     QStringLiteral("LP")};
    return types;
}

// PedidoInput keeps descricaoCor only for OUTRA.
const QSet<QString> &colours()
{
    static const QSet<QString> codes{
        QStringLiteral("BRANCO"),     QStringLiteral("PRETO"),    QStringLiteral("AZUL_MARINHO"),
        QStringLiteral("AZUL_CLARO"), QStringLiteral("VERMELHO"), QStringLiteral("VERDE"),
        QStringLiteral("AMARELO"),    QStringLiteral("ROSA"),     QStringLiteral("CINZA"),
        QStringLiteral("MARROM"),     QStringLiteral("BEGE"),     QStringLiteral("LARANJA"),
        QStringLiteral("ROXO"),       QStringLiteral("OUTRA")};
    return codes;
}

const QStringList &changeTypes()
{
    static const QStringList types{kChangeStatus, kChangePayment, kChangeDelivery, kChangeTotal};
    return types;
}

const QStringList &stages()
{
    // Lists every stage, including A, which LS and SE skip.
    static const QStringList codes{QStringLiteral("R"), QStringLiteral("L"), QStringLiteral("S"),
                                   QStringLiteral("A"), QStringLiteral("P")};
    return codes;
}

QStringList stageSequence(const QString &serviceType)
{
    // Each sequence starts at R and ends at P. An unknown service type gets an empty list from
    // QHash::value.
    static const QHash<QString, QStringList> sequences{
        {QStringLiteral("LS"),
         {QStringLiteral("R"), QStringLiteral("L"), QStringLiteral("S"), QStringLiteral("P")}},
        {QStringLiteral("SE"), {QStringLiteral("R"), QStringLiteral("L"), QStringLiteral("P")}},
        {QStringLiteral("AP"), {QStringLiteral("R"), QStringLiteral("A"), QStringLiteral("P")}},
        {QStringLiteral("LP"),
         {QStringLiteral("R"), QStringLiteral("L"), QStringLiteral("A"), QStringLiteral("P")}},
    };
    return sequences.value(serviceType);
}

QString nextStage(const QString &serviceType, const QString &current)
{
    const QStringList sequence = stageSequence(serviceType);
    const qsizetype at = sequence.indexOf(current);
    // Example: LP at "L" is index 1, so the answer is "A". LP at "P" is index 3, and 4 >= 4 gives
    // empty. LS at "A" is not found (-1), so it also gives empty.
    return at < 0 || at + 1 >= sequence.size() ? QString() : sequence.at(at + 1);
}

QStringList statusesMatching(const QString &text)
{
    // Trimmed and lowercased; a blank search matches no codes rather than all of them.
    const QString needle = text.trimmed().toLower();
    QStringList codes;
    if (needle.isEmpty())
        return codes;
    for (const QString &code : {kEstoque, kSaida, kCancelado}) {
        // Example: "s" matches E through "estoque" and S through its code; "cancelado" has no s,
        // so the answer is ["E", "S"].
        if (code.toLower() == needle || statusText(code).toLower().contains(needle))
            codes << code;
    }
    return codes;
}

} // namespace OrderCodes
