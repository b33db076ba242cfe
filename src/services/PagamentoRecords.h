#pragma once

#include "common/Money.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

// A charge or a payment received outside the system, as it is sent.
struct PagamentoRequest
{
    int pedidoRol = 0;
    Money valor;
    QString formaPagamento;
    int parcelas = 1;
    std::optional<QString> bandeira;   // registrations only
    std::optional<QString> observacao; // registrations only

    // A charge leaves out the brand and the note.
    QJsonObject toChargeJson() const;
    QJsonObject toRegistrationJson() const;
};

// The state of one payment transaction.
struct PagamentoStatus
{
    QString transacaoId;
    QString status;
    Money valorPago;
    QString formaPagamento;
    std::optional<QString> bandeira;
    std::optional<QString> nsuTransacao;
    std::optional<QString> codigoAutorizacao;
    QString dtaTransacao;
    std::optional<QString> dtaConfirmacao;
    std::optional<QString> mensagem;
    std::optional<QString> qrCode;      // an image address or inline image data
    std::optional<QString> qrCodeTexto; // the PIX copy-and-paste code

    static PagamentoStatus fromJson(const QJsonObject &json);
    // The record a wait ends with when the transaction never ended.
    static PagamentoStatus timedOut(const QString &transacaoId, const QDateTime &now);
    // An approval as the client records it.
    static PagamentoStatus approved(const QString &transacaoId, Money valorPago,
                                    const QString &formaPagamento, std::optional<QString> bandeira,
                                    const QDateTime &now);
};

// What an order costs, what was paid and what is still to pay.
struct ResumoPagamentoPedido
{
    Money valorTotal;
    Money valorPago;
    Money valorPendente;

    static ResumoPagamentoPedido fromJson(const QJsonObject &json);
};

// One row of the payment transaction list.
struct TransacaoPagamento
{
    QString id;
    std::optional<int> rol; // none for a credit top-up
    Money valorPago;
    QString formaPagamento;
    QString desFormaPagamento;
    QString bandeira;
    std::optional<int> parcelas;
    QString status;
    QString desStatus;
    QString dtaTransacao;
    QString dtaConfirmacao;
    QString nsuTransacao;
    QString codigoAutorizacao;
    QString idTransacaoExterna;
    QString updatedBy;
    QString observacao; // from the metadata

    static TransacaoPagamento fromJson(const QJsonObject &json);
    bool isTopUp() const { return !rol; }
    // The server's display texts when given, else the codes.
    QString formaText() const { return desFormaPagamento.isEmpty() ? formaPagamento : desFormaPagamento; }
    QString statusText() const { return desStatus.isEmpty() ? status : desStatus; }
};

// Client time stamps: UTC with milliseconds and a trailing "Z".
QString utcStamp(const QDateTime &moment);
