/*
 * Maps a product between server JSON and the body a create or update sends. The price is kept
 * exactly as read, so an unchanged price goes back unaltered.
 */
#include "services/Produto.h"

Produto Produto::fromJson(const QJsonObject &json)
{
    Produto produto;
    produto.codProduto = json.value(QStringLiteral("codProduto")).toInt();
    produto.desProduto = json.value(QStringLiteral("desProduto")).toString();
    // A price that is missing, null or not a number leaves precoPadrao empty and precoPadraoLido
    // undefined.
    if (const QJsonValue price = json.value(QStringLiteral("precoPadrao")); price.isDouble()) {
        produto.precoPadrao = Money::fromJson(price);
        produto.precoPadraoLido = price;
    }
    produto.urlImagem = json.value(QStringLiteral("urlImagem")).toString();
    produto.isActive = json.value(QStringLiteral("isActive")).toString(QStringLiteral("Y"));
    return produto;
}

QJsonObject Produto::toBody() const
{
    QJsonObject body{{QStringLiteral("desProduto"), desProduto},
                     {QStringLiteral("urlImagem"), urlImagem},
                     {QStringLiteral("isActive"), isActive}};
    if (precoPadrao) {
        // If the current amount still equals what the read value converts to, the original JSON
        // number is sent. Otherwise the Money's own JSON is sent.
        const bool asRead = precoPadraoLido.isDouble() && Money::fromJson(precoPadraoLido) == *precoPadrao;
        body.insert(QStringLiteral("precoPadrao"), asRead ? precoPadraoLido : precoPadrao->toJson());
    }
    return body;
}
