#pragma once

#include "common/Money.h"
#include "services/PagamentoService.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>

// The credit top-up dialog without its widgets: amount, how the money came
// in, the card's type and brand, and the request.
class SaldoForm final : public QObject
{
    Q_OBJECT

public:
    enum class Method
    {
        Dinheiro,
        Pix,
        Cartao
    };

    SaldoForm(PagamentoService &pagamentos, int codCliente, QObject *parent = nullptr);
    ~SaldoForm() override;

    // Read with the money rules; empty or unreadable text counts as zero.
    void setAmountText(const QString &text);
    Money amount() const { return m_amount; }
    void setMethod(Method method);
    Method method() const { return m_method; }
    void setCardType(const QString &type); // "debito" or "credito"
    const QString &cardType() const { return m_cardType; }
    void setBrand(const QString &brand); // empty: not informed
    const QString &brand() const { return m_brand; }

    bool isRunning() const { return m_running; }
    const QString &error() const { return m_error; }
    bool canConfirm() const { return (!m_unconfirmedKey.isEmpty() || m_amount > Money()) && !m_running; }
    // The request as it goes to the server.
    AdicionarSaldoRequest request() const;
    enum class Outcome
    {
        Added,
        Failed,
        // No answer: the top-up stays as confirmed, unchangeable, until the
        // server tells (settledLater); a new confirmation sends it again
        // under the same key.
        Waiting
    };
    QCoro::Task<Outcome> confirm();
    bool isUnconfirmed() const { return !m_unconfirmedKey.isEmpty(); }
    // What the dialog says while the top-up waits for the server; empty otherwise.
    QString waitingNote() const;

Q_SIGNALS:
    void changed();
    // The answer to an unconfirmed top-up came in the outbox's own send.
    void settledLater(bool added);

private:
    PagamentoService &m_pagamentos;
    int m_codCliente;
    Money m_amount;
    Method m_method = Method::Dinheiro;
    QString m_cardType = QStringLiteral("debito");
    QString m_brand;
    bool m_running = false;
    QString m_error;
    QByteArray m_unconfirmedKey;
    AdicionarSaldoRequest m_unconfirmedRequest;
};
