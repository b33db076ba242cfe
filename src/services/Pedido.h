#pragma once

#include "common/Money.h"
#include "services/Cliente.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

// One line of an order: a piece, or a lot of mixed clothes charged by weight
// (a line without a product code).
struct PedidoProduto
{
    int rol = 0;
    int item = 0; // from 1; the line's position when the server leaves it out
    int codProduto = 0;
    QString desProduto;
    QString nome;
    QString marca;
    QString cor;
    QString descricaoCor;
    QString urlFoto;
    QString flgTipoServico;
    QString desFlgTipoServico;
    Money preco; // preco, else precoPadrao
    int quantidade = 1;
    std::optional<double> peso; // kilograms, weight lots only
    std::optional<Money> precoKg;
    QString flgEtapa = QStringLiteral("R");
    QString isActive;

    // position is the 1-based place of the line in its order.
    static PedidoProduto fromJson(const QJsonObject &json, int position);
    bool isPesagem() const { return codProduto == 0; }
};

// An order as the server reads it back.
struct Pedido
{
    int rol = 0;
    // An order kept on this counter while the server was away: the number it
    // is known by until the server gives its ROL, and the key it waits under.
    int provisional = 0;
    QByteArray pendingKey;
    int codCliente = 0; // the order's own, else the one in cliente
    QString nomeCliente; // the order's own, else the name in cliente
    std::optional<Cliente> cliente;
    std::optional<int> codEndereco;
    std::optional<int> codTabelacao;
    Money valorTotal; // valorTotal, else valor
    QString dtaEmissao;
    QString dtaPrazo;
    QString dtaConclusao;
    QString flgSituacaoPedido;
    QString desFlgSituacaoPedido;
    QString flgSituacaoPagamento;
    QString desFlgSituacaoPagamento;
    QString flgFormaEntrega;
    QString desFlgFormaEntrega;
    QString observacao;
    QString isActive;
    QList<PedidoProduto> lstProdutos;
    QString createdAt;
    QString updatedAt;
    QString updatedBy;

    static Pedido fromJson(const QJsonObject &json);
    // The code in cliente (0 without one).
    int clienteCodigo() const { return cliente ? cliente->codCliente : 0; }
    // The sum of the lines' prices.
    Money somaItens() const;
};

// The order total as list rows carry it: valorTotal, else valor.
Money pedidoTotal(const QJsonObject &json);
// A date-time of the server (ISO 8601, with or without zone) in local time;
// invalid when empty or unreadable.
QDateTime serverDateTime(const QString &text);

Q_DECLARE_METATYPE(Pedido)
