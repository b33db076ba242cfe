#include "pages/clientes/SaldoForm.h"

#include "api/ApiError.h"

#include <QPointer>

#include <cmath>

SaldoForm::SaldoForm(PagamentoService &pagamentos, int codCliente, QObject *parent)
    : QObject(parent)
    , m_pagamentos(pagamentos)
    , m_codCliente(codCliente)
{
}

void SaldoForm::setAmountText(const QString &text)
{
    bool ok = false;
    const double amount = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    // Halves go up: 12.345 holds 12.35.
    m_cents = ok && std::isfinite(amount) ? static_cast<qint64>(std::floor(amount * 100 + 0.5 + 1e-9)) : 0;
    Q_EMIT changed();
}

void SaldoForm::setMethod(Method method)
{
    if (m_running)
        return;
    m_method = method;
    Q_EMIT changed();
}

void SaldoForm::setCardType(const QString &type)
{
    m_cardType = type;
    Q_EMIT changed();
}

void SaldoForm::setBrand(const QString &brand)
{
    m_brand = brand;
    Q_EMIT changed();
}

AdicionarSaldoRequest SaldoForm::request() const
{
    AdicionarSaldoRequest request;
    request.valor = static_cast<double>(m_cents) / 100.0;
    switch (m_method) {
    case Method::Dinheiro:
        request.formaPagamento = QStringLiteral("DINHEIRO");
        break;
    case Method::Pix:
        request.formaPagamento = QStringLiteral("PIX");
        break;
    case Method::Cartao:
        request.formaPagamento = m_cardType == QLatin1String("credito") ? QStringLiteral("CREDITO") : QStringLiteral("DEBITO");
        if (!m_brand.isEmpty())
            request.bandeira = m_brand;
        break;
    }
    return request;
}

QCoro::Task<bool> SaldoForm::confirm()
{
    if (!canConfirm())
        co_return false;
    QPointer<SaldoForm> self(this);
    m_error.clear();
    m_running = true;
    Q_EMIT changed();
    bool added = false;
    try {
        co_await m_pagamentos.adicionarSaldo(m_codCliente, request());
        added = true;
    } catch (const ApiError &error) {
        if (self)
            m_error = error.message().isEmpty() ? tr("Erro ao adicionar saldo") : error.message();
    }
    if (!self)
        co_return added;
    m_running = false;
    Q_EMIT changed();
    co_return added;
}
