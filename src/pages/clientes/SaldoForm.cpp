#include "pages/clientes/SaldoForm.h"

#include "api/ApiError.h"
#include "services/FormaPagamento.h"

#include <QPointer>

SaldoForm::SaldoForm(PagamentoService &pagamentos, int codCliente, QObject *parent)
    : QObject(parent)
    , m_pagamentos(pagamentos)
    , m_codCliente(codCliente)
{
}

void SaldoForm::setAmountText(const QString &text)
{
    m_amount = Money::parse(text).value_or(Money());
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
    request.valor = m_amount;
    switch (m_method) {
    case Method::Dinheiro:
        request.formaPagamento = FormasPagamento::code(FormaPagamento::Dinheiro);
        break;
    case Method::Pix:
        request.formaPagamento = FormasPagamento::code(FormaPagamento::Pix);
        break;
    case Method::Cartao:
        request.formaPagamento = FormasPagamento::code(
            m_cardType == QLatin1String("credito") ? FormaPagamento::Credito : FormaPagamento::Debito);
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
