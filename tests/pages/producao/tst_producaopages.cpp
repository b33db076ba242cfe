/*
 * Drives the production pages in the signed-in application frame against a reference server
 * started once for the class. An order is seeded through the API, its pieces are advanced on the
 * production panel by keyboard and by button in turn, then its labels are scanned in the
 * conference and the order is finished, ending in a check of what the server stored. Two shorter
 * tests cover a step whose answer arrives after the interface restarts, and the counter user, who
 * may view a complete order but cannot finish it. The helpers open a page by name, read toast
 * messages, press an order's queue card and advance one piece.
 */
#include "ApiFixture.h"
#include "FrameFixture.h"
#include "components/NotificationStore.h"
#include "OrderSeed.h"
#include "ReferenceServer.h"
#include "app/PageHost.h"
#include "components/Toaster.h"
#include "pages/producao/ConferenciaChecklist.h"
#include "pages/producao/ConferenciaPage.h"
#include "pages/producao/FilaCartoes.h"
#include "pages/producao/FilaPedidosModel.h"
#include "pages/producao/PainelProducaoPage.h"
#include "pages/producao/PecaCardDelegate.h"
#include "pages/producao/PecasProducaoModel.h"
#include "pages/producao/ScanField.h"
#include "services/EtapaService.h"
#include "services/PedidoService.h"

#include <QApplication>
#include <QListView>

// One order from its first stage to handed out, on the real frame against the
// reference server: every piece moved on the production panel, then every
// label read in the conference, then the order handed out.
class TestProducaoPages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void orderFromFirstStageToHandedOut();
    void withoutTheAddRightACompleteOrderStays();
    void stepAnsweredAfterARestartIsTold();

private:
    // Shows the page by its menu name and waits for it by object name; null if it never appears.
    template<typename Page>
    static Page *open(FrameFixture &fixture, const QString &page, const QString &name);
    static QStringList toasts(Toaster &toaster);
    static void pressCard(FilaCartoes *cartoes, int rol);
    static void panelStep(PainelProducaoPage *page, int row, bool byKey);

    std::unique_ptr<ReferenceServer> m_server;
};

void TestProducaoPages::initTestCase()
{
    m_server = std::make_unique<ReferenceServer>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->output()));
}

template<typename Page>
Page *TestProducaoPages::open(FrameFixture &fixture, const QString &page, const QString &name)
{
    fixture.shell()->pageHost().show(page);
    // qWaitFor's default wait bounds this; the caller's QVERIFY fails on null.
    if (!QTest::qWaitFor([&] { return fixture.find<Page>(name) != nullptr; }))
        return nullptr;
    return fixture.find<Page>(name);
}

QStringList TestProducaoPages::toasts(Toaster &toaster)
{
    QStringList messages;
    for (const ToastEntry &toast : toaster.toasts())
        messages << toast.message;
    return messages;
}

// Cards carry their order's rol as a property; the first card with that rol is clicked.
void TestProducaoPages::pressCard(FilaCartoes *cartoes, int rol)
{
    for (QPushButton *card : cartoes->cartoes()) {
        if (card->property("rol").toInt() == rol) {
            QTest::mouseClick(card, Qt::LeftButton);
            return;
        }
    }
    // Marks the test failed when no card holds the rol.
    QFAIL("no card for the order");
}

// Advances the piece at the row once: by the arrows and Enter, or by its button.
void TestProducaoPages::panelStep(PainelProducaoPage *page, int row, bool byKey)
{
    PecasProducaoModel &pecas = page->pecas();
    // The piece's stage before the step, compared after the answer arrives.
    const QString before = pecas.index(row).data(PecasProducaoModel::EtapaRole).toString();
    // Key presses go to whatever holds focus, falling back to the window, so they reach the
    // panel's key handling.
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : page->window();
    if (byKey) {
        // One arrow press moves the highlight one row, toward the target row.
        while (pecas.focado() != row)
            QTest::keyClick(target, pecas.focado() < row ? Qt::Key_Down : Qt::Key_Up);
        // The highlighted card is the view's current item, the one a screen reader reads as focused.
        QCOMPARE(page->pecasView()->currentIndex().row(), row);
        QTest::keyClick(target, Qt::Key_Return);
        // The view's current item follows the highlight after the step as well.
        QCOMPARE(page->pecasView()->currentIndex().row(), pecas.focado());
    } else {
        QListView *view = page->pecasView();
        view->scrollTo(pecas.index(row));
        const QRect card = view->visualRect(pecas.index(row));
        // The click lands on the centre of the button the delegate draws inside the card, using
        // the delegate's own geometry.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, PecaCardDelegate::buttonRect(card, pecas.index(row)).center());
    }
    // The request has to be under way as soon as the key or click returns.
    QVERIFY(pecas.avancando());
    QTRY_VERIFY_WITH_TIMEOUT(!pecas.avancando(), 10000);
    // The stage shown has to change once the answer arrives.
    QVERIFY(pecas.index(row).data(PecasProducaoModel::EtapaRole).toString() != before);
}

