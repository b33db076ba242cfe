#pragma once

#include "common/Money.h"
#include "services/Pedido.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// A lot of mixed clothes charged by weight, as a new order sends it.
struct PedidoPesagem
{
    qint64 pesoGramas = 0;
    Money precoKg;
    Money preco; // the lot's total
    QString flgTipoServico = QStringLiteral("LS");

    QJsonObject toJson() const;
};

// A new order as the server takes it: created in the shop ("E") with its
// payment pending ("P").
struct NovoPedido
{
    int codCliente = 0;
    std::optional<int> codEndereco; // only when delivered
    std::optional<int> codTabelacao;
    Money valorTotal;
    QDateTime dtaEmissao;
    std::optional<QDateTime> dtaPrazo;
    QString flgFormaEntrega = QStringLiteral("R");
    // Pieces in order, each with its item number from 1; rol, quantidade and
    // the pricing type are fixed on the way out.
    QList<PedidoProduto> produtos;
    QList<PedidoPesagem> pesagens;

    QJsonObject toJson() const;
};

// A moment as the client writes it: UTC with milliseconds and a "Z".
QString clientDateTime(const QDateTime &moment);
