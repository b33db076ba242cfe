/*
 * Exercises PedidoDetailsForm without widgets against a ReferenceServer. initTestCase starts the
 * server once. init signs in as admin and builds fresh PedidoService, PagamentoService and
 * ClienteService on a new ApiFixture for each test; the form takes them by reference through its
 * Services struct. Each test seeds its own order with OrderSeed and opens a form with openForm,
 * which waits for load. It then changes the form through setters, waits on save and the other
 * coroutines with QCoro::waitFor, and reads the order back through read to see what the server
 * stored. Statuses, payment situations and delivery forms are compared as the one-letter codes the
 * server returns.
 */
#include "ApiFixture.h"
#include "api/Outbox.h"
#include "OrderSeed.h"
#include "ReferenceServer.h"
#include "features/pedidoDetalhes/PedidoDetailsForm.h"
#include "services/PedidoTexts.h"
#include "services/ClienteService.h"
#include "services/PedidoService.h"

#include <QSignalSpy>
#include <QTest>

using Change = PedidoDetailsForm::Change;
using Field = PedidoDetailsForm::Field;

// The order details' logic against the reference server: what an order opens
// with, the checks, the cancellation's confirmation, saving changes together,
// and the histories.
class TestPedidoDetailsForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void anOrderOpensReadyToHandOut();
    void chargingPreparesTheAmount();
    void onlyWhatWasPickedIsSent_data();
    void onlyWhatWasPickedIsSent();
    void finalStatusesAllowNoChange_data();
    void finalStatusesAllowNoChange();
    void cancellingNeedsANoteAndAConfirmation();
    void incompletePaymentTakesThePendingAmount();
    void changesSavedTogether_data();
    void changesSavedTogether();
    void historyShowsAndHides();
    void anApprovedPaymentReadsTheOrderAgain();
    void unknownOrderShowsTheFailure();
    void texts_data();
    void texts();

private:
    std::unique_ptr<PedidoDetailsForm> openForm(int rol);
    Pedido read(int rol);

    std::unique_ptr<ReferenceServer> m_server;
    std::unique_ptr<ApiFixture> m_api;
    std::unique_ptr<PedidoService> m_pedidos;
    std::unique_ptr<PagamentoService> m_pagamentos;
    std::unique_ptr<ClienteService> m_clientes;
};

void TestPedidoDetailsForm::initTestCase()
{
    m_server = std::make_unique<ReferenceServer>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->output()));
}

void TestPedidoDetailsForm::init()
{
    m_api = std::make_unique<ApiFixture>(m_server->baseUrl());
    QVERIFY(m_api->session.signIn(ReferenceServer::company, QStringLiteral("admin"),
                                  ReferenceServer::adminPassword));
    m_pedidos = std::make_unique<PedidoService>(m_api->http, m_api->config, m_api->cache, m_api->outbox);
    m_pagamentos = std::make_unique<PagamentoService>(m_api->http, m_api->config, m_api->outbox);
    m_clientes = std::make_unique<ClienteService>(m_api->http, m_api->config, m_api->cache, m_api->outbox);
}

std::unique_ptr<PedidoDetailsForm> TestPedidoDetailsForm::openForm(int rol)
{
    auto form = std::make_unique<PedidoDetailsForm>(
        PedidoDetailsForm::Services{*m_pedidos, *m_pagamentos, *m_clientes}, rol);
    // Blocks until load finishes, so callers see either the loaded order or loadError.
    QCoro::waitFor(form->load());
    return form;
}

Pedido TestPedidoDetailsForm::read(int rol)
{
    // Reads the order straight from the server, independent of what the form holds.
    return *TaskOutcomes::await(m_pedidos->getPedidoById(rol)).value;
}

