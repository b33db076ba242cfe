/*
 * Holds the state of one credit top-up and submits it through PagamentoService with a key from the
 * Outbox. If a top-up's answer is lost, it stays unconfirmed: its key and request are kept, the
 * outbox watches that key, and edits are refused, so a resend repeats it exactly. The outbox's
 * settled and refused signals later end that state and report through settledLater.
 */
#include "pages/clientes/SaldoForm.h"

#include "api/ApiError.h"
#include "api/Outbox.h"
#include "services/FormaPagamento.h"

#include <QPointer>

SaldoForm::SaldoForm(PagamentoService &pagamentos, int codCliente, QObject *parent)
    : QObject(parent)
    , m_pagamentos(pagamentos)
    , m_codCliente(codCliente)
{
    Outbox &outbox = m_pagamentos.outbox();
    // Only the outbox entry with the kept key matters. Other entries, and any entry when nothing
    // is unconfirmed, are ignored.
    connect(&outbox, &Outbox::settled, this, [this](const OutboxEntry &entry) {
        if (!isUnconfirmed() || entry.key != m_unconfirmedKey)
            return;
        // Stops watching before the key is cleared, because unwatch needs it.
        m_pagamentos.outbox().unwatch(m_unconfirmedKey);
        m_unconfirmedKey.clear();
        Q_EMIT changed();
        // changed comes before settledLater, so views redraw before the dialog may accept and
        // close.
        Q_EMIT settledLater(true);
    });
    connect(&outbox, &Outbox::refused, this, [this](const OutboxEntry &entry, const QString &message) {
        if (!isUnconfirmed() || entry.key != m_unconfirmedKey)
            return;
        m_pagamentos.outbox().unwatch(m_unconfirmedKey);
        m_unconfirmedKey.clear();
        // An empty server message falls back to a generic error text.
        m_error = message.isEmpty() ? tr("Erro ao adicionar saldo") : message;
        Q_EMIT changed();
        Q_EMIT settledLater(false);
    });
}

SaldoForm::~SaldoForm()
{
    // Its outcome is told by the outbox's listener from now on.
    if (isUnconfirmed())
        m_pagamentos.outbox().unwatch(m_unconfirmedKey);
}

QString SaldoForm::waitingNote() const
{
    if (!isUnconfirmed())
        return {};
    return tr("Crédito aguardando confirmação do servidor. Ele será enviado de novo assim que o servidor "
              "responder, e não será adicionado duas vezes.");
}

void SaldoForm::setAmountText(const QString &text)
{
    if (isUnconfirmed())
        return;
    // Unparseable text becomes a default Money instead of keeping the last value.
    m_amount = Money::parse(text).value_or(Money());
    Q_EMIT changed();
}

void SaldoForm::setMethod(Method method)
{
    // Unlike the other setters, the method is also frozen while a request runs.
    if (m_running || isUnconfirmed())
        return;
    m_method = method;
    Q_EMIT changed();
}

void SaldoForm::setCardType(const QString &type)
{
    if (isUnconfirmed())
        return;
    m_cardType = type;
    Q_EMIT changed();
}

void SaldoForm::setBrand(const QString &brand)
{
    if (isUnconfirmed())
        return;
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
        // Any card type other than "credito", including empty, is sent as debit. The brand is sent
        // only when one was chosen.
        request.formaPagamento = FormasPagamento::code(
            m_cardType == QLatin1String("credito") ? FormaPagamento::Credito : FormaPagamento::Debito);
        if (!m_brand.isEmpty())
            request.bandeira = m_brand;
        break;
    }
    return request;
}

QCoro::Task<SaldoForm::Outcome> SaldoForm::confirm()
{
    // Returns Failed without touching any state when the form cannot confirm.
    if (!canConfirm())
        co_return Outcome::Failed;
    QPointer<SaldoForm> self(this);
    m_error.clear();
    m_running = true;
    Q_EMIT changed();
    // The key names this confirmation; an unconfirmed top-up goes again as it was.
    const bool again = isUnconfirmed();
    // A resend reuses the stored key and request, so the server sees the same top-up again and
    // does not add it twice.
    const QByteArray key = again ? m_unconfirmedKey : Outbox::newKey();
    const AdicionarSaldoRequest sent = again ? m_unconfirmedRequest : request();
    // A local reference keeps the service reachable if the form is deleted during the await.
    PagamentoService &pagamentos = m_pagamentos;
    Outcome outcome = Outcome::Failed;
    try {
        co_await pagamentos.adicionarSaldo(m_codCliente, sent, key);
        outcome = Outcome::Added;
        // A resend that now succeeds ends the outbox's watch on its key.
        if (self && again)
            pagamentos.outbox().unwatch(key);
        if (self)
            m_unconfirmedKey.clear();
    } catch (const ApiError &error) {
        // Only an error that Outbox::leftUnknown reports counts as Waiting. Any other error fails:
        // it ends any watch, clears the key and keeps the message.
        if (Outbox::leftUnknown(error))
            outcome = Outcome::Waiting;
        if (self && outcome == Outcome::Waiting) {
            m_unconfirmedKey = key;
            m_unconfirmedRequest = sent;
            pagamentos.outbox().watch(key);
        } else if (self) {
            pagamentos.outbox().unwatch(key);
            m_unconfirmedKey.clear();
            m_error = error.message().isEmpty() ? tr("Erro ao adicionar saldo") : error.message();
        }
    }
    // If the form was deleted, the outcome is returned without touching any member.
    if (!self)
        co_return outcome;
    m_running = false;
    Q_EMIT changed();
    co_return outcome;
}
