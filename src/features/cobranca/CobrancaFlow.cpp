/*
 * Drives the charge of one order's payment through its screens: a method is chosen on Selecao,
 * then either a PIX charge shows a QR code with a background wait or the user confirms manually,
 * and the flow ends on Resultado. The amount starts from the order's pending value and is refined
 * by the totals read from the server and by the user's edits; registration() turns the current
 * choices into the request sent. Manual confirmations carry an outbox key; when the server's
 * answer is lost, the request and key are kept in m_unconfirmed and later resolved by the outbox's
 * settled or refused signals. A wait counter discards status updates from ended waits, and a
 * reporter receives outcomes that arrive after the flow is destroyed.
 */
#include "features/cobranca/CobrancaFlow.h"

#include "api/ApiError.h"
#include "api/Outbox.h"
#include "services/ClienteService.h"
#include "services/PagamentoService.h"
#include "services/StatusPagamento.h"

#include <QPointer>

// A missing clock defaults to the current UTC time; a given one fixes the times stamped on
// results.
CobrancaFlow::CobrancaFlow(Services services, Order order, std::optional<OutcomeReporter> reporter, Clock clock,
                           QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_order(std::move(order))
    , m_reporter(std::move(reporter))
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
{
    // Until the totals arrive the amount is the order's pending value, or its full total when none
    // was given.
    m_amount = m_order.valorPendente.value_or(m_order.valorTotal);
    Outbox &outbox = m_services.pagamentos.outbox();
    // With this as context the connections end when the flow is destroyed; settled() and refused()
    // ignore entries whose key is not the unconfirmed one.
    connect(&outbox, &Outbox::settled, this, &CobrancaFlow::settled);
    connect(&outbox, &Outbox::refused, this, &CobrancaFlow::refused);
}

CobrancaFlow::~CobrancaFlow()
{
    // Stops the PIX wait so its callback no longer reaches this flow.
    endWait();
    // Its outcome is told by the outbox's listener from now on.
    if (m_unconfirmed)
        m_services.pagamentos.outbox().unwatch(m_unconfirmed->key);
}

QCoro::Task<> CobrancaFlow::open()
{
    // Only orders with a customer have credit to read.
    if (m_order.codCliente) {
        // The credit is read afresh: it may have changed since the list was read.
        m_services.clientes.invalidateCliente(*m_order.codCliente);
        // Not awaited: credit and totals load together.
        loadCredit();
    }
    co_await loadTotals();
}

QCoro::Task<> CobrancaFlow::loadTotals()
{
    QPointer<CobrancaFlow> self(this);
    m_loading = true;
    Q_EMIT changed();
    try {
        const ResumoPagamentoPedido totals =
            co_await m_services.pagamentos.getPagamentosPedido(m_order.pedidoRol);
        if (!self)
            co_return;
        m_readPending = totals.valorPendente;
        // A pending value of zero or less falls back to the order total: pending 0 with total 80
        // gives 80, while pending 30 gives 30.
        m_amount = totals.valorPendente > Money() ? totals.valorPendente : m_order.valorTotal;
    } catch (const ApiError &) {
        // Without the totals the amount stays as the caller gave it.
        if (!self)
            co_return;
    }
    // Reached after success or an ApiError, so loading ends and chooseMethod() is no longer
    // blocked.
    m_loading = false;
    Q_EMIT changed();
}

QCoro::Task<> CobrancaFlow::loadCredit()
{
    QPointer<CobrancaFlow> self(this);
    try {
        const std::optional<Cliente> cliente =
            co_await m_services.clientes.cachedCliente(*m_order.codCliente);
        if (self && cliente) {
            // A missing customer leaves the earlier figure in place.
            m_customerCredit = cliente->creditos;
            Q_EMIT changed();
        }
    } catch (const ApiError &) {
        // The caller's figure, if any, stands in.
    }
}

void CobrancaFlow::setAmountText(const QString &text)
{
    // Unreadable text is no amount at all, so nothing can be charged with it.
    m_amount = Money::parse(text).value_or(Money());
    Q_EMIT changed();
}

std::optional<Money> CobrancaFlow::amountDue() const
{
    // The caller's pending value wins; the value read from the server counts only when above zero.
    if (m_order.valorPendente)
        return m_order.valorPendente;
    if (m_readPending && *m_readPending > Money())
        return m_readPending;
    return std::nullopt;
}

void CobrancaFlow::amountFieldLeft()
{
    const std::optional<Money> due = amountDue();
    // Non-cash methods cannot take more than is due: due 50 with 80 typed for PIX becomes 50,
    // while cash keeps 80 so change can be given.
    if (m_method != FormaPagamento::Dinheiro && due && m_amount > *due)
        m_amount = *due;
    Q_EMIT changed();
}

QString CobrancaFlow::pendingLine() const
{
    // Shown only for a partial payment, with a pending value below the total.
    if (!m_order.valorPendente || *m_order.valorPendente >= m_order.valorTotal)
        return {};
    return tr("Total: %1 · Pendente: %2")
        .arg(m_order.valorTotal.toString(), m_order.valorPendente->toString());
}

Money CobrancaFlow::availableCredit() const
{
    // Prefers the credit read in loadCredit(), then the order's saldoCliente, then zero.
    return m_customerCredit.value_or(m_order.saldoCliente.value_or(Money()));
}

bool CobrancaFlow::chooseMethod(FormaPagamento method)
{
    // No choice while totals load, while a request runs, or on any other screen.
    if (m_loading || m_busy || m_screen != Screen::Selecao)
        return false;
    // Paying with credit is refused when there is no positive credit.
    if (method == FormaPagamento::Saldo && availableCredit() <= Money())
        return false;
    m_method = method;
    // Picking a card method also sets the matching card type, so the card controls start
    // consistent.
    if (method == FormaPagamento::Credito)
        m_cardType = CardType::Credito;
    else if (method == FormaPagamento::Debito)
        m_cardType = CardType::Debito;
    Q_EMIT changed();
    return true;
}

QString CobrancaFlow::continueLabel() const
{
    // Placeholder shown before any method is chosen.
    QString choice = QStringLiteral("...");
    if (m_method)
        choice = *m_method == FormaPagamento::Saldo
                     ? tr("Créditos")
                     : FormasPagamento::label(FormasPagamento::code(*m_method));
    return tr("Continuar com %1").arg(choice);
}

bool CobrancaFlow::canContinue() const
{
    // A zero amount, including one produced by unreadable text, blocks continuing.
    return m_method && m_amount > Money() && !m_busy;
}

QCoro::Task<> CobrancaFlow::continueWithMethod()
{
    if (!canContinue())
        co_return;
    // PIX is charged at once; every other method goes to manual confirmation.
    if (*m_method == FormaPagamento::Pix) {
        co_await chargePix();
        co_return;
    }
    m_screen = Screen::ConfirmarManual;
    Q_EMIT changed();
}

QCoro::Task<> CobrancaFlow::chargePix()
{
    QPointer<CobrancaFlow> self(this);
    m_busy = true;
    m_error.clear();
    Q_EMIT changed();
    PagamentoRequest request;
    request.pedidoRol = m_order.pedidoRol;
    request.valor = m_amount;
    request.formaPagamento = FormasPagamento::code(FormaPagamento::Pix);
    // Captured before the await so an edit during the request does not change the amount reported
    // as approved.
    const Money amount = m_amount;
    try {
        const PagamentoStatus answer = co_await m_services.pagamentos.cobrar(request);
        if (!self)
            co_return;
        m_charge = answer;
        // After close() the answer is still kept in m_charge, but no screen changes and no wait
        // starts.
        if (m_closed) {
            // Answered after closing: no wait starts.
        } else if (answer.qrCode && !answer.qrCode->isEmpty()) {
            m_screen = Screen::QrCode;
            m_waiting = true;
            // Each wait gets a new number; observe() drops updates carrying an older one.
            const int wait = ++m_wait;
            // The wait runs on its own; it never fails (a failed read is one attempt).
            m_services.pagamentos.aguardarPagamento(answer.transacaoId,
                                                    [self, wait](const PagamentoStatus &status) {
                                                        // The callback holds its own QPointer, so updates
                                                        // for a destroyed flow are skipped.
                                                        if (self)
                                                            self->observe(status, wait);
                                                    });
        } else if (StatusPagamento::isApproved(answer.status)) {
            const PagamentoStatus result = PagamentoStatus::approved(
                answer.transacaoId, amount, FormasPagamento::code(FormaPagamento::Pix), std::nullopt,
                m_clock());
            showResult(result);
            Q_EMIT approved(result);
        } else {
            // Any other answer leaves the user to confirm manually.
            m_screen = Screen::ConfirmarManual;
        }
    } catch (const ApiError &error) {
        if (!self)
            co_return;
        // An empty server message is replaced by a generic one; the manual screen lets the user go
        // on without the QR code.
        m_error = error.message().isEmpty() ? tr("Erro ao gerar QR Code PIX") : error.message();
        if (!m_closed)
            m_screen = Screen::ConfirmarManual;
    }
    m_busy = false;
    Q_EMIT changed();
}

void CobrancaFlow::observe(const PagamentoStatus &status, int wait)
{
    // Once this wait has ended, what it still hands over is ignored, so an
    // approval is reported at most once.
    if (!m_waiting || wait != m_wait)
        return;
    // Each status from the current wait is stored, terminal or not, so the latest one is readable
    // while waiting.
    m_status = status;
    // A terminal status ends the wait; only an approval emits approved().
    if (StatusPagamento::isTerminal(status.status)) {
        m_waiting = false;
        m_screen = Screen::Resultado;
        if (StatusPagamento::isApproved(status.status))
            Q_EMIT approved(status);
    }
    Q_EMIT changed();
}

void CobrancaFlow::showResult(const PagamentoStatus &status)
{
    m_status = status;
    // Ends any running wait before the result is stored, so no later update replaces it.
    endWait();
    if (!m_closed)
        m_screen = Screen::Resultado;
}

void CobrancaFlow::endWait()
{
    if (!m_waiting)
        return;
    m_services.pagamentos.cancelarAguardaPagamento();
    m_waiting = false;
    // Bumping the counter after cancelling makes any update still queued for this wait fail
    // observe()'s check.
    ++m_wait;
}

void CobrancaFlow::setCardType(CardType type)
{
    m_cardType = type;
    // The method follows the card type only when a card method is already chosen; cash, PIX and
    // credit stay as they are.
    if (m_method == FormaPagamento::Credito || m_method == FormaPagamento::Debito)
        m_method = type == CardType::Credito ? FormaPagamento::Credito : FormaPagamento::Debito;
    Q_EMIT changed();
}

void CobrancaFlow::setInstallments(int installments)
{
    // Values outside 1 to 12 are pinned, so 0 becomes 1 and 18 becomes 12.
    m_installments = std::clamp(installments, 1, 12);
    Q_EMIT changed();
}

QStringList CobrancaFlow::installmentLabels() const
{
    QStringList labels;
    for (int k = 1; k <= 12; ++k) {
        // Each label divides the current amount by k: 120 at k = 4 shows 30 per installment.
        QString label = tr("%1x de %2").arg(k).arg(m_amount.multipliedBy(1.0 / k).toString());
        if (k == 1)
            label += tr(" (à vista)");
        labels.append(label);
    }
    return labels;
}

void CobrancaFlow::setBrand(std::optional<QString> brand)
{
    m_brand = std::move(brand);
    Q_EMIT changed();
}

void CobrancaFlow::setNote(const QString &note)
{
    m_note = note;
    Q_EMIT changed();
}

QString CobrancaFlow::instruction() const
{
    if (!m_method)
        return {};
    switch (*m_method) {
    case FormaPagamento::Credito:
    case FormaPagamento::Debito:
        return tr("Passe o cartão na maquininha física e confirme abaixo após aprovação.");
    case FormaPagamento::Dinheiro:
        return tr("Receba o valor em espécie e confirme abaixo.");
    case FormaPagamento::Pix:
        return tr("Confirme o recebimento do PIX via app do banco e clique em confirmar.");
    case FormaPagamento::Saldo:
        return tr("Este valor será deduzido do seu saldo atual de créditos na lavanderia (%1).")
            .arg(availableCredit().toString());
    }
    return {};
}

std::optional<std::pair<Money, Money>> CobrancaFlow::cashChange() const
{
    const std::optional<Money> due = amountDue();
    // Change exists only for cash with a known due amount and more received than due.
    if (m_method != FormaPagamento::Dinheiro || !due || m_amount <= *due)
        return std::nullopt;
    // Pair of received and change: due 30 with 50 received gives (50, 20).
    return std::pair(m_amount, m_amount - *due);
}

Money CobrancaFlow::shownAmount() const
{
    const auto change = cashChange();
    // With change this is the amount due, 30 in the example above; otherwise the typed amount.
    return change ? change->first - change->second : m_amount;
}

PagamentoRequest CobrancaFlow::registration() const
{
    PagamentoRequest request;
    request.pedidoRol = m_order.pedidoRol;
    // No chosen method gives an empty code.
    request.formaPagamento = m_method ? FormasPagamento::code(*m_method) : QString();
    request.valor = m_amount;
    // With Saldo, 80 typed and 50 of credit, 50 is sent.
    if (m_method == FormaPagamento::Saldo)
        request.valor = std::min(m_amount, availableCredit()); // credit pays at most what there is
    else if (const auto change = cashChange())
        request.valor = change->first - change->second; // the shop keeps what was due; the rest is change
    const bool card = m_method && FormasPagamento::isCard(*m_method);
    // Only credit cards send the chosen installments; every other method sends 1.
    request.parcelas = m_method == FormaPagamento::Credito ? m_installments : 1;
    // The brand is sent only for card methods.
    if (card && m_brand)
        request.bandeira = m_brand;
    if (!m_note.trimmed().isEmpty())
        request.observacao = m_note.trimmed();
    return request;
}

QCoro::Task<> CobrancaFlow::confirmManual()
{
    if (!canConfirm())
        co_return;
    QPointer<CobrancaFlow> self(this);
    m_busy = true;
    m_error.clear();
    Q_EMIT changed();
    // The flow may be gone when the server answers (its dialog's owner
    // closed): what the answer needs is taken now. The key names this
    // confirmation: a payment still unconfirmed goes again as it was.
    const PagamentoRequest request = m_unconfirmed ? m_unconfirmed->request : registration();
    // Reusing the key lets the outbox match the retry to the earlier attempt, so one payment is
    // not recorded twice.
    const QByteArray key = m_unconfirmed ? m_unconfirmed->key : Outbox::newKey();
    PagamentoService &pagamentos = m_services.pagamentos;
    const std::optional<OutcomeReporter> reporter = m_reporter;
    try {
        const PagamentoStatus answer = co_await pagamentos.registrarManual(request, key);
        if (!self) {
            if (reporter)
                reporter->success(tr("Pagamento de %1 registrado no pedido #%2.")
                                      .arg(request.valor.toString())
                                      .arg(request.pedidoRol));
            co_return;
        }
        // Accepted: the result screen shows and approved() is emitted.
        registered(request, answer.transacaoId);
    } catch (const ApiError &error) {
        if (Outbox::leftUnknown(error)) {
            // It may have been taken: it is never shown as failed, and it
            // cannot be changed into another payment under the same key.
            if (!self) {
                if (reporter)
                    reporter->error(tr("Pagamento do pedido #%1 aguardando confirmação do servidor.")
                                        .arg(request.pedidoRol));
                co_return;
            }
            // Kept with its key and watched, so the outbox's settled or refused signals resolve
            // it; no error is shown because it may have gone through.
            m_unconfirmed = Unconfirmed{key, request};
            pagamentos.outbox().watch(key);
            m_error.clear();
        } else {
            const QString message = error.message().isEmpty() ? tr("Erro ao registrar pagamento") : error.message();
            if (!self) {
                if (reporter)
                    reporter->error(
                        tr("Pagamento do pedido #%1 não registrado: %2").arg(request.pedidoRol).arg(message));
                co_return;
            }
            // A definite failure drops any earlier unconfirmed attempt, so the next confirmation
            // builds a fresh request and key.
            pagamentos.outbox().unwatch(key);
            m_unconfirmed.reset();
            m_error = message;
        }
    }
    // Busy ends in every live outcome; in the unconfirmed case the user stays on the same screen
    // with waitingNote() shown.
    m_busy = false;
    Q_EMIT changed();
}

void CobrancaFlow::registered(PagamentoRequest request, QString transacaoId)
{
    // The outbox outcome for this key is no longer needed once it is registered.
    if (m_unconfirmed)
        m_services.pagamentos.outbox().unwatch(m_unconfirmed->key);
    m_unconfirmed.reset();
    // Paying with credit changes the customer's balance, so their cached record is dropped.
    if (request.formaPagamento == FormasPagamento::code(FormaPagamento::Saldo) && m_order.codCliente)
        m_services.clientes.invalidateCliente(*m_order.codCliente);
    m_busy = false;
    // Accepted by the server means approved; its status is not consulted.
    const PagamentoStatus result = PagamentoStatus::approved(transacaoId, request.valor, request.formaPagamento,
                                                             request.bandeira, m_clock());
    showResult(result);
    Q_EMIT approved(result);
}

void CobrancaFlow::settled(const OutboxEntry &entry, const QJsonValue &answer)
{
    // Entries for other payments, or arriving when none is pending, are ignored.
    if (!m_unconfirmed || entry.key != m_unconfirmed->key)
        return;
    try {
        // An answer that cannot be read as a registration is treated as a refusal.
        registered(m_unconfirmed->request, PagamentoService::registration(answer).transacaoId);
    } catch (const ApiError &error) {
        refused(entry, error.message());
    }
}

void CobrancaFlow::refused(const OutboxEntry &entry, const QString &message)
{
    if (!m_unconfirmed || entry.key != m_unconfirmed->key)
        return;
    m_services.pagamentos.outbox().unwatch(entry.key);
    m_unconfirmed.reset();
    // An empty message is replaced by the generic registration error.
    m_error = message.isEmpty() ? tr("Erro ao registrar pagamento") : message;
    Q_EMIT changed();
}

QString CobrancaFlow::waitingNote() const
{
    if (!m_unconfirmed)
        return {};
    return tr("Pagamento aguardando confirmação do servidor. Ele será enviado de novo assim que o servidor "
              "responder, e não será registrado duas vezes: não registre outro pagamento para ele.");
}

void CobrancaFlow::showManualConfirmation()
{
    m_screen = Screen::ConfirmarManual;
    Q_EMIT changed();
}

void CobrancaFlow::back()
{
    // Going back is blocked while a payment is unconfirmed, so it cannot be swapped for a
    // different one.
    if (m_unconfirmed)
        return;
    endWait();
    m_error.clear();
    m_screen = Screen::Selecao;
    Q_EMIT changed();
}

void CobrancaFlow::close()
{
    endWait();
    // Marks the flow closed so late PIX answers and results stop changing the screen.
    m_closed = true;
    Q_EMIT closeRequested();
}