void TestPedidoDetailsForm::anOrderOpensReadyToHandOut()
{
    const int rol = OrderSeed(*m_api).create({Money::fromCents(2000)});
    auto form = openForm(rol);
    QVERIFY(form->loadError().isEmpty());
    // A freshly seeded order has status "E", from which "S" and "C" are offered in that order.
    QCOMPARE(form->allowedStatuses(), (QStringList{QStringLiteral("S"), QStringLiteral("C")}));
    // The first allowed next status is chosen: one pending change.
    QCOMPARE(form->novoStatus(), QStringLiteral("S"));
    QCOMPARE(form->pendingChanges(), QList<Change>{Change::Status});
    QCOMPARE(form->pendingText(), QStringLiteral("1 alteração pendente"));
    QVERIFY(form->canSave());
    // The delivery form and payment situation start as they are: no change.
    QCOMPARE(form->novaForma(), QStringLiteral("R"));
    QCOMPARE(form->novaSituacaoPagamento(), QStringLiteral("P"));
    QVERIFY(form->valorPago().isEmpty());
    QVERIFY(form->resumo());
    QVERIFY(form->cliente());
    QCOMPARE(form->currentEntrega()->flgTipoEntrega, QStringLiteral("R"));
    // Nobody chose anything yet: closing loses nothing.
    QVERIFY(!form->hasEdits());
    // "Selecione..." un-chooses the status.
    form->setNovoStatus({});
    QVERIFY(form->pendingChanges().isEmpty());
    QVERIFY(!form->canSave());
    // Un-choosing counts as an edit because it differs from what was chosen at opening; choosing
    // "S" again restores the opening state.
    QVERIFY(form->hasEdits());
    form->setNovoStatus(QStringLiteral("S"));
    QVERIFY(!form->hasEdits());
}

void TestPedidoDetailsForm::chargingPreparesTheAmount()
{
    // Unpaid: the order's total.
    const int rol = OrderSeed(*m_api).create({Money::fromCents(3000)});
    auto form = openForm(rol);
    // Unpaid, so the charge is the full total of 3000 cents.
    QCOMPARE(QCoro::waitFor(form->chargeAmount()), std::optional<Money>(Money::fromCents(3000)));

    // Paid in part: what is left, as the totals read now say.
    QVERIFY(TaskOutcomes::await(m_pedidos->updatePagamento(rol, {QStringLiteral("I"), Money::fromCents(1000), {}})).value);
    form = openForm(rol);
    QCOMPARE(form->novaSituacaoPagamento(), QStringLiteral("I"));
    // After 1000 of 3000 is paid with situation "I", the reopened form prefills the remaining
    // 2000.
    QCOMPARE(Money::parse(form->valorPago()), std::optional<Money>(Money::fromCents(2000)));
    QVERIFY(TaskOutcomes::await(m_pagamentos->registrarManual(
                                    {rol, Money::fromCents(500), QStringLiteral("DINHEIRO"), 1, {}, {}}, Outbox::newKey()))
                .value);
    // The 500 registered after opening is taken into account: chargeAmount reads the totals again,
    // giving 3000 - 1000 - 500 = 1500 rather than the 2000 shown.
    QCOMPARE(QCoro::waitFor(form->chargeAmount()), std::optional<Money>(Money::fromCents(1500)));
}

void TestPedidoDetailsForm::onlyWhatWasPickedIsSent_data()
{
    QTest::addColumn<QString>("novoStatus");
    QTest::addColumn<QString>("situacao");
    QTest::addColumn<QString>("forma");
    QTest::addColumn<QString>("statusAfter");
    QTest::addColumn<QString>("situacaoAfter");
    QTest::addColumn<QString>("formaAfter");
    QTest::newRow("hand out") << "S" << "" << "" << "S" << "P" << "R";
    // With no status chosen the order stays "E", and only the payment situation changes.
    QTest::newRow("payment only") << "" << "C" << "" << "E" << "C" << "R";
    QTest::newRow("delivery only") << "" << "" << "E" << "E" << "P" << "E";
    // Choosing the delivery form the order already has sends nothing, so finished is never
    // emitted.
    QTest::newRow("same delivery form") << "" << "" << "R" << "E" << "P" << "R";
}