void TestProducaoPages::orderFromFirstStageToHandedOut()
{
    ApiFixture api(m_server->baseUrl());
    QVERIFY(api.session.signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword));
    // Three pieces, one per service code, so the washed and dry-cleaned paths differ below.
    const int rol = OrderSeed(api).create({Money::fromCents(1500), Money::fromCents(900), Money::fromCents(2000)},
                                          {QStringLiteral("LS"), QStringLiteral("AP"), QStringLiteral("SE")});
    QVERIFY(rol > 0);

    FrameFixture fixture(m_server->baseUrl());
    QVERIFY(fixture.signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword));

    // The production panel: every piece one stage at a time.
    auto *painel = open<PainelProducaoPage>(fixture, QStringLiteral("Painel de Produção"),
                                            QStringLiteral("painelProducaoPage"));
    QVERIFY(painel);
    QTRY_VERIFY_WITH_TIMEOUT(painel->fila().find(rol) != nullptr, 10000);
    pressCard(painel->cartoes(), rol);
    QTRY_VERIFY_WITH_TIMEOUT(!painel->isLoadingPedido() && painel->pecas().rol() == rol, 10000);
    PecasProducaoModel &pecas = painel->pecas();
    QCOMPARE(pecas.rowCount(), 3);
    // Panel focus makes the arrow and Enter presses in panelStep reach the panel.
    painel->setFocus();

    // The washed pieces wait for the conference one step before "Pronto"; the
    // dry-cleaned one is finished here.
    const QList<QPair<int, int>> steps{{0, 1}, {1, 1}, {2, 1}, {0, 1}, {2, 1}};
    bool byKey = true;
    for (const auto &[row, times] : steps) {
        for (int i = 0; i < times; ++i) {
            panelStep(painel, row, byKey);
            // Alternates so steps 1, 3 and 5 go by keys and steps 2 and 4 by the card button.
            byKey = !byKey;
        }
    }
    QStringList stages;
    for (int row = 0; row < 3; ++row)
        stages << pecas.index(row).data(PecasProducaoModel::EtapaRole).toString();
    QCOMPARE(stages, (QStringList{"S", "A", "P"}));
    // The finished piece has no next stage.
    QVERIFY(pecas.index(2).data(PecasProducaoModel::ProximaEtapaRole).toString().isEmpty());
    const QStringList panelToasts = toasts(painel->toaster());
    for (const char *text : {"Avançado para Lavando!", "Avançado para Passando!", "Avançado para Secando!",
                             "Avançado para Pronto!"})
        QVERIFY2(panelToasts.contains(QString::fromUtf8(text)), text);

    // Enter on the finished piece says so; the filter keys narrow the cards.
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : painel->window();
    while (pecas.focado() != 2)
        QTest::keyClick(target, Qt::Key_Down);
    // Space on a finished piece only shows the end-of-flow toast, with its service and stage.
    QTest::keyClick(target, Qt::Key_Space);
    QCOMPARE(toasts(painel->toaster()).last(),
             QStringLiteral("O item já alcançou o fim do fluxo ou a transição é inválida (Serviço: SE, Etapa: P)."));
    // Alt+6 narrows the panel to one of the three pieces, and Alt+1 brings all three back.
    QTest::keyClick(target, Qt::Key_6, Qt::AltModifier);
    QCOMPARE(pecas.rowCount(), 1);
    QTest::keyClick(target, Qt::Key_1, Qt::AltModifier);
    QCOMPARE(pecas.rowCount(), 3);

    // The focus mode fills the screen and Escape leaves it.
    QTest::mouseClick(painel->findChild<QPushButton *>(QStringLiteral("focusMode")), Qt::LeftButton);
    QVERIFY(painel->isFocusMode());
    QTRY_VERIFY(painel->window()->isFullScreen());
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : painel->window(), Qt::Key_Escape);
    QVERIFY(!painel->isFocusMode());
    QTRY_VERIFY(!painel->window()->isFullScreen());

    // The conference: each label read in a burst, as a scanner types.
    auto *conferencia = open<ConferenciaPage>(fixture, QStringLiteral("Conferência"), QStringLiteral("conferenciaPage"));
    QVERIFY(conferencia);
    QTRY_VERIFY_WITH_TIMEOUT(conferencia->fila().find(rol) != nullptr, 10000);
    pressCard(conferencia->cartoes(), rol);
    QTRY_VERIFY_WITH_TIMEOUT(!conferencia->isLoadingPedido() && conferencia->checklist().rol() == rol, 10000);
    ConferenciaChecklist &checklist = conferencia->checklist();
    QCOMPARE(checklist.total(), 3);
    QCOMPARE(checklist.conferidos(), 1);
    ScanField *scan = conferencia->scanField();
    QTRY_COMPARE(scan->window()->focusWidget(), scan);
    QVERIFY(!conferencia->finishButton()->isEnabled());

    const auto label = [rol](int item) { return QStringLiteral("%1-%2").arg(rol).arg(item, 2, 10, QLatin1Char('0')); };
    // A label from another order, here rol + 1000 (rol 42 gives "1042-01"), is refused with both
    // order numbers named.
    QTest::keyClicks(scan, QStringLiteral("%1-01").arg(rol + 1000));
    QTest::keyClick(scan, Qt::Key_Return);
    QCOMPARE(toasts(conferencia->toaster()).last(),
             QStringLiteral("Esta etiqueta é do pedido ROL #%1, não do pedido em conferência (ROL #%2).")
                 .arg(rol + 1000)
                 .arg(rol));
    // Item 03 is the one already finished on the panel, which is why the checklist starts at one
    // of three.
    QTest::keyClicks(scan, label(3));
    QTest::keyClick(scan, Qt::Key_Return);
    QCOMPARE(toasts(conferencia->toaster()).last(), QStringLiteral("Item já foi conferido"));
    // Two labels, the second typed before the server has answered the first.
    QTest::keyClicks(scan, label(1));
    QTest::keyClick(scan, Qt::Key_Return);
    // The field clears on Enter, before the server answers, so the next label can be typed
    // straight away.
    QCOMPARE(scan->text(), QString());
    QTest::keyClicks(scan, label(2));
    QTest::keyClick(scan, Qt::Key_Return);
    // Both labels are answered although the second was sent while the first was still pending.
    QTRY_VERIFY_WITH_TIMEOUT(checklist.completo(), 10000);
    QCOMPARE(checklist.percentual(), 100);
    // A complete checklist disables scanning; only finishing is left.
    QVERIFY(!scan->isEnabled());
    for (const char *text : {"✓ Item 01 conferido e pronto!", "✓ Item 02 conferido e pronto!"})
        QVERIFY2(toasts(conferencia->toaster()).contains(QString::fromUtf8(text)), text);

    QPushButton *finish = conferencia->finishButton();
    QVERIFY(finish->isEnabled());
    QTest::mouseClick(finish, Qt::LeftButton);
    // A finished order leaves the conference queue, and the checklist is emptied to rol 0.
    QTRY_VERIFY_WITH_TIMEOUT(conferencia->fila().find(rol) == nullptr, 10000);
    QCOMPARE(toasts(conferencia->toaster()).last(), QStringLiteral("Pedido finalizado! Status alterado para Saída."));
    QCOMPARE(conferencia->checklist().rol(), 0);

    // The server has the order handed out with every piece ready.
    PedidoService pedidos(api.http, api.config, api.cache, api.outbox);
    // Read back through the service, independent of what the pages show.
    const auto stored = TaskOutcomes::await(pedidos.getPedidoById(rol));
    QVERIFY2(stored.value, qPrintable(stored.message()));
    QCOMPARE(stored.value->flgSituacaoPedido, QStringLiteral("S"));
    for (const PedidoProduto &peca : stored.value->lstProdutos)
        QCOMPARE(peca.flgEtapa, QStringLiteral("P"));
}

