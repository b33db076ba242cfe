/*
 * Holds the conference state of one order: an entry per piece with its SKU, stage, eligibility and
 * checked flag, plus the set of entries whose check is being sent. setPedido rebuilds the entries
 * and emits redefinido. ler turns a scanned text into a Leitura and, for a Conferir result, marks
 * the entry as in flight. That entry stays in flight until concluir is called with the same rol
 * and indice; on success concluir marks it checked and emits conferido.
 */
#include "pages/producao/ConferenciaChecklist.h"

#include "services/Etapas.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>

namespace {

QString translate(const char *text)
{
    return QCoreApplication::translate("ConferenciaChecklist", text);
}

QString doisDigitos(int item)
{
    return QString::number(item).rightJustified(2, QLatin1Char('0'));
}

bool porProduto(const ConferenciaItem &entrada, const QString &codigo)
{
    // An exact match of the product code in decimal.
    return codigo == QString::number(entrada.codProduto);
}

bool porItem(const ConferenciaItem &entrada, const QString &codigo)
{
    // Both sides are padded to two digits, so "7" and "07" both match item 7. Longer text is never
    // cut, so "007" does not match.
    return doisDigitos(entrada.item) == codigo.rightJustified(2, QLatin1Char('0'));
}

bool porSku(const ConferenciaItem &entrada, const QString &codigo)
{
    // A case-insensitive substring, so part of a SKU is enough.
    return entrada.sku.contains(codigo, Qt::CaseInsensitive);
}

} // namespace

ConferenciaChecklist::ConferenciaChecklist(QObject *parent)
    : QObject(parent)
{
}

QString ConferenciaChecklist::sku(int codProduto, const QString &cor)
{
    // codProduto 12 with cor "Azul" gives "SKU-0012-A"; without a colour it gives "SKU-0012".
    QString text = QStringLiteral("SKU-") + QString::number(codProduto).rightJustified(4, QLatin1Char('0'));
    if (!cor.isEmpty())
        text += QLatin1Char('-') + cor.left(1);
    return text;
}

void ConferenciaChecklist::setPedido(const Pedido &pedido)
{
    m_rol = pedido.rol;
    m_itens.clear();
    // Sends still in flight from the previous order are dropped. Their late concluir calls fail
    // the rol check or find the index gone.
    m_enviando.clear();
    for (const PedidoProduto &peca : pedido.lstProdutos) {
        ConferenciaItem entrada;
        entrada.item = peca.item;
        entrada.codProduto = peca.codProduto;
        // The name falls back from desProduto to nome, then to "Produto <code>".
        entrada.nome = !peca.desProduto.isEmpty() ? peca.desProduto
                       : !peca.nome.isEmpty()     ? peca.nome
                                                  : translate("Produto %1").arg(peca.codProduto);
        entrada.cor = peca.cor;
        entrada.sku = sku(peca.codProduto, peca.cor);
        entrada.etapa = Etapas::etapaDe(peca);
        // A piece already at stage P counts as checked. It is eligible when checked, or when the
        // next stage of its service after the current one is P; every other piece counts as in
        // production.
        entrada.conferido = entrada.etapa == u"P";
        entrada.elegivel =
            entrada.conferido || Etapas::getProximaEtapa(Etapas::tipoServicoDe(peca), entrada.etapa) == u"P";
        m_itens.append(entrada);
    }
    Q_EMIT redefinido();
}

void ConferenciaChecklist::clear()
{
    setPedido(Pedido());
}

int ConferenciaChecklist::conferidos() const
{
    return static_cast<int>(std::count_if(m_itens.begin(), m_itens.end(),
                                          [](const ConferenciaItem &e) { return e.elegivel && e.conferido; }));
}

int ConferenciaChecklist::total() const
{
    return static_cast<int>(
        std::count_if(m_itens.begin(), m_itens.end(), [](const ConferenciaItem &e) { return e.elegivel; }));
}

int ConferenciaChecklist::emProducao() const
{
    return static_cast<int>(m_itens.size()) - total();
}

int ConferenciaChecklist::percentual() const
{
    const int all = total();
    // Two of three checked gives 66.67, rounded to 67. No eligible pieces gives 0 instead of
    // dividing by zero.
    return all == 0 ? 0 : qRound(100.0 * conferidos() / all);
}

bool ConferenciaChecklist::completo() const
{
    // An order without eligible pieces is never complete.
    return total() > 0 && conferidos() == total();
}

ConferenciaChecklist::Leitura ConferenciaChecklist::ler(const QString &texto)
{
    const QString codigo = texto.trimmed();
    // Blank input, or no order loaded, gives a default Leitura.
    if (codigo.isEmpty() || m_rol == 0)
        return {};
    // Text such as "1234-3" is read as a label for order 1234, item 3; anything else is matched as
    // a code.
    static const QRegularExpression etiqueta(QStringLiteral("^(\\d+)-(\\d+)$"));
    const QRegularExpressionMatch label = etiqueta.match(codigo);
    Leitura leitura = label.hasMatch() ? porEtiqueta(label.captured(1).toInt(), label.captured(2).toInt())
                                       : porCodigo(codigo);
    // Recording the send here makes a second scan of the same entry answer EmAndamento until
    // concluir runs.
    if (leitura.resultado == Leitura::Resultado::Conferir)
        m_enviando.insert(leitura.indice);
    return leitura;
}