void TestPedidoDetailsForm::onlyWhatWasPickedIsSent()
{
    QFETCH(QString, novoStatus);
    QFETCH(QString, situacao);
    QFETCH(QString, forma);
    QFETCH(QString, statusAfter);
    QFETCH(QString, situacaoAfter);
    QFETCH(QString, formaAfter);
    const int rol = OrderSeed(*m_api).create({Money::fromCents(2000)});
    auto form = openForm(rol);
    // An empty status is "Selecione...": the hand-out chosen at opening goes.
    form->setNovoStatus(novoStatus);
    if (!situacao.isEmpty())
        form->setNovaSituacaoPagamento(situacao);
    if (!forma.isEmpty()) {
        form->setNovaForma(forma);
        if (forma == u"E") {
            // Delivery "E" needs an address, so the seeded customer must have an active one; the
            // first is used.
            QVERIFY(!form->activeAddresses().isEmpty());
            form->setEndereco(form->activeAddresses().first().codEndereco);
        }
    }
    // The spy is made before save so the finished emitted inside it is caught.
    QSignalSpy finished(form.get(), &PedidoDetailsForm::finished);
    QCoro::waitFor(form->save());
    const Pedido after = read(rol);
    QCOMPARE(after.flgSituacaoPedido, statusAfter);
    QCOMPARE(after.flgSituacaoPagamento, situacaoAfter);
    const auto entregas = *TaskOutcomes::await(m_pedidos->getPedidoEntregas(rol)).value;
    QCOMPARE(entregas.first().flgTipoEntrega, formaAfter);
    // Picking the form the order already has changes nothing.
    QCOMPARE(finished.size(), forma == u"R" ? 0 : 1);
}

void TestPedidoDetailsForm::finalStatusesAllowNoChange_data()
{
    QTest::addColumn<QString>("status");
    QTest::newRow("handed out") << "S";
    QTest::newRow("cancelled") << "C";
}

void TestPedidoDetailsForm::finalStatusesAllowNoChange()
{
    QFETCH(QString, status);
    const int rol = OrderSeed(*m_api).create({Money::fromCents(1500)});
    // The final status is set straight through the service, bypassing the form.
    QVERIFY(TaskOutcomes::await(m_pedidos->updatePedidoStatus(rol, {status, QStringLiteral("motivo")})).value);
    auto form = openForm(rol);
    // From "S" or "C" no next status exists, so nothing is chosen and saving is off.
    QVERIFY(form->allowedStatuses().isEmpty());
    QVERIFY(form->novoStatus().isEmpty());
    QVERIFY(form->pendingChanges().isEmpty());
    QVERIFY(!form->canSave());
}

void TestPedidoDetailsForm::cancellingNeedsANoteAndAConfirmation()
{
    const int rol = OrderSeed(*m_api).create({Money::fromCents(1500)});
    auto form = openForm(rol);
    // notify carries the kind as its first argument ("success" or "error") and the text as its
    // second.
    QSignalSpy notes(form.get(), &PedidoDetailsForm::notify);
    form->setNovoStatus(QStringLiteral("C"));
    // Cancelling without a note fails validation: the error is set on the StatusNote field and
    // also notified, and no confirmation is requested.
    QCoro::waitFor(form->save());
    QCOMPARE(form->fieldError(Field::StatusNote), QStringLiteral("Observação é obrigatória para cancelamento"));
    QCOMPARE(notes.takeFirst()[1].toString(), QStringLiteral("Observação é obrigatória para cancelamento"));
    QVERIFY(!form->awaitingConfirmation());

    form->setStatusNote(QStringLiteral("  Cliente desistiu  "));
    QCoro::waitFor(form->save());
    // With a note, save only asks for confirmation; nothing reaches the server yet, so the order
    // is still "E".
    QVERIFY(form->awaitingConfirmation());
    QVERIFY(form->fieldError(Field::StatusNote).isEmpty());
    QCOMPARE(read(rol).flgSituacaoPedido, QStringLiteral("E"));

    // Leaving the confirmation and saving again asks once more; only confirmCancellation sends the
    // change.
    form->backToEditing();
    QVERIFY(!form->awaitingConfirmation());
    QCoro::waitFor(form->save());
    QCoro::waitFor(form->confirmCancellation());
    QCOMPARE(read(rol).flgSituacaoPedido, QStringLiteral("C"));
    const auto history = *TaskOutcomes::await(m_pedidos->getPedidoHistorico(rol, QStringLiteral("STATUS_PEDIDO"))).value;
    // The note was saved with its surrounding spaces trimmed.
    QCOMPARE(history.first().observacao, QStringLiteral("Cliente desistiu"));
}