// Starts a step on the panel and restarts the interface before the answer arrives; the answer must
// still reach the notification store.
void TestProducaoPages::stepAnsweredAfterARestartIsTold()
{
    ApiFixture api(m_server->baseUrl());
    QVERIFY(api.session.signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword));
    const int rol = OrderSeed(api).create({Money::fromCents(1500)}, {QStringLiteral("LS")});
    QVERIFY(rol > 0);
    FrameFixture fixture(m_server->baseUrl());
    QVERIFY(fixture.signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword));
    auto *painel = open<PainelProducaoPage>(fixture, QStringLiteral("Painel de Produção"),
                                            QStringLiteral("painelProducaoPage"));
    QVERIFY(painel);
    QTRY_VERIFY_WITH_TIMEOUT(painel->fila().find(rol) != nullptr, 10000);
    pressCard(painel->cartoes(), rol);
    QTRY_VERIFY_WITH_TIMEOUT(!painel->isLoadingPedido() && painel->pecas().rol() == rol, 10000);

    // The interface restarts while the step is on its way: it is still told.
    NotificationStore &notifications = fixture.services().notifications;
    // Counted before the step, so any new notification shows the answer arrived.
    const int before = int(notifications.notifications().size());
    painel->avancar(0);
    fixture.host().restart();
    QTRY_VERIFY_WITH_TIMEOUT(int(notifications.notifications().size()) > before, 10000);
    // The message is the one the panel shows for a first step on a washed piece.
    QCOMPARE(notifications.notifications().constFirst().message, QStringLiteral("Avançado para Lavando!"));
}

