#pragma once

#include "common/Money.h"

#include <QString>
#include <optional>

// One line of the order being entered: a piece of the catalogue, or a lot of
// mixed clothes charged by weight (product code 0).
struct CartItem
{
    QString id; // "item_" and a counter; names the line on the screen only
    int codProduto = 0;
    QString desProduto;
    QString marca;
    QString cor = QStringLiteral("BRANCO");
    QString descricaoCor; // kept only while cor is "OUTRA"
    QString flgTipoServico = QStringLiteral("LS");
    Money preco; // for a lot, its total
    QString urlFoto;
    std::optional<qint64> pesoGramas; // lots only
    std::optional<Money> precoKg;     // lots only
    bool highlighted = false;

    bool isLote() const { return codProduto == 0; }
    bool operator==(const CartItem &) const = default;
};
