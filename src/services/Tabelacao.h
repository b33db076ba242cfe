#pragma once

#include "common/Money.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// One product row of a price table.
struct TabelacaoProduto
{
    int codProduto = 0;
    QString desProduto;
    std::optional<Money> precoTabelacao; // the table's price; absent or null falls back
    std::optional<Money> precoPadrao;    // the product's own price
    // The answer named the table's price, even as null: the row then has
    // its own price (null counting as 0) instead of the product's.
    bool precoTabelacaoGiven = false;

    static TabelacaoProduto fromJson(const QJsonObject &json);
    // As the client writes it: codProduto, codTabelacao and precoTabelacao.
    QJsonObject toWriteJson(int codTabelacao) const;
};

// A price table: its own prices for products and a price per kilogram.
struct Tabelacao
{
    int codTabelacao = 0;
    QString desTabelacao;
    std::optional<Money> precoTotalKg;
    QString flgTipo = QStringLiteral("A"); // "A" Avulso, "C" Crédito
    QString observacao;
    QString isActive = QStringLiteral("Y");
    QList<TabelacaoProduto> lstProdutos;

    static Tabelacao fromJson(const QJsonObject &json);
    // The five fields a create or update sends.
    QJsonObject toBody() const;
    // The table's price for a product, else the product's own, else 0.
    Money resolvePreco(int codProduto, std::optional<Money> precoPadrao) const;
};
