#pragma once

#include "common/Money.h"

#include <QJsonObject>
#include <QString>
#include <optional>

// A product or service the shop sells.
struct Produto
{
    int codProduto = 0;
    QString desProduto;
    std::optional<Money> precoPadrao;
    QString urlImagem;
    QString isActive = QStringLiteral("Y");

    static Produto fromJson(const QJsonObject &json);
    // The fields a create or update sends; no price key when there is no price.
    QJsonObject toBody() const;
};
