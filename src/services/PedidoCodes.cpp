/*
 * Maps order flag codes to translated labels through small static tables of code and label rows.
 * lookUp scans a table in order; on a miss it returns the server's description, else the raw code.
 * The two service-type lookups reverse that priority: a non-empty server text wins before the
 * table is consulted, and an empty code is treated as "LS". The same tables also supply the code
 * lists for filters. The rest covers the status moves allowed from each status, rendering of
 * change-log values, the garment colour list and ROL padding.
 */
#include "services/PedidoCodes.h"

#include "common/Money.h"

#include <QCoreApplication>

namespace PedidoCodes {

namespace {

// Both pointers refer to string literals. label holds the untranslated source text marked with
// QT_TRANSLATE_NOOP, so the translation happens at each lookup.
struct Row
{
    const char *code;
    const char *label;
};

// The context must be "PedidoCodes", the same as in the QT_TRANSLATE_NOOP markers, or no
// translation is found and the source text comes back.
QString translate(const char *text)
{
    return QCoreApplication::translate("PedidoCodes", text);
}

// A table hit always wins over the server text: situacaoPedido("E", "x") gives the translated
// "Estoque". situacaoPedido("X", "Extraviado") gives "Extraviado", and situacaoPedido("X") gives
// "X".
template<std::size_t N>
QString lookUp(const Row (&table)[N], const QString &code, const QString &serverText)
{
    for (const Row &row : table) {
        if (code == QLatin1String(row.code))
            return translate(row.label);
    }
    return serverText.isEmpty() ? code : serverText;
}

// The codes come back in table order, untranslated.
template<std::size_t N>
QStringList codes(const Row (&table)[N])
{
    QStringList list;
    for (const Row &row : table)
        list << QLatin1String(row.code);
    return list;
}

const Row situacaoPedidoRows[] = {
    {"E", QT_TRANSLATE_NOOP("PedidoCodes", "Estoque")},
    {"S", QT_TRANSLATE_NOOP("PedidoCodes", "Saída")},
    {"C", QT_TRANSLATE_NOOP("PedidoCodes", "Cancelado")},
};
const Row situacaoPagamentoRows[] = {
    {"P", QT_TRANSLATE_NOOP("PedidoCodes", "Pendente")},
    {"C", QT_TRANSLATE_NOOP("PedidoCodes", "Concluído")},
    {"I", QT_TRANSLATE_NOOP("PedidoCodes", "Incompleto")},
};
const Row formaEntregaRows[] = {
    {"R", QT_TRANSLATE_NOOP("PedidoCodes", "Retirada")},
    {"E", QT_TRANSLATE_NOOP("PedidoCodes", "Entrega")},
    {"N", QT_TRANSLATE_NOOP("PedidoCodes", "Não se aplica")},
};
const Row tipoServicoRows[] = {
    {"LS", QT_TRANSLATE_NOOP("PedidoCodes", "Lavagem Simples (ou Agua)")},
    {"SE", QT_TRANSLATE_NOOP("PedidoCodes", "Lavagem a Seco")},
    {"AP", QT_TRANSLATE_NOOP("PedidoCodes", "Apenas Passadoria")},
    {"LP", QT_TRANSLATE_NOOP("PedidoCodes", "Lavagem + Passadoria")},
};
// The receipt's table matches the screen table except for the accent in the "LS" label.
const Row tipoServicoReciboRows[] = {
    {"LS", QT_TRANSLATE_NOOP("PedidoCodes", "Lavagem Simples (ou Água)")},
    {"SE", QT_TRANSLATE_NOOP("PedidoCodes", "Lavagem a Seco")},
    {"AP", QT_TRANSLATE_NOOP("PedidoCodes", "Apenas Passadoria")},
    {"LP", QT_TRANSLATE_NOOP("PedidoCodes", "Lavagem + Passadoria")},
};
const Row tipoAlteracaoRows[] = {
    {"STATUS_PEDIDO", QT_TRANSLATE_NOOP("PedidoCodes", "Status do Pedido")},
    {"STATUS_PAGAMENTO", QT_TRANSLATE_NOOP("PedidoCodes", "Situação de Pagamento")},
    {"STATUS_FORMA_ENTREGA", QT_TRANSLATE_NOOP("PedidoCodes", "Forma de Entrega")},
    {"VALOR_TOTAL", QT_TRANSLATE_NOOP("PedidoCodes", "Valor Total")},
};

// An order line with no service code is treated as simple washing.
QString serviceCode(const QString &code)
{
    return code.isEmpty() ? QStringLiteral("LS") : code;
}

} // namespace

QString situacaoPedido(const QString &code, const QString &serverText)
{
    return lookUp(situacaoPedidoRows, code, serverText);
}

QString situacaoPagamento(const QString &code, const QString &serverText)
{
    return lookUp(situacaoPagamentoRows, code, serverText);
}

QString formaEntrega(const QString &code, const QString &serverText)
{
    return lookUp(formaEntregaRows, code, serverText);
}

QString tipoServico(const QString &code, const QString &serverText)
{
    // lookUp gets an empty server text here, so an unknown non-empty code comes back as itself.
    // tipoServico("", "") gives the translated "Lavagem Simples (ou Agua)".
    return serverText.isEmpty() ? lookUp(tipoServicoRows, serviceCode(code), {}) : serverText;
}

QString tipoServicoRecibo(const QString &code, const QString &serverText)
{
    return serverText.isEmpty() ? lookUp(tipoServicoReciboRows, serviceCode(code), {}) : serverText;
}

QString tipoAlteracao(const QString &code, const QString &serverText)
{
    return lookUp(tipoAlteracaoRows, code, serverText);
}

QStringList situacaoPedidoCodes()
{
    return codes(situacaoPedidoRows);
}

QStringList situacaoPagamentoCodes()
{
    return codes(situacaoPagamentoRows);
}

QStringList formaEntregaCodes()
{
    return codes(formaEntregaRows);
}

QStringList nextStatuses(const QString &from)
{
    // Only "E" has moves, to "S" or "C"; "S", "C" and any other code give an empty list, so those
    // statuses are final.
    if (from == QLatin1String("E"))
        return {QStringLiteral("S"), QStringLiteral("C")};
    return {};
}

QString changeValue(const QString &tipoAlteracao, const QString &value)
{
    if (value.isEmpty())
        return QStringLiteral("—");
    if (tipoAlteracao == QLatin1String("STATUS_PEDIDO"))
        return situacaoPedido(value);
    if (tipoAlteracao == QLatin1String("STATUS_PAGAMENTO"))
        return situacaoPagamento(value);
    if (tipoAlteracao == QLatin1String("STATUS_FORMA_ENTREGA"))
        return formaEntrega(value);
    if (tipoAlteracao == QLatin1String("VALOR_TOTAL")) {
        bool numeric = false;
        const double reais = value.toDouble(&numeric);
        if (numeric)
            return Money::fromReais(reais).toString();
    }
    return value;
}

const QList<CorPeca> &coresPeca()
{
    // As a function-local static, the list is built on the first call and translated with the
    // language active then; later language changes do not reach these labels.
    static const QList<CorPeca> cores{
        {QStringLiteral("BRANCO"), translate(QT_TRANSLATE_NOOP("PedidoCodes", "Branco")), QStringLiteral("#F5F5F5")},
        {QStringLiteral("PRETO"), translate(QT_TRANSLATE_NOOP("PedidoCodes", "Preto")), QStringLiteral("#1F2933")},
        {QStringLiteral("AZUL_MARINHO"), translate(QT_TRANSLATE_NOOP("PedidoCodes", "Azul Marinho")),
         QStringLiteral("#1D2A4A")},
        {QStringLiteral("AZUL_CLARO"), translate(QT_TRANSLATE_NOOP("PedidoCodes", "Azul Claro")),
         QStringLiteral("#7FB3FF")},
        {QStringLiteral("VERMELHO"), translate(QT_TRANSLATE_NOOP("PedidoCodes", "Vermelho")),
         QStringLiteral("#E53935")},
        {QStringLiteral("VERDE"), translate(QT_TRANSLATE_NOOP("PedidoCodes", "Verde")), QStringLiteral("#43A047")},
        {QStringLiteral("AMARELO"), translate(QT_TRANSLATE_NOOP("PedidoCodes", "Amarelo")),
         QStringLiteral("#F4D03F")},
        {QStringLiteral("ROSA"), translate(QT_TRANSLATE_NOOP("PedidoCodes", "Rosa")), QStringLiteral("#F06292")},
        {QStringLiteral("CINZA"), translate(QT_TRANSLATE_NOOP("PedidoCodes", "Cinza")), QStringLiteral("#9E9E9E")},
        {QStringLiteral("MARROM"), translate(QT_TRANSLATE_NOOP("PedidoCodes", "Marrom")), QStringLiteral("#8D6E63")},
        {QStringLiteral("BEGE"), translate(QT_TRANSLATE_NOOP("PedidoCodes", "Bege")), QStringLiteral("#D7CCC8")},
        {QStringLiteral("LARANJA"), translate(QT_TRANSLATE_NOOP("PedidoCodes", "Laranja")),
         QStringLiteral("#F57C00")},
        {QStringLiteral("ROXO"), translate(QT_TRANSLATE_NOOP("PedidoCodes", "Roxo")), QStringLiteral("#7E57C2")},
        {QStringLiteral("OUTRA"), translate(QT_TRANSLATE_NOOP("PedidoCodes", "Outra")), QStringLiteral("#CCCCCC")},
    };
    return cores;
}

QString corPeca(const QString &code)
{
    // A linear scan over the fixed list; a code with no match comes back unchanged.
    for (const CorPeca &cor : coresPeca()) {
        if (cor.code == code)
            return cor.label;
    }
    return code;
}

QString rolPadded(int rol)
{
    // The number is zero-filled to width 6, so 123 gives "#000123", while 1234567 keeps all seven
    // digits.
    return QStringLiteral("#%1").arg(rol, 6, 10, QLatin1Char('0'));
}

} // namespace PedidoCodes
