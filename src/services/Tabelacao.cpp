/*
 * Converts price tables and their product rows between server JSON and the bodies writes send. It
 * also picks the price a product gets under a table. Amounts go through optionalMoney, so an
 * absent, null or non-numeric value becomes no price rather than zero.
 */
#include "services/Tabelacao.h"

#include <QJsonArray>

namespace {
std::optional<Money> optionalMoney(const QJsonObject &json, const char *key)
{
    const QJsonValue value = json.value(QLatin1String(key));
    return value.isDouble() ? std::optional<Money>(Money::fromJson(value)) : std::nullopt;
}
} // namespace

TabelacaoProduto TabelacaoProduto::fromJson(const QJsonObject &json)
{
    // The last field records whether the precoTabelacao key was present at all. A row carrying
    // null can therefore be told apart from one without the key.
    return {json.value(QStringLiteral("codProduto")).toInt(),
            json.value(QStringLiteral("desProduto")).toString(), optionalMoney(json, "precoTabelacao"),
            optionalMoney(json, "precoPadrao"), json.contains(QStringLiteral("precoTabelacao"))};
}

QJsonObject TabelacaoProduto::toWriteJson(int codTabelacao) const
{
    return {{QStringLiteral("codProduto"), codProduto},
            {QStringLiteral("codTabelacao"), codTabelacao},
            {QStringLiteral("precoTabelacao"), precoTabelacao ? precoTabelacao->toJson() : QJsonValue()}};
}

Tabelacao Tabelacao::fromJson(const QJsonObject &json)
{
    Tabelacao tabela;
    tabela.codTabelacao = json.value(QStringLiteral("codTabelacao")).toInt();
    tabela.desTabelacao = json.value(QStringLiteral("desTabelacao")).toString();
    tabela.precoTotalKg = optionalMoney(json, "precoTotalKg");
    // A missing or non-string flgTipo becomes "A", and isActive becomes "Y".
    tabela.flgTipo = json.value(QStringLiteral("flgTipo")).toString(QStringLiteral("A"));
    tabela.observacao = json.value(QStringLiteral("observacao")).toString();
    tabela.isActive = json.value(QStringLiteral("isActive")).toString(QStringLiteral("Y"));
    for (const QJsonValue &row : json.value(QStringLiteral("lstProdutos")).toArray())
        tabela.lstProdutos.append(TabelacaoProduto::fromJson(row.toObject()));
    return tabela;
}

QJsonObject Tabelacao::toBody() const
{
    QJsonObject body{{QStringLiteral("desTabelacao"), desTabelacao},
                     {QStringLiteral("flgTipo"), flgTipo},
                     {QStringLiteral("observacao"), observacao},
                     {QStringLiteral("isActive"), isActive}};
    if (precoTotalKg)
        body.insert(QStringLiteral("precoTotalKg"), precoTotalKg->toJson());
    return body;
}

Money Tabelacao::resolvePreco(int codProduto, std::optional<Money> precoPadrao) const
{
    // The first row for the product that has a table price wins; rows without a price are skipped.
    // Otherwise the default price is used, or Money() when that is absent too. For example, rows
    // {5: no price} with precoPadrao 10 give 10 for product 5.
    for (const TabelacaoProduto &row : lstProdutos) {
        if (row.codProduto == codProduto && row.precoTabelacao)
            return *row.precoTabelacao;
    }
    return precoPadrao.value_or(Money());
}