// A complete order seen by the counter user: the finish button stays off, and the order stays in
// the queue and in situation "E".
void TestProducaoPages::withoutTheAddRightACompleteOrderStays()
{
    ApiFixture api(m_server->baseUrl());
    QVERIFY(api.session.signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword));
    const int rol = OrderSeed(api).create({Money::fromCents(1500)}, {QStringLiteral("SE")});
    EtapaService etapas(api.http, api.config, api.cache);
    // The single item is moved through "L" and "P" by the service, so the order reaches the
    // conference already complete.
    for (const char *etapa : {"L", "P"})
        QVERIFY(TaskOutcomes::await(etapas.atualizarEtapa(rol, 1, {QLatin1String(etapa), {}})).done);

    // The counter may look at the conference, not hand orders out.
    FrameFixture fixture(m_server->baseUrl());
    QVERIFY(fixture.signIn(ReferenceServer::company, QStringLiteral("balcao"), ReferenceServer::balcaoPassword));
    auto *conferencia = open<ConferenciaPage>(fixture, QStringLiteral("Conferência"), QStringLiteral("conferenciaPage"));
    QVERIFY(conferencia);
    QTRY_VERIFY_WITH_TIMEOUT(conferencia->fila().find(rol) != nullptr, 10000);
    // Selected directly, without pressing its card.
    conferencia->selecionar(rol);
    QTRY_VERIFY_WITH_TIMEOUT(!conferencia->isLoadingPedido() && conferencia->checklist().rol() == rol, 10000);
    QVERIFY(conferencia->checklist().completo());
    QVERIFY(!conferencia->scanField()->isEnabled());
    QVERIFY(!conferencia->finishButton()->isEnabled());
    // A click on the disabled button must change nothing.
    QTest::mouseClick(conferencia->finishButton(), Qt::LeftButton);
    QVERIFY(conferencia->fila().find(rol) != nullptr);

    PedidoService pedidos(api.http, api.config, api.cache, api.outbox);
    // The server still has the order in situation "E", so nothing was sent.
    QCOMPARE(TaskOutcomes::await(pedidos.getPedidoById(rol)).value->flgSituacaoPedido, QStringLiteral("E"));
}

QTEST_MAIN(TestProducaoPages)
#include "tst_producaopages.moc"