void TestPedidoDetailsForm::incompletePaymentTakesThePendingAmount()
{
    const int rol = OrderSeed(*m_api).create({Money::fromCents(3000)});
    auto form = openForm(rol);
    QCOMPARE(form->resumo()->valorPendente, Money::fromCents(3000));
    form->setNovaSituacaoPagamento(QStringLiteral("I"));
    // On an unpaid order, choosing "I" prefills valorPago with the whole pending 3000.
    QCOMPARE(Money::parse(form->valorPago()), std::optional<Money>(Money::fromCents(3000)));
    QVERIFY(form->pendingChanges().contains(Change::Pagamento));

    // Partly paid: picking a situation offers what is still to pay.
    QVERIFY(TaskOutcomes::await(m_pedidos->updatePagamento(rol, {QStringLiteral("I"), Money::fromCents(1000), {}})).value);
    form = openForm(rol);
    QCOMPARE(form->novaSituacaoPagamento(), QStringLiteral("I"));
    // The reopened form starts at the order's own "I", so that is not a change; choosing "C" then
    // prefills the 2000 still to pay.
    QVERIFY(!form->pendingChanges().contains(Change::Pagamento));
    form->setNovaSituacaoPagamento(QStringLiteral("C"));
    QCOMPARE(Money::parse(form->valorPago()), std::optional<Money>(Money::fromCents(2000)));

    // "Pendente" counts only while an amount is filled in.
    form->setValorPago({});
    form->setNovaSituacaoPagamento(QStringLiteral("P"));
    QVERIFY(!form->pendingChanges().contains(Change::Pagamento));
    form->setValorPago(QStringLiteral("5"));
    QVERIFY(form->pendingChanges().contains(Change::Pagamento));

    form->setNovaSituacaoPagamento(QStringLiteral("C"));
    form->setValorPago(QStringLiteral("0"));
    // "C" with an amount of 0 is refused on save with a ValorPago field error.
    QCoro::waitFor(form->save());
    QCOMPARE(form->fieldError(Field::ValorPago), QStringLiteral("Informe o valor pago"));
}

void TestPedidoDetailsForm::changesSavedTogether_data()
{
    QTest::addColumn<QString>("situacao"); // the payment sent with the hand-out, paying the whole total
    QTest::addColumn<QString>("outcome");
    // Status and payment both succeed, and one success note counts both changes.
    QTest::newRow("both saved") << "C" << "2 alterações salvas com sucesso";
    // "Incompleto" may not settle the order: the server refuses it.
    QTest::newRow("payment refused") << "I" << "";
}

