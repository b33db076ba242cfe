/*
 * Turns an order being created into the body the server takes. NovoPedido::toJson writes each
 * piece with a fixed rol of 0, a quantity of 1 and pricing type T. It adds the fixed order and
 * payment situation flags, and it includes optional fields only when they are present.
 * PedidoPesagem::toJson serialises the weighed lots. Every date goes through clientDateTime.
 */
#include "services/NovoPedido.h"

#include <QJsonArray>

QJsonObject PedidoPesagem::toJson() const
{
    // Grams become kilograms as a double, so 2500 gives 2.5; an empty service type is sent as LS.
    return {{QStringLiteral("peso"), static_cast<double>(pesoGramas) / 1000.0},
            {QStringLiteral("precoKg"), precoKg.toJson()},
            {QStringLiteral("preco"), preco.toJson()},
            {QStringLiteral("flgTipoServico"), flgTipoServico.isEmpty() ? QStringLiteral("LS") : flgTipoServico}};
}

QJsonObject NovoPedido::toJson() const
{
    QJsonArray pieces;
    for (const PedidoProduto &line : produtos) {
        pieces.append(QJsonObject{
            {QStringLiteral("rol"), 0},
            {QStringLiteral("item"), line.item},
            {QStringLiteral("codProduto"), line.codProduto},
            {QStringLiteral("marca"), line.marca},
            {QStringLiteral("cor"), line.cor},
            {QStringLiteral("descricaoCor"), line.descricaoCor},
            {QStringLiteral("urlFoto"), line.urlFoto},
            {QStringLiteral("flgTipoServico"),
             line.flgTipoServico.isEmpty() ? QStringLiteral("LS") : line.flgTipoServico},
            {QStringLiteral("preco"), line.preco.toJson()},
            {QStringLiteral("quantidade"), 1},
            {QStringLiteral("tipoPrecificacao"), QStringLiteral("T")},
        });
    }
    QJsonObject body{{QStringLiteral("codCliente"), codCliente},
                     {QStringLiteral("flgSituacaoPedido"), QStringLiteral("E")},
                     {QStringLiteral("valorTotal"), valorTotal.toJson()},
                     {QStringLiteral("dtaEmissao"), clientDateTime(dtaEmissao)},
                     {QStringLiteral("flgFormaEntrega"), flgFormaEntrega},
                     {QStringLiteral("flgSituacaoPagamento"), QStringLiteral("P")},
                     {QStringLiteral("isActive"), QStringLiteral("Y")},
                     {QStringLiteral("produtos"), pieces}};
    // The address is sent only when the delivery form is E; with any other form, including the
    // default R, a set codEndereco is dropped.
    if (codEndereco && flgFormaEntrega == u"E")
        body.insert(QStringLiteral("codEndereco"), *codEndereco);
    if (codTabelacao)
        body.insert(QStringLiteral("codTabelacao"), *codTabelacao);
    if (dtaPrazo)
        body.insert(QStringLiteral("dtaPrazo"), clientDateTime(*dtaPrazo));
    // When there are no lots the pesagens key is left out entirely, not sent as an empty array.
    if (!pesagens.isEmpty()) {
        QJsonArray lots;
        for (const PedidoPesagem &lot : pesagens)
            lots.append(lot.toJson());
        body.insert(QStringLiteral("pesagens"), lots);
    }
    return body;
}

QString clientDateTime(const QDateTime &moment)
{
    // Converting to UTC first makes the ISO text end in Z, and ISODateWithMs keeps the
    // milliseconds.
    return moment.toUTC().toString(Qt::ISODateWithMs);
}
