#pragma once

#include "ScriptedHttpPeer.h"

#include <QJsonObject>
#include <QMap>

// A second server for the tests, written from the server interface alone and
// not from the reference server: it answers the order road's reads and writes
// (sign-in, customers, products, price tables, orders, drafts, payments) in the
// other shapes the interface allows, so the client cannot lean on the habits of
// the one server it is usually tested against:
// - a read by key answers its record as the one object in `data` (a price
//   table, which the interface reads bare, excepted), a create as a list of
//   one; a draft is read as a list of one and created with its id only inside
//   `data`;
// - envelopes often come without `success`; payment answers are bare records;
// - records use the alternative names they accept (an order's `valor` and its
//   `cliente`, an item's `nome` and `urlImagem`, a user's `username`, an option
//   row's `code` without `recordId`);
// - lists report `pageNum` and `itemsPerPage` without any total;
// - page flags are in lower case; a price-table row has a null price.
// Everything lives in memory; each list holds more than one page of ten.
class OtherShapesPeer final
{
public:
    static constexpr int kRecords = 12; // records of each list
    static constexpr int kFirstCliente = 101;
    static constexpr int kFirstProduto = 201;
    static constexpr int kTabela = 301;
    static constexpr int kFirstRol = 5001;
    // The product whose price in the table is null, and its standard price.
    static constexpr int kProdutoSemPreco = kFirstProduto + 1;
    static constexpr qint64 kPrecoPadraoCents = 2250;
    // A manual payment of this amount or more is refused with success false.
    static constexpr qint64 kRefusedFromCents = 100000;
    static inline const QString kRefusal = QStringLiteral("Pagamento recusado pela operadora");

    OtherShapesPeer();

    QString baseUrl() const { return m_peer.baseUrl(); }
    const QList<ScriptedHttpPeer::Request> &requests() const { return m_peer.requests(); }
    // The last request of this method whose path begins so.
    const ScriptedHttpPeer::Request *lastRequest(const QByteArray &method, const QByteArray &pathStart) const;
    const QMap<int, QJsonObject> &drafts() const { return m_drafts; }

private:
    using Request = ScriptedHttpPeer::Request;
    using Response = ScriptedHttpPeer::Response;

    Response answer(const Request &request);
    Response answerClientes(const Request &request, const QStringList &rest);
    Response answerPedidos(const Request &request, const QStringList &rest);
    Response answerDrafts(const Request &request, const QStringList &rest);
    Response answerPagamentos(const Request &request, const QStringList &rest);
    static Response page(const QList<QJsonObject> &records, const Request &request);
    static Response json(const QJsonValue &body, int status = 200);

    ScriptedHttpPeer m_peer;
    QMap<int, QJsonObject> m_clientes;
    QMap<int, QJsonObject> m_produtos;
    QJsonObject m_tabela;
    QMap<int, QJsonObject> m_pedidos;
    QMap<int, QJsonObject> m_drafts;
    int m_nextCliente = kFirstCliente + kRecords;
    int m_nextRol = kFirstRol + kRecords;
    int m_nextDraft = 1;
    int m_nextTransacao = 1;
};
