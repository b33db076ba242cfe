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
    // The price exactly as read: it may carry a third decimal that whole
    // cents cannot hold, and an unedited price goes back as it came.
    QJsonValue precoPadraoLido;
    QString urlImagem;
    QString isActive = QStringLiteral("Y");

    static Produto fromJson(const QJsonObject &json);
    // The fields a create or update sends; no price key when there is no
    // price. The price read goes back as read while it is the same amount.
    QJsonObject toBody() const;
};
