/*
 * Builds order and order-line records from server JSON and fills gaps from fallback fields. A
 * line's item number falls back to its position, its price to precoPadrao when preco is zero, its
 * photo to urlImagem, and its stage to "R". An order's client code and name fall back to the
 * nested cliente. The key-reading helpers in the anonymous namespace give each field its default
 * when the key is missing or has the wrong type. pedidoTotal applies the same valorTotal/valor
 * fallback to list rows, and serverDateTime turns server timestamps into local time.
 */
#include "services/Pedido.h"

#include <QJsonArray>
#include <QTimeZone>

namespace {
QString text(const QJsonObject &json, const char *key)
{
    return json.value(QLatin1String(key)).toString();
}
// A missing or non-numeric key reads as 0, so a caller cannot tell 0 from absent; optionalNumber
// keeps that difference.
int number(const QJsonObject &json, const char *key)
{
    return json.value(QLatin1String(key)).toInt();
}
std::optional<int> optionalNumber(const QJsonObject &json, const char *key)
{
    const QJsonValue value = json.value(QLatin1String(key));
    // Only a JSON number counts: null, a missing key or a numeric string such as "3" all give
    // nullopt.
    if (!value.isDouble())
        return std::nullopt;
    return value.toInt();
}
// A money field, else its fallback when absent or zero.
Money moneyOr(const QJsonObject &json, const char *key, const char *fallback)
{
    // Zero counts as absent. With preco 0 and precoPadrao 25.90 the result is 25.90; with preco 30
    // it is 30, whatever precoPadrao holds.
    const Money first = Money::fromJson(json.value(QLatin1String(key)));
    return first.isZero() ? Money::fromJson(json.value(QLatin1String(fallback))) : first;
}
} // namespace

PedidoProduto PedidoProduto::fromJson(const QJsonObject &json, int position)
{
    PedidoProduto line;
    line.rol = number(json, "rol");
    // The server's item number wins; a third line sent without "item" gets 3.
    line.item = optionalNumber(json, "item").value_or(position);
    line.codProduto = number(json, "codProduto");
    line.desProduto = text(json, "desProduto");
    line.nome = text(json, "nome");
    line.marca = text(json, "marca");
    line.cor = text(json, "cor");
    line.descricaoCor = text(json, "descricaoCor");
    line.urlFoto = text(json, "urlFoto");
    if (line.urlFoto.isEmpty())
        line.urlFoto = text(json, "urlImagem");
    line.flgTipoServico = text(json, "flgTipoServico");
    line.desFlgTipoServico = text(json, "desFlgTipoServico");
    line.preco = moneyOr(json, "preco", "precoPadrao");
    // Only a non-number falls back to 1; an explicit 0 stays 0.
    line.quantidade = optionalNumber(json, "quantidade").value_or(1);
    // peso stays nullopt unless the key holds a number, so a weight lot sent without a weight
    // keeps no peso.
    if (json.value(QLatin1String("peso")).isDouble())
        line.peso = json.value(QLatin1String("peso")).toDouble();
    // Unlike peso, the key's presence is enough here, so an explicit null still sets precoKg to
    // whatever Money::fromJson makes of it.
    if (json.contains(QLatin1String("precoKg")))
        line.precoKg = Money::fromJson(json.value(QLatin1String("precoKg")));
    const QString etapa = text(json, "flgEtapa");
    line.flgEtapa = etapa.isEmpty() ? QStringLiteral("R") : etapa;
    line.isActive = text(json, "isActive");
    return line;
}

Pedido Pedido::fromJson(const QJsonObject &json)
{
    Pedido pedido;
    pedido.rol = number(json, "rol");
    const QJsonValue cliente = json.value(QLatin1String("cliente"));
    // A null or non-object cliente leaves the optional empty, and the fallbacks below then have
    // nothing to draw on.
    if (cliente.isObject())
        pedido.cliente = Cliente::fromJson(cliente.toObject());
    pedido.codCliente = optionalNumber(json, "codCliente").value_or(0);
    // An absent or zero codCliente takes the nested one:
    // {"codCliente":0,"cliente":{"codCliente":42}} gives 42.
    if (pedido.codCliente == 0 && pedido.cliente)
        pedido.codCliente = pedido.cliente->codCliente;
    pedido.nomeCliente = text(json, "nomeCliente");
    if (pedido.nomeCliente.isEmpty() && pedido.cliente)
        pedido.nomeCliente = pedido.cliente->nome;
    pedido.codEndereco = optionalNumber(json, "codEndereco");
    pedido.codTabelacao = optionalNumber(json, "codTabelacao");
    pedido.valorTotal = pedidoTotal(json);
    pedido.dtaEmissao = text(json, "dtaEmissao");
    pedido.dtaPrazo = text(json, "dtaPrazo");
    pedido.dtaConclusao = text(json, "dtaConclusao");
    pedido.flgSituacaoPedido = text(json, "flgSituacaoPedido");
    pedido.desFlgSituacaoPedido = text(json, "desFlgSituacaoPedido");
    pedido.flgSituacaoPagamento = text(json, "flgSituacaoPagamento");
    pedido.desFlgSituacaoPagamento = text(json, "desFlgSituacaoPagamento");
    pedido.flgFormaEntrega = text(json, "flgFormaEntrega");
    pedido.desFlgFormaEntrega = text(json, "desFlgFormaEntrega");
    pedido.observacao = text(json, "observacao");
    pedido.isActive = text(json, "isActive");
    // A non-object element becomes an empty object and so a line of defaults, numbered by its
    // position from 1. provisional and pendingKey are never set here and stay at their defaults.
    const QJsonArray lines = json.value(QLatin1String("lstProdutos")).toArray();
    for (qsizetype i = 0; i < lines.size(); ++i)
        pedido.lstProdutos.append(PedidoProduto::fromJson(lines.at(i).toObject(), int(i) + 1));
    pedido.createdAt = text(json, "createdAt");
    pedido.updatedAt = text(json, "updatedAt");
    pedido.updatedBy = text(json, "updatedBy");
    return pedido;
}

Money Pedido::somaItens() const
{
    // Adds only each line's preco; quantidade, peso and precoKg take no part in the sum.
    Money sum;
    for (const PedidoProduto &line : lstProdutos)
        sum += line.preco;
    return sum;
}

Money pedidoTotal(const QJsonObject &json)
{
    return moneyOr(json, "valorTotal", "valor");
}

QDateTime serverDateTime(const QString &text)
{
    // The millisecond form is tried first, then plain ISO. A valid result is converted to local
    // time; otherwise an invalid QDateTime is returned.
    if (text.isEmpty())
        return {};
    QDateTime when = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!when.isValid())
        when = QDateTime::fromString(text, Qt::ISODate);
    return when.isValid() ? when.toLocalTime() : QDateTime();
}