ConferenciaChecklist::Leitura ConferenciaChecklist::porEtiqueta(int rol, int item) const
{
    Leitura leitura;
    if (rol != m_rol) {
        leitura.resultado = Leitura::Resultado::OutroPedido;
        leitura.mensagem =
            translate("Esta etiqueta é do pedido ROL #%1, não do pedido em conferência (ROL #%2).").arg(rol).arg(m_rol);
        return leitura;
    }
    // The first entry with this item number is the one used.
    const auto found = std::find_if(m_itens.begin(), m_itens.end(),
                                    [item](const ConferenciaItem &e) { return e.item == item; });
    if (found == m_itens.end()) {
        leitura.resultado = Leitura::Resultado::NaoEncontrado;
        leitura.mensagem = translate("Código não encontrado neste pedido.");
        return leitura;
    }
    const int indice = static_cast<int>(found - m_itens.begin());
    if (found->pendente()) {
        leitura.resultado = m_enviando.contains(indice) ? Leitura::Resultado::EmAndamento
                                                        : Leitura::Resultado::Conferir;
        leitura.indice = indice;
        leitura.item = item;
        return leitura;
    }
    // The entry is passed as checked when it is checked, and as in production when it is not
    // eligible.
    return jaConferidoOuEmProducao(found->conferido ? &*found : nullptr, found->elegivel ? nullptr : &*found);
}

ConferenciaChecklist::Leitura ConferenciaChecklist::porCodigo(const QString &codigo) const
{
    const auto casa = [&codigo](const ConferenciaItem &e) {
        return porProduto(e, codigo) || porItem(e, codigo) || porSku(e, codigo);
    };
    // The first pending match not already in flight wins, so scanning the same product code again
    // picks the next piece of that product.
    bool enviando = false;
    for (int i = 0; i < m_itens.size(); ++i) {
        const ConferenciaItem &e = m_itens.at(i);
        if (!e.pendente() || !casa(e))
            continue;
        if (m_enviando.contains(i)) {
            enviando = true;
            continue;
        }
        Leitura leitura;
        leitura.resultado = Leitura::Resultado::Conferir;
        leitura.indice = i;
        leitura.item = e.item;
        return leitura;
    }
    // Every pending match is in flight, so the result is EmAndamento with no indice.
    if (enviando) {
        Leitura leitura;
        leitura.resultado = Leitura::Resultado::EmAndamento;
        return leitura;
    }
    const ConferenciaItem *conferido = nullptr;
    const ConferenciaItem *producao = nullptr;
    // This fallback ignores SKU matches. It finds the first checked entry and the first
    // in-production entry matching by product or item code.
    for (const ConferenciaItem &e : m_itens) {
        if (!porProduto(e, codigo) && !porItem(e, codigo))
            continue;
        if (e.elegivel && e.conferido && !conferido)
            conferido = &e;
        if (!e.elegivel && !producao)
            producao = &e;
    }
    return jaConferidoOuEmProducao(conferido, producao);
}

ConferenciaChecklist::Leitura ConferenciaChecklist::jaConferidoOuEmProducao(const ConferenciaItem *conferido,
                                                                           const ConferenciaItem *producao) const
{
    Leitura leitura;
    // A checked match takes precedence over an in-production one.
    if (conferido) {
        leitura.resultado = Leitura::Resultado::JaConferido;
        leitura.mensagem = translate("Item já foi conferido");
    } else if (producao) {
        leitura.resultado = Leitura::Resultado::EmProducao;
        leitura.mensagem = translate("Este item ainda está na etapa \"%1\". Avance ele no Painel de Produção primeiro.")
                               .arg(Etapas::getEtapaLabel(producao->etapa));
    } else {
        leitura.resultado = Leitura::Resultado::NaoEncontrado;
        leitura.mensagem = translate("Código não encontrado neste pedido.");
    }
    return leitura;
}

void ConferenciaChecklist::concluir(int rol, int indice, bool sucesso)
{
    // Ignored when the order has changed, the entry was not in flight, or the index is out of
    // range. remove() ends the send either way, so after a failure the entry can be scanned again.
    if (rol != m_rol || !m_enviando.remove(indice) || indice >= m_itens.size())
        return;
    if (!sucesso)
        return;
    ConferenciaItem &e = m_itens[indice];
    e.conferido = true;
    // Setting stage P keeps the entry in line with setPedido's rule that stage P means checked.
    e.etapa = QStringLiteral("P");
    Q_EMIT conferido(indice);
}