void TestPedidoDetailsForm::changesSavedTogether()
{
    QFETCH(QString, situacao);
    QFETCH(QString, outcome);
    const int rol = OrderSeed(*m_api).create({Money::fromCents(4000)});
    auto form = openForm(rol);
    form->setNovoStatus(QStringLiteral("S"));
    form->setNovaSituacaoPagamento(situacao);
    // Pending changes are listed with Status before Pagamento.
    QCOMPARE(form->pendingChanges(), (QList<Change>{Change::Status, Change::Pagamento}));
    QCOMPARE(form->pendingText(), QStringLiteral("2 alterações pendentes"));
    QSignalSpy notes(form.get(), &PedidoDetailsForm::notify);
    QSignalSpy finished(form.get(), &PedidoDetailsForm::finished);
    QSignalSpy updated(form.get(), &PedidoDetailsForm::statusUpdated);
    QCoro::waitFor(form->save());
    // Either way, save emits exactly one notification, and the status change reaches the server
    // with statusUpdated emitted once.
    QCOMPARE(notes.size(), 1);
    // Both were sent: the hand-out is saved either way.
    QCOMPARE(read(rol).flgSituacaoPedido, QStringLiteral("S"));
    QCOMPARE(updated.size(), 1);
    if (!outcome.isEmpty()) {
        QCOMPARE(notes[0][0].toString(), QStringLiteral("success"));
        QCOMPARE(notes[0][1].toString(), outcome);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(read(rol).flgSituacaoPagamento, QStringLiteral("C"));
    } else {
        QCOMPARE(notes[0][0].toString(), QStringLiteral("error"));
        QCOMPARE(notes[0][1].toString(), form->cardError(Change::Pagamento));
        // The failure text is the payment card's own error and is not empty; the status card stays
        // clean.
        QVERIFY(!notes[0][1].toString().isEmpty());
        QVERIFY(form->cardError(Change::Status).isEmpty());
        QCOMPARE(finished.size(), 0);
        QVERIFY(!form->isSaving());
        // Only what failed is still to send.
        QCOMPARE(form->pendingChanges(), QList<Change>{Change::Pagamento});
        // The refused payment leaves the order's situation at "P" on the server.
        QCOMPARE(read(rol).flgSituacaoPagamento, QStringLiteral("P"));
    }
}

void TestPedidoDetailsForm::historyShowsAndHides()
{
    const int rol = OrderSeed(*m_api).create({Money::fromCents(1000)});
    auto form = openForm(rol);
    const QString tipo = QStringLiteral("STATUS_PEDIDO");
    // The timeline is filled by load. The first toggle fetches and shows the STATUS_PEDIDO
    // history, which holds one entry for a fresh order, and the second toggle hides it.
    QVERIFY(!form->timeline().isEmpty());
    QCoro::waitFor(form->toggleHistory(tipo));
    QVERIFY(form->historyShown(tipo));
    QVERIFY(!form->historyLoading(tipo));
    QCOMPARE(form->history(tipo).size(), 1);
    QCoro::waitFor(form->toggleHistory(tipo));
    QVERIFY(!form->historyShown(tipo));
}

void TestPedidoDetailsForm::anApprovedPaymentReadsTheOrderAgain()
{
    const int rol = OrderSeed(*m_api).create({Money::fromCents(4550)});
    auto form = openForm(rol);
    const int revision = form->revision();
    // The charging dialog registered the payment on the server.
    QVERIFY(TaskOutcomes::await(m_pagamentos->registrarManual(
                                    {rol, Money::fromCents(4550), QStringLiteral("DINHEIRO"), 1, {}, {}}, Outbox::newKey()))
                .value);
    QSignalSpy notes(form.get(), &PedidoDetailsForm::notify);
    QSignalSpy updated(form.get(), &PedidoDetailsForm::statusUpdated);
    // paymentApproved re-reads the order. It notifies success with the amount formatted as "R$
    // 45.50", emits statusUpdated once, bumps revision by one, and moves the form's payment choice
    // to the new "C".
    QCoro::waitFor(form->paymentApproved(Money::fromCents(4550)));
    QCOMPARE(notes.size(), 1);
    QCOMPARE(notes[0][0].toString(), QStringLiteral("success"));
    QCOMPARE(notes[0][1].toString(), QStringLiteral("Pagamento de R$ 45.50 aprovado!"));
    QCOMPARE(updated.size(), 1);
    QCOMPARE(form->revision(), revision + 1);
    QCOMPARE(form->pedido()->flgSituacaoPagamento, QStringLiteral("C"));
    QCOMPARE(form->resumo()->valorPendente, Money());
    QCOMPARE(form->novaSituacaoPagamento(), QStringLiteral("C"));

    // When the order can no longer be read, what is shown stays.
    const int gone = OrderSeed(*m_api).create({Money::fromCents(100)});
    form = openForm(gone);
    QVERIFY(TaskOutcomes::await(m_pedidos->deletePedido(gone)).value);
    QCoro::waitFor(form->paymentApproved(Money::fromCents(100)));
    // With the order deleted the re-read fails. The new form's revision stays at the value a
    // freshly loaded form had above, no load error is set, and the old order remains shown.
    QCOMPARE(form->revision(), revision);
    QVERIFY(form->loadError().isEmpty());
    QCOMPARE(form->pedido()->rol, gone);
}

