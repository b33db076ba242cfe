#pragma once

#include "common/Money.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// One line of an unfinished order: a piece, or a weight lot (code 0).
struct PedidoDraftProduto
{
    int codProduto = 0;
    QString desProduto;
    QString marca;
    Money preco;
    QString cor;
    QString descricaoCor;
    QString urlFoto;
    QString flgTipoServico;
    std::optional<qint64> pesoGramas; // lots only
    std::optional<Money> precoKg;     // lots only

    bool operator==(const PedidoDraftProduto &) const = default;
};

// An order being entered, kept so that it survives leaving the screen or the
// program: on the server while it takes drafts, else on this machine.
struct PedidoDraft
{
    std::optional<int> codCliente;
    std::optional<int> codEndereco; // only for delivery with a chosen address
    std::optional<int> codTabelacao;
    QString flgSituacaoPedido;
    QString flgFormaEntrega;
    QString flgSituacaoPagamento;
    QDate dtaPrazo; // invalid without one
    QList<PedidoDraftProduto> produtos;

    // Neither a customer nor a line: never offered back.
    bool isEmpty() const { return !codCliente && produtos.isEmpty(); }
    QJsonObject toJson() const;
    static PedidoDraft fromJson(const QJsonObject &json);
    // The draft kept as text on this machine; none when the text is no JSON
    // object or holds an empty draft.
    static std::optional<PedidoDraft> fromStoredText(const QString &text);
    bool operator==(const PedidoDraft &) const = default;
};
