/*
 * Holds one order's details and its pending edits apart from the dialog's widgets, reading and
 * writing through the order, payment and customer services with coroutines. load and
 * paymentApproved read the order, timeline and deliveries in parallel, then the payment totals
 * (and, in load, the customer), and hand everything to setDetails, which bumps the revision and
 * refills the edit fields. Each setter changes one field and emits changed. pendingChanges
 * compares the fields with the order as read, and save or confirmCancellation validate them and
 * pass to send, which issues every change at once and turns the answers into card errors, notify,
 * statusUpdated and finished. Every coroutine holds a QPointer to itself and checks it after
 * awaiting, since the form can be deleted while a call is pending.
 */
#include "features/pedidoDetalhes/PedidoDetailsForm.h"

#include "services/ClienteService.h"
#include "services/PedidoCodes.h"
#include "services/PedidoService.h"
#include "services/ServiceCall.h"
#include "services/Settled.h"

#include <QPointer>

// Services holds references, so the three services must outlive the form.
PedidoDetailsForm::PedidoDetailsForm(Services services, int rol, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_rol(rol)
{
}

QCoro::Task<> PedidoDetailsForm::load()
{
    // Checked after every co_await: if the form was deleted meanwhile, its members no longer exist
    // and nothing more may touch them.
    QPointer<PedidoDetailsForm> self(this);
    // Loading is flagged and the old error dropped before the reads start, so views show a loading
    // state during them.
    m_loading = true;
    m_loadError.clear();
    Q_EMIT changed();
    PedidoService &pedidos = m_services.pedidos;
    // The three reads run together; each ends before the outcome is judged.
    auto pedidoCall = settle(pedidos.getPedidoById(m_rol));
    auto timelineCall = settle(pedidos.getPedidoTimelineResumida(m_rol));
    auto entregasCall = settle(pedidos.getPedidoEntregas(m_rol));
    const Settled<Pedido> pedido = co_await std::move(pedidoCall);
    const Settled<QList<PedidoTimelineItem>> timeline = co_await std::move(timelineCall);
    const Settled<QList<PedidoEntrega>> entregas = co_await std::move(entregasCall);
    if (!self)
        co_return;
    // The first failing read, in the order pedido, timeline, entregas, supplies the message, and
    // an empty message gets the generic text.
    if (!pedido.ok() || !timeline.ok() || !entregas.ok()) {
        const QString message =
            !pedido.ok() ? pedido.message() : (!timeline.ok() ? timeline.message() : entregas.message());
        m_loadError = message.isEmpty() ? tr("Falha ao carregar detalhes do pedido") : message;
        m_loading = false;
        Q_EMIT changed();
        co_return;
    }
    // Totals and customer start empty because they are optional: a failure reading them below is
    // only logged, and the details still show.
    Details details{*pedido.value, *timeline.value, *entregas.value, std::nullopt, std::nullopt};

    const Settled<ResumoPagamentoPedido> resumo = co_await settle(m_services.pagamentos.getPagamentosPedido(m_rol));
    if (!self)
        co_return;
    if (resumo.ok())
        details.resumo = resumo.value;
    else
        qCWarning(lcServices).noquote() << "Erro ao carregar pagamentos:" << resumo.message();

    // A code of zero or less means there is no customer to read, so details.cliente stays empty
    // and activeAddresses falls back to the customer inside the order.
    if (const int codCliente = details.pedido.clienteCodigo(); codCliente > 0) {
        const Settled<Cliente> cliente = co_await settle(m_services.clientes.getClienteById(codCliente));
        if (!self)
            co_return;
        if (cliente.ok())
            details.cliente = cliente.value;
        else
            qCWarning(lcServices).noquote() << "Erro ao carregar cliente:" << cliente.message();
    }
    setDetails(std::move(details));
}

void PedidoDetailsForm::setDetails(Details details)
{
    m_pedido = std::move(details.pedido);
    m_timeline = std::move(details.timeline);
    m_entregas = std::move(details.entregas);
    m_resumo = std::move(details.resumo);
    m_cliente = std::move(details.cliente);
    m_loadError.clear();
    // The revision goes up before the single changed signal, so a view that compares revisions on
    // that signal redraws once for each order shown.
    ++m_revision;
    // fillFields reads m_pedido, m_entregas and m_resumo, so it has to run after they are
    // replaced.
    fillFields();
    m_loading = false;
    Q_EMIT changed();
}

QCoro::Task<> PedidoDetailsForm::paymentApproved(Money valorPago)
{
    QPointer<PedidoDetailsForm> self(this);
    Q_EMIT notify(QStringLiteral("success"), tr("Pagamento de R$ %1 aprovado!").arg(valorPago.toDecimalText()));
    PedidoService &pedidos = m_services.pedidos;
    // The lists are invalidated and statusUpdated is sent before the reload, so listeners hear of
    // the payment even if the reload fails.
    pedidos.invalidateLists();
    Q_EMIT statusUpdated();
    // rol is copied so that the totals call after the first await needs no member.
    const int rol = m_rol;
    auto pedidoCall = settle(pedidos.getPedidoById(rol));
    auto timelineCall = settle(pedidos.getPedidoTimelineResumida(rol));
    auto entregasCall = settle(pedidos.getPedidoEntregas(rol));
    const Settled<Pedido> pedido = co_await std::move(pedidoCall);
    const Settled<QList<PedidoTimelineItem>> timeline = co_await std::move(timelineCall);
    const Settled<QList<PedidoEntrega>> entregas = co_await std::move(entregasCall);
    if (!self)
        co_return;
    if (!pedido.ok() || !timeline.ok() || !entregas.ok()) {
        // What is on screen stays; only the log hears of it.
        const QString message =
            !pedido.ok() ? pedido.message() : (!timeline.ok() ? timeline.message() : entregas.message());
        qCWarning(lcServices).noquote() << "Erro ao recarregar pedido:" << message;
        co_return;
    }
    // The previous totals and customer seed the details, so a failed totals read keeps the old
    // totals, and the customer is not read again.
    Details details{*pedido.value, *timeline.value, *entregas.value, m_resumo, m_cliente};
    const Settled<ResumoPagamentoPedido> resumo = co_await settle(m_services.pagamentos.getPagamentosPedido(rol));
    if (!self)
        co_return;
    if (resumo.ok())
        details.resumo = resumo.value;
    else
        qCWarning(lcServices).noquote() << "Erro ao carregar pagamentos:" << resumo.message();
    // setDetails refills every edit field, so anything typed before the payment is replaced by the
    // values filled from the reloaded order.
    setDetails(std::move(details));
}

QCoro::Task<std::optional<Money>> PedidoDetailsForm::chargeAmount()
{
    if (!m_pedido)
        co_return std::nullopt;
    // Any situation but "I" charges the total as read, without a server call. A total of zero
    // gives none.
    if (m_pedido->flgSituacaoPagamento != QLatin1String("I")) {
        const Money total = m_pedido->valorTotal;
        co_return total != Money() ? std::optional(total) : std::nullopt;
    }
    const int rol = m_rol;
    PagamentoService &pagamentos = m_services.pagamentos;
    // No self check is needed after this await, because only locals and the result are used.
    const Settled<ResumoPagamentoPedido> resumo = co_await settle(pagamentos.getPagamentosPedido(rol));
    // Only a positive pending value is returned; a failed read, or a pending value of zero, gives
    // none.
    if (resumo.ok() && resumo.value->valorPendente > Money())
        co_return resumo.value->valorPendente;
    co_return std::nullopt;
}

std::optional<PedidoEntrega> PedidoDetailsForm::currentEntrega() const
{
    // applySaved puts a saved delivery first, so the first record stays the current one.
    if (m_entregas.isEmpty())
        return std::nullopt;
    return m_entregas.first();
}

QList<Endereco> PedidoDetailsForm::activeAddresses() const
{
    QList<Endereco> all;
    // The customer read in full wins over the copy inside the order; with neither, the list is
    // empty.
    if (m_cliente)
        all = m_cliente->lstEnderecos;
    else if (m_pedido && m_pedido->cliente)
        all = m_pedido->cliente->lstEnderecos;
    QList<Endereco> active;
    for (const Endereco &endereco : all) {
        // Only the flag "N" hides an address; an empty flag or any other value counts as active.
        if (endereco.isActive != QLatin1String("N"))
            active.append(endereco);
    }
    return active;
}

QStringList PedidoDetailsForm::allowedStatuses() const
{
    // Without an order this is empty, which also makes canChangeEntrega false.
    return m_pedido ? PedidoCodes::nextStatuses(m_pedido->flgSituacaoPedido) : QStringList();
}

void PedidoDetailsForm::fillFields()
{
    // The usual next step is ready to save (an order in the shop opens with
    // "Saída" chosen, one pending change; "Selecione..." un-chooses it); the
    // delivery form and the payment situation start as they are.
    m_novoStatus = allowedStatuses().value(0);
    m_statusNote.clear();
    const std::optional<PedidoEntrega> entrega = currentEntrega();
    m_novaForma = entrega ? entrega->flgTipoEntrega : QString();
    m_endereco = entrega ? entrega->codEndereco : std::nullopt;
    m_entregaNote = entrega ? entrega->observacao : QString();
    m_novaSituacao = m_pedido ? m_pedido->flgSituacaoPagamento : QString();
    m_valorPago.clear();
    m_comprovante.clear();
    m_fieldErrors.clear();
    m_cardErrors.clear();
    m_awaitingConfirmation = false;
    // Runs after m_novaSituacao and m_valorPago are set, so it can prefill the amount still
    // pending.
    fillAmountFromTotals();
    // The snapshot is taken last, after the preselected status and the prefilled amount, so
    // hasEdits counts neither of them as an edit.
    m_filled = edits();
}

PedidoDetailsForm::Edits PedidoDetailsForm::edits() const
{
    return {m_novoStatus, m_statusNote, m_novaForma, m_endereco, m_entregaNote, m_novaSituacao, m_valorPago,
            m_comprovante};
}

void PedidoDetailsForm::fillAmountFromTotals()
{
    const bool paying = m_novaSituacao == QLatin1String("C") || m_novaSituacao == QLatin1String("I");
    // Only an empty field is filled, so a typed amount is never overwritten. For example,
    // situation "C" with 50.00 pending and an empty field gets 50.00 in input form.
    if (paying && m_valorPago.isEmpty() && m_resumo && m_resumo->valorPendente > Money())
        m_valorPago = m_resumo->valorPendente.toInputText();
}

void PedidoDetailsForm::setNovoStatus(const QString &status)
{
    m_novoStatus = status;
    // Picking another status drops any confirmation already raised, so confirming one choice can
    // never send a different one.
    m_awaitingConfirmation = false;
    Q_EMIT changed();
}

void PedidoDetailsForm::setStatusNote(const QString &note)
{
    m_statusNote = note;
    Q_EMIT changed();
}

void PedidoDetailsForm::setNovaForma(const QString &forma)
{
    m_novaForma = forma;
    Q_EMIT changed();
}

void PedidoDetailsForm::setEndereco(std::optional<int> codEndereco)
{
    m_endereco = codEndereco;
    Q_EMIT changed();
}

void PedidoDetailsForm::setEntregaNote(const QString &note)
{
    m_entregaNote = note;
    Q_EMIT changed();
}

void PedidoDetailsForm::setNovaSituacaoPagamento(const QString &situacao)
{
    m_novaSituacao = situacao;
    // Switching to a paying situation prefills the pending amount if the field is empty.
    fillAmountFromTotals();
    Q_EMIT changed();
}

void PedidoDetailsForm::setValorPago(const QString &text)
{
    m_valorPago = text;
    Q_EMIT changed();
}

void PedidoDetailsForm::setComprovante(const QString &text)
{
    m_comprovante = text;
    Q_EMIT changed();
}

QList<PedidoDetailsForm::Change> PedidoDetailsForm::pendingChanges() const
{
    QList<Change> pending;
    if (!m_pedido)
        return pending;
    // A status counts only when it differs from the order's and is among the allowed next ones, so
    // a choice left stale after a saved status is ignored.
    if (!m_novoStatus.isEmpty() && m_novoStatus != m_pedido->flgSituacaoPedido
        && allowedStatuses().contains(m_novoStatus))
        pending << Change::Status;
    const std::optional<PedidoEntrega> entrega = currentEntrega();
    // With no delivery record yet, any chosen form counts as a change.
    if (canChangeEntrega() && !m_novaForma.isEmpty() && (!entrega || m_novaForma != entrega->flgTipoEntrega))
        pending << Change::Entrega;
    // "Pendente" carries no amount field: it counts only once an amount was typed.
    const bool situacaoChanged = !m_novaSituacao.isEmpty() && m_novaSituacao != m_pedido->flgSituacaoPagamento;
    if (situacaoChanged && (m_novaSituacao != QLatin1String("P") || !m_valorPago.trimmed().isEmpty()))
        pending << Change::Pagamento;
    return pending;
}

QString PedidoDetailsForm::pendingText() const
{
    const qsizetype count = pendingChanges().size();
    // A count of zero reads "0 alterações pendentes".
    return count == 1 ? tr("1 alteração pendente") : tr("%1 alterações pendentes").arg(count);
}

bool PedidoDetailsForm::validate()
{
    const QList<Change> pending = pendingChanges();
    QString first;
    // Every problem is recorded against its field, but only the first message goes out through
    // notify.
    const auto problem = [&](Field field, const QString &message) {
        m_fieldErrors.insert(field, message);
        if (first.isEmpty())
            first = message;
    };
    // Status "C" goes through the cancellation confirmation in save, and it needs a note.
    if (pending.contains(Change::Status) && m_novoStatus == QLatin1String("C") && m_statusNote.trimmed().isEmpty())
        problem(Field::StatusNote, tr("Observação é obrigatória para cancelamento"));
    // Form "E" carries an address, so one must be picked.
    if (pending.contains(Change::Entrega) && m_novaForma == QLatin1String("E") && !m_endereco)
        problem(Field::Endereco, tr("Selecione um endereço para entrega"));
    if (pending.contains(Change::Pagamento)
        && (m_novaSituacao == QLatin1String("C") || m_novaSituacao == QLatin1String("I"))) {
        // The amount must parse and be above zero. For example, "0", or text that Money::parse
        // rejects, both flag the field.
        const std::optional<Money> amount = Money::parse(m_valorPago.trimmed());
        if (!amount || *amount <= Money())
            problem(Field::ValorPago, tr("Informe o valor pago"));
    }
    if (!first.isEmpty())
        Q_EMIT notify(QStringLiteral("error"), first);
    return first.isEmpty();
}

QCoro::Task<> PedidoDetailsForm::save()
{
    // Nothing picked, nothing sent.
    if (m_saving || pendingChanges().isEmpty())
        co_return;
    // The errors of the last attempt are cleared here because validate only adds to them.
    m_fieldErrors.clear();
    m_cardErrors.clear();
    if (!validate()) {
        Q_EMIT changed();
        co_return;
    }
    // The first save of status "C" only raises the confirmation. confirmCancellation, or another
    // save while the flag is still set, then sends it.
    if (pendingChanges().contains(Change::Status) && m_novoStatus == QLatin1String("C") && !m_awaitingConfirmation) {
        m_awaitingConfirmation = true;
        Q_EMIT changed();
        co_return;
    }
    co_await send();
}

QCoro::Task<> PedidoDetailsForm::confirmCancellation()
{
    // Does nothing unless save raised the confirmation.
    if (!m_awaitingConfirmation)
        co_return;
    m_fieldErrors.clear();
    m_cardErrors.clear();
    // The note can still be edited while confirming, so the fields are checked again.
    if (!validate()) {
        Q_EMIT changed();
        co_return;
    }
    co_await send();
}

void PedidoDetailsForm::backToEditing()
{
    m_awaitingConfirmation = false;
    Q_EMIT changed();
}

QCoro::Task<> PedidoDetailsForm::send()
{
    QPointer<PedidoDetailsForm> self(this);
    // m_saving makes save and canSave refuse while the answers are awaited.
    m_saving = true;
    Q_EMIT changed();
    // The pending list is taken once, and the requests below are built from the fields as they are
    // at this moment.
    const QList<Change> pending = pendingChanges();
    PedidoService &pedidos = m_services.pedidos;
    // The dialog may close while the changes are under way; their outcome
    // then goes to the reporter.
    const std::optional<OutcomeReporter> reporter = m_reporter;
    const int rol = m_rol;
    try {
        // Every pending change goes out at once; the outcome is judged when
        // all have answered, and the order lists are read once after them.
        const RequestCache::Hold oneRead = pedidos.holdListReads();
        // Each request starts as it is created, before any await, so all of them run together. The
        // vector keeps each change beside its task.
        std::vector<std::pair<Change, QCoro::Task<Settled<QString>>>> calls;
        for (Change change : pending) {
            switch (change) {
            case Change::Status: {
                AlterarStatusRequest request{m_novoStatus, m_statusNote.trimmed()};
                calls.emplace_back(change, settle(pedidos.updatePedidoStatus(m_rol, request)));
                break;
            }
            case Change::Entrega: {
                // The address is sent only with form "E"; any other form sends none.
                AlterarEntregaRequest request{m_novaForma,
                                              m_novaForma == QLatin1String("E") ? m_endereco : std::nullopt,
                                              m_entregaNote.trimmed()};
                calls.emplace_back(change, settle(pedidos.updateFormaEntrega(m_rol, request)));
                break;
            }
            case Change::Pagamento: {
                AlterarPagamentoRequest request{m_novaSituacao, Money::parse(m_valorPago.trimmed()),
                                                m_comprovante.trimmed()};
                calls.emplace_back(change, settle(pedidos.updatePagamento(m_rol, request)));
                break;
            }
            }
        }
        QList<std::pair<Change, Settled<QString>>> outcomes;
        // Answers are awaited in pending order, so outcomes keep the order Status, Entrega,
        // Pagamento.
        for (auto &call : calls) {
            Settled<QString> outcome = co_await std::move(call.second);
            outcomes.append(std::pair(call.first, outcome));
        }
        // With the form gone, only the copied reporter and rol may be used.
        if (!self) {
            if (reporter)
                reportClosed(*reporter, rol, outcomes);
            co_return;
        }

        // QT_TR_NOOP only marks these texts; tr translates them where they are used.
        static const QMap<Change, const char *> fallbacks{
            {Change::Status, QT_TR_NOOP("Erro ao atualizar status")},
            {Change::Entrega, QT_TR_NOOP("Erro ao atualizar forma de entrega")},
            {Change::Pagamento, QT_TR_NOOP("Erro ao atualizar pagamento")},
        };
        QString firstFailure;
        bool anyFailed = false;
        bool anySaved = false;
        for (const auto &entry : outcomes) {
            if (entry.second.ok()) {
                anySaved = true;
                continue;
            }
            // An empty server message falls back to the text for that change.
            const QString message =
                entry.second.message().isEmpty() ? tr(fallbacks.value(entry.first)) : entry.second.message();
            m_cardErrors.insert(entry.first, message);
            if (!anyFailed)
                firstFailure = entry.second.message();
            anyFailed = true;
        }
        if (anyFailed) {
            // What was saved no longer counts as pending, so that trying again
            // sends only what failed.
            for (const auto &entry : outcomes) {
                // Saved changes are folded into the order. For example, if the status saved but
                // the payment failed, the order takes the new status and m_novoStatus is cleared,
                // so pendingChanges then holds only Pagamento.
                if (entry.second.ok())
                    applySaved(entry.first);
            }
            Q_EMIT notify(QStringLiteral("error"),
                          firstFailure.isEmpty() ? tr("Algumas alterações não puderam ser salvas") : firstFailure);
            // statusUpdated goes out only when at least one change reached the server.
            if (anySaved)
                Q_EMIT statusUpdated();
        } else {
            // For one change, the server's returned text is the success message; for more, a
            // count, so three saves read "3 alterações salvas com sucesso".
            Q_EMIT notify(QStringLiteral("success"), outcomes.size() == 1
                                                         ? *outcomes.first().second.value
                                                         : tr("%1 alterações salvas com sucesso").arg(outcomes.size()));
            Q_EMIT statusUpdated();
            // finished is sent only when every change was saved.
            Q_EMIT finished();
        }
    } catch (const std::exception &error) {
        // An exception gives the closed dialog's reporter only the generic text, and gives an open
        // form the exception's text, or the generic one if that is empty.
        if (!self) {
            if (reporter)
                reporter->error(tr("Pedido #%1: %2").arg(rol).arg(tr("Erro ao salvar alterações")));
            co_return;
        }
        const QString message = QString::fromUtf8(error.what());
        Q_EMIT notify(QStringLiteral("error"), message.isEmpty() ? tr("Erro ao salvar alterações") : message);
    }
    // Every path that leaves the form alive reaches this point, whether it saved everything,
    // failed in part, or caught an exception, so the saving and confirmation flags are reset each
    // time.
    if (!self)
        co_return;
    m_saving = false;
    m_awaitingConfirmation = false;
    Q_EMIT changed();
}

// Only the first failure's message is reported, prefixed with the order number, and an empty
// message becomes the generic text.
void PedidoDetailsForm::reportClosed(const OutcomeReporter &reporter, int rol,
                                     const QList<std::pair<Change, Settled<QString>>> &outcomes)
{
    QStringList failures;
    for (const auto &entry : outcomes) {
        if (!entry.second.ok())
            failures << entry.second.message();
    }
    if (failures.isEmpty())
        reporter.success(tr("Pedido #%1: alterações salvas com sucesso").arg(rol));
    else
        reporter.error(tr("Pedido #%1: %2")
                           .arg(rol)
                           .arg(failures.first().isEmpty() ? tr("Algumas alterações não puderam ser salvas")
                                                           : failures.first()));
}

void PedidoDetailsForm::applySaved(Change change)
{
    switch (change) {
    case Change::Status:
        // The description is cleared because it described the previous status.
        m_pedido->flgSituacaoPedido = m_novoStatus;
        m_pedido->desFlgSituacaoPedido.clear();
        m_novoStatus.clear();
        m_statusNote.clear();
        break;
    case Change::Entrega: {
        // The new delivery record is built from the edit fields and put first, so currentEntrega
        // returns it without another read.
        PedidoEntrega entrega;
        entrega.flgTipoEntrega = m_novaForma;
        entrega.codEndereco = m_novaForma == QLatin1String("E") ? m_endereco : std::nullopt;
        entrega.observacao = m_entregaNote.trimmed();
        m_entregas.prepend(entrega);
        // Clearing the form takes the delivery out of pendingChanges.
        m_novaForma.clear();
        break;
    }
    case Change::Pagamento:
        m_pedido->flgSituacaoPagamento = m_novaSituacao;
        m_pedido->desFlgSituacaoPagamento.clear();
        m_novaSituacao.clear();
        m_valorPago.clear();
        m_comprovante.clear();
        break;
    }
}

QCoro::Task<> PedidoDetailsForm::toggleHistory(QString tipo)
{
    // remove returns how many entries it took out, so a history that was shown is hidden without
    // any read.
    if (m_histories.remove(tipo) > 0) {
        Q_EMIT changed();
        co_return;
    }
    // A toggle made while the same type is loading is ignored.
    if (m_historyLoading.contains(tipo))
        co_return;
    QPointer<PedidoDetailsForm> self(this);
    m_historyLoading.insert(tipo);
    Q_EMIT changed();
    const Settled<QList<PedidoHistoricoItem>> history =
        co_await settle(m_services.pedidos.getPedidoHistorico(m_rol, tipo));
    if (!self)
        co_return;
    // On failure nothing is shown, and the loading mark is still removed, so a later toggle reads
    // again.
    if (history.ok())
        m_histories.insert(tipo, *history.value);
    else
        qCWarning(lcServices).noquote() << "Erro ao carregar histórico:" << history.message();
    m_historyLoading.remove(tipo);
    Q_EMIT changed();
}