void TestPedidoDetailsForm::unknownOrderShowsTheFailure()
{
    auto form = openForm(999999);
    // An unknown order leaves the form not loading, holding no order and showing the fixed failure
    // text.
    QCOMPARE(form->loadError(), QStringLiteral("Falha ao buscar pedido"));
    QVERIFY(!form->isLoading());
    QVERIFY(!form->pedido());
}

void TestPedidoDetailsForm::texts_data()
{
    QTest::addColumn<QString>("got");
    QTest::addColumn<QString>("expected");
    // 2.5 kg at 1000 cents per kg; the weight prints with three decimals and the price with two
    // and a dot.
    PedidoProduto lot;
    lot.peso = 2.5;
    lot.precoKg = Money::fromCents(1000);
    PedidoProduto unknownWeight;
    // peso is never set, so the weight prints as "?".
    unknownWeight.precoKg = Money::fromCents(850);
    QTest::newRow("lot, details") << PedidoTexts::weightLot(lot, false) << "2.500 kg @ R$ 10.00/kg";
    // The receipt form drops the space after "R$" and, when the weight is unknown, before "kg".
    QTest::newRow("lot, receipt") << PedidoTexts::weightLot(lot, true) << "2.500 kg @ R$10.00/kg";
    QTest::newRow("lot without weight, details") << PedidoTexts::weightLot(unknownWeight, false) << "? kg @ R$ 8.50/kg";
    QTest::newRow("lot without weight, receipt") << PedidoTexts::weightLot(unknownWeight, true) << "?kg @ R$8.50/kg";
    // Hours are truncated, not rounded: 0.9 is under an hour, 1.5 reads as 1 hora and 23.9 as 23
    // horas.
    QTest::newRow("age under an hour") << PedidoTexts::age(0.9) << "há menos de 1 hora";
    QTest::newRow("age one hour") << PedidoTexts::age(1.5) << "há 1 hora";
    QTest::newRow("age hours") << PedidoTexts::age(23.9) << "há 23 horas";
    // From 24 hours on the text counts whole days: 72.5 / 24 = 3.02 gives 3 dias.
    QTest::newRow("age one day") << PedidoTexts::age(24) << "há 1 dia";
    QTest::newRow("age days") << PedidoTexts::age(72.5) << "há 3 dias";
    QTest::newRow("one user") << PedidoTexts::users({"Ana"}) << "Ana";
    // Two or more users show the count and the first two names, with "..." added only when there
    // are more than two.
    QTest::newRow("two users") << PedidoTexts::users({"Ana", "Bia"}) << "2 usuários envolvidos (Ana, Bia)";
    QTest::newRow("three users") << PedidoTexts::users({"Ana", "Bia", "Caio"})
                                 << "3 usuários envolvidos (Ana, Bia...)";
    // Singular for one piece and plural otherwise.
    QTest::newRow("one piece") << PedidoTexts::pieces(1) << "1 peça";
    QTest::newRow("pieces") << PedidoTexts::pieces(3) << "3 peças";
}

void TestPedidoDetailsForm::texts()
{
    QFETCH(QString, got);
    QFETCH(QString, expected);
    QCOMPARE(got, expected);
}

QTEST_GUILESS_MAIN(TestPedidoDetailsForm)
#include "tst_pedidodetailsform.moc"
