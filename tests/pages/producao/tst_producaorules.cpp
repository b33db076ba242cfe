/*
 * Drives the production models directly with hand-built orders and checks what their roles, counts
 * and results report. The deadline tests give FilaPedidosModel a fixed clock. The queue, piece and
 * checklist tests fill the models through setPedido or setPedidos. They then call the same steps
 * the screens take: iniciarAvanco followed by concluirAvanco, or ler followed by concluir, with
 * the test playing the server's answer. QAbstractItemModelTester watches most models while they
 * change, so an inconsistent row signal fails the test too. The three ChecklistModel groups share
 * one ConferenciaChecklist and are expected to split its pieces between them.
 */
#include "pages/producao/ChecklistModel.h"
#include "pages/producao/ConferenciaChecklist.h"
#include "pages/producao/FilaPedidosModel.h"
#include "pages/producao/PecasProducaoModel.h"
#include "pages/producao/PrazoPedido.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

// QTest::addColumn needs these types registered with the meta-type system, so that the data tables
// can carry piece lists and tag variants.
Q_DECLARE_METATYPE(QList<PedidoProduto>)
Q_DECLARE_METATYPE(StatusTagSpec::Variant)

namespace {

using Variant = StatusTagSpec::Variant;

// Builds one piece whose description comes from its item number; codProduto defaults to 10 and the
// colour to empty, and the scan tables set both to give pieces distinct SKUs.
PedidoProduto peca(int item, const QString &servico, const QString &etapa, int codProduto = 10,
                   const QString &cor = {})
{
    PedidoProduto p;
    p.item = item;
    p.codProduto = codProduto;
    p.desProduto = QStringLiteral("Peça %1").arg(item);
    p.flgTipoServico = servico;
    p.flgEtapa = etapa;
    p.cor = cor;
    return p;
}

// Wraps pieces in an order whose client name is derived from the ROL, so rows can be told apart by
// name.
Pedido pedido(int rol, const QList<PedidoProduto> &pecas)
{
    Pedido p;
    p.rol = rol;
    p.nomeCliente = QStringLiteral("Cliente %1").arg(rol);
    p.lstProdutos = pecas;
    return p;
}

// Reads the stage of each row the model currently shows, so with a filter set only the filtered
// pieces appear, in the model's own order.
QStringList etapas(const PecasProducaoModel &model)
{
    QStringList list;
    for (int row = 0; row < model.rowCount(); ++row)
        list << model.index(row).data(PecasProducaoModel::EtapaRole).toString();
    return list;
}

} // namespace

// The production screens' rules, without widgets: deadlines, the queue, the
// panel's pieces with their filter, focus and advances, and the conference's
// checklist.
class TestProducaoRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void deadlineColours_data();
    void deadlineColours();
    void queueFilterAndCards();
    void pieceButtonsAndEnd_data();
    void pieceButtonsAndEnd();
    void focusFollowsTheAdvance_data();
    void focusFollowsTheAdvance();
    void failedAdvanceLeavesTheStage();
    void cardsSpokenWithStageAndNextStep();
    void filterKeptAcrossOrdersAndResetOnClear();
    void checklistBuild_data();
    void checklistBuild();
    void scans_data();
    void scans();
    void fastScansCheckDifferentPieces();
};

// Each row sets a deadline relative to a fixed now, the expected day count, and the colour for a
// card and for a list. The days follow calendar dates, not whole 24-hour spans: from 14:30 on the
// 10th, 10 hours ahead lands on the 11th and counts 1, while 60 hours ahead lands on the 13th and
// counts 3. Only the 3-day row differs between card and list.
void TestProducaoRules::deadlineColours_data()
{
    QTest::addColumn<int>("hours"); // from now to the deadline; 9999: none
    QTest::addColumn<QVariant>("days");
    QTest::addColumn<Variant>("card");
    QTest::addColumn<Variant>("list");
    QTest::newRow("60 hours ahead") << 60 << QVariant(3) << Variant::Success << Variant::Neutral;
    QTest::newRow("36 hours ahead") << 36 << QVariant(2) << Variant::Warning << Variant::Warning;
    QTest::newRow("10 hours ahead") << 10 << QVariant(1) << Variant::Warning << Variant::Warning;
    QTest::newRow("10 hours ago") << -10 << QVariant(0) << Variant::Orange << Variant::Orange;
    QTest::newRow("30 hours ago") << -30 << QVariant(-1) << Variant::Danger << Variant::Danger;
    QTest::newRow("no deadline") << 9999 << QVariant() << Variant::Neutral << Variant::Neutral;
}

void TestProducaoRules::deadlineColours()
{
    QFETCH(int, hours);
    QFETCH(QVariant, days);
    QFETCH(Variant, card);
    QFETCH(Variant, list);
    // A fixed local time, handed to the model as its clock below, makes the day counts the same
    // whenever the test runs.
    const QDateTime now(QDate(2026, 3, 10), QTime(14, 30));
    Pedido p = pedido(7, {});
    // With the 9999 marker the order keeps no dtaPrazo at all, which must give an invalid DiasRole
    // and an empty PrazoRole.
    if (hours != 9999)
        p.dtaPrazo = now.addSecs(hours * 3600).toUTC().toString(Qt::ISODate);
    FilaPedidosModel fila([now] { return now; });
    QAbstractItemModelTester tester(&fila, QAbstractItemModelTester::FailureReportingMode::QtTest);
    fila.setPedidos({p});
    const QModelIndex row = fila.index(0);
    QCOMPARE(row.data(FilaPedidosModel::DiasRole), days);
    // An invalid day count becomes nullopt, which both colour calls must map to Neutral.
    const std::optional<int> dias = days.isValid() ? std::optional<int>(days.toInt()) : std::nullopt;
    QCOMPARE(PrazoPedido::cor(dias), card);
    // Alem::Neutro is the list's mode; in this table it only turns the 3-day Success into Neutral.
    QCOMPARE(PrazoPedido::cor(dias, PrazoPedido::Alem::Neutro), list);
    QCOMPARE(row.data(FilaPedidosModel::PrazoRole).toString().isEmpty(), hours == 9999);
}

void TestProducaoRules::queueFilterAndCards()
{
    FilaPedidosModel fila;
    QAbstractItemModelTester tester(&fila, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Twenty orders, ROL 570 to 589; the cards show the first 15 and a count of the other 5.
    QList<Pedido> pedidos;
    for (int i = 0; i < 20; ++i)
        pedidos << pedido(570 + i, {});
    pedidos[3].nomeCliente = QStringLiteral("Márcia Lopes");
    // A blank client name must be displayed as a dash after the ROL.
    pedidos[4].nomeCliente.clear();
    fila.setPedidos(pedidos);
    QCOMPARE(fila.rowCount(), 20);
    QCOMPARE(fila.primeiros().size(), 15);
    QCOMPARE(fila.restantes(), 5);
    QCOMPARE(fila.index(4).data().toString(), QStringLiteral("ROL #574 - —"));

    // The filter matches inside the ROL: 58 selects 580 to 589, which is ten rows.
    fila.setFiltro(QStringLiteral("58"));
    QCOMPARE(fila.rowCount(), 10);
    // Name matching ignores case, including the accented letter, and finds only ROL 573.
    fila.setFiltro(QStringLiteral("MÁRCIA"));
    QCOMPARE(fila.rowCount(), 1);
    QCOMPARE(fila.index(0).data(FilaPedidosModel::RolRole).toInt(), 573);
    // A filter made only of spaces counts as no filter.
    fila.setFiltro(QStringLiteral("   "));
    QCOMPARE(fila.rowCount(), 20);

    fila.setSelecionado(575);
    QVERIFY(fila.index(5).data(FilaPedidosModel::SelecionadoRole).toBool());
    // Removing the selected order must also reset the selection to 0 and bring the remaining count
    // to 19 minus 15, which is 4.
    fila.remove(575);
    QCOMPARE(fila.rowCount(), 19);
    QCOMPARE(fila.selecionado(), 0);
    QCOMPARE(fila.restantes(), 4);
}

// Each row gives a piece's service and stage, the stage the next advance should reach, and the
// message expected when there is none. An empty service behaves like LS, and a stage outside its
// service's sequence fails the same way as the end of the flow.
void TestProducaoRules::pieceButtonsAndEnd_data()
{
    QTest::addColumn<QString>("servico");
    QTest::addColumn<QString>("etapa");
    QTest::addColumn<QString>("proxima");
    QTest::addColumn<QString>("error");
    QTest::newRow("LS at S") << "LS" << "S" << "P" << "";
    QTest::newRow("AP at R") << "AP" << "R" << "A" << "";
    QTest::newRow("without a service, as LS") << "" << "L" << "S" << "";
    QTest::newRow("already ready")
        << "SE" << "P" << ""
        << "O item já alcançou o fim do fluxo ou a transição é inválida (Serviço: SE, Etapa: P).";
    QTest::newRow("stage outside its sequence")
        << "AP" << "L" << ""
        << "O item já alcançou o fim do fluxo ou a transição é inválida (Serviço: AP, Etapa: L).";
}

void TestProducaoRules::pieceButtonsAndEnd()
{
    QFETCH(QString, servico);
    QFETCH(QString, etapa);
    QFETCH(QString, proxima);
    QFETCH(QString, error);
    PecasProducaoModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setPedido(pedido(580, {peca(1, servico, etapa)}));
    QCOMPARE(model.index(0).data(PecasProducaoModel::ProximaEtapaRole).toString(), proxima);
    // iniciarAvanco only marks the piece as being sent and returns what to send; the stage itself
    // changes only in concluirAvanco.
    const PecasProducaoModel::Avanco avanco = model.iniciarAvanco(0);
    QCOMPARE(avanco.mensagem, error);
    if (!error.isEmpty()) {
        // At the end of the flow nothing is started, so the model must not be left advancing.
        QCOMPARE(avanco.resultado, PecasProducaoModel::Avanco::Resultado::FimDoFluxo);
        QVERIFY(!model.avancando());
        return;
    }
    QCOMPARE(avanco.resultado, PecasProducaoModel::Avanco::Resultado::Enviar);
    QCOMPARE(avanco.proximaEtapa, proxima);
    QVERIFY(model.index(0).data(PecasProducaoModel::AvancandoRole).toBool());
    // The same piece is not sent twice.
    QCOMPARE(model.iniciarAvanco(0).resultado, PecasProducaoModel::Avanco::Resultado::EmAndamento);
    // An accepted answer, matched by ROL and item, moves the piece to the announced stage and ends
    // the advancing state.
    model.concluirAvanco(580, 1, true);
    QVERIFY(!model.avancando());
    QCOMPARE(model.index(0).data(PecasProducaoModel::EtapaRole).toString(), proxima);
}

// With every piece shown, advancing row 0 moves focus to row 1 while it is sent, and row 0 then
// reads S; advancing the last row keeps the focus there. Under the washing filter the rows are
// items 1, 2 and 4. The advanced piece stays focused while sent and leaves the view on success, so
// focus stays at 0, or falls back from row 2 to row 1, the new last row.
void TestProducaoRules::focusFollowsTheAdvance_data()
{
    QTest::addColumn<QString>("filtro");
    QTest::addColumn<int>("focus");
    QTest::addColumn<int>("focusWhileSent");
    QTest::addColumn<int>("focusAfter");
    QTest::addColumn<QStringList>("after");
    // Items 1..4: LS at L, LS at L, SE at R, LS at L.
    QTest::newRow("every piece, first") << "TODAS" << 0 << 1 << 1 << QStringList{"S", "L", "R", "L"};
    QTest::newRow("every piece, last") << "TODAS" << 3 << 3 << 3 << QStringList{"L", "L", "R", "S"};
    QTest::newRow("washing, first") << "L" << 0 << 0 << 0 << QStringList{"L", "L"};
    QTest::newRow("washing, last") << "L" << 2 << 2 << 1 << QStringList{"L", "L"};
}

void TestProducaoRules::focusFollowsTheAdvance()
{
    QFETCH(QString, filtro);
    QFETCH(int, focus);
    QFETCH(int, focusWhileSent);
    QFETCH(int, focusAfter);
    QFETCH(QStringList, after);
    PecasProducaoModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The pieces are given as items 4, 2, 3, 1; the expected stages only fit if the model orders
    // them 1 to 4.
    model.setPedido(pedido(580, {peca(4, "LS", "L"), peca(2, "LS", "L"), peca(3, "SE", "R"), peca(1, "LS", "L")}));
    model.setFiltro(filtro);
    model.setFocado(focus);
    // The advance is started on the focused row, so the focus moves can be checked against the row
    // being sent.
    const PecasProducaoModel::Avanco avanco = model.iniciarAvanco(focus);
    QCOMPARE(model.focado(), focusWhileSent);
    // The answer is matched by the ROL and item that iniciarAvanco returned, not by row, because
    // under a filter the row can change.
    model.concluirAvanco(avanco.rol, avanco.item, true);
    QCOMPARE(model.focado(), focusAfter);
    QCOMPARE(etapas(model), after);
    QVERIFY(model.index(focusAfter).data(PecasProducaoModel::FocadoRole).toBool());
    // Counts cover the whole order whatever the filter: exactly one piece reached S, and all four
    // count under todas().
    QCOMPARE(model.contagem(QStringLiteral("S")), 1);
    QCOMPARE(model.contagem(PecasProducaoModel::todas()), 4);
}

void TestProducaoRules::failedAdvanceLeavesTheStage()
{
    PecasProducaoModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Read without item numbers: numbered by their place, the second is item 2.
    Pedido p = Pedido::fromJson(QJsonObject{
        {"rol", 581},
        {"lstProdutos", QJsonArray{QJsonObject{{"desProduto", "Camisa"}}, QJsonObject{{"nome", "Calça"}},
                                   QJsonObject{}}}});
    // The second piece has only a nome key, which still gives its name, and the empty third one
    // gets the default name. None has a service or stage, so all start at R with L as the next
    // stage.
    model.setPedido(p);
    QCOMPARE(model.index(1).data(PecasProducaoModel::ItemRole).toInt(), 2);
    QCOMPARE(model.index(1).data(PecasProducaoModel::NomeRole).toString(), QStringLiteral("Calça"));
    QCOMPARE(model.index(2).data(PecasProducaoModel::NomeRole).toString(), QStringLiteral("Produto Indefinido"));
    const PecasProducaoModel::Avanco avanco = model.iniciarAvanco(1);
    QCOMPARE(avanco.item, 2);
    QCOMPARE(avanco.proximaEtapa, QStringLiteral("L"));
    // The spy starts only here, so it counts nothing but the signals caused by the refused answer.
    QSignalSpy counts(&model, &PecasProducaoModel::contagensChanged);
    // A refused answer must leave the counts and the stage untouched and release the piece, so it
    // can be sent again.
    model.concluirAvanco(581, 2, false);
    QCOMPARE(counts.size(), 0);
    QCOMPARE(etapas(model), (QStringList{"R", "R", "R"}));
    QCOMPARE(model.iniciarAvanco(1).resultado, PecasProducaoModel::Avanco::Resultado::Enviar);
    // An answer for an order no longer shown changes nothing on screen.
    model.setPedido(pedido(900, {peca(2, "LS", "R")}));
    // This answer names ROL 581 while order 900 is loaded, so piece 2 of order 900 must stay at R
    // even though its item number matches.
    model.concluirAvanco(581, 2, true);
    QCOMPARE(etapas(model), (QStringList{"R"}));
}

// What a screen reader says of a card: item, product and stage, then what
// Enter does to it (while it is sent, and at the end of its flow).
void TestProducaoRules::cardsSpokenWithStageAndNextStep()
{
    // Only roles are read here, so no model tester is attached. The item number is padded to two
    // digits, and the stage is spoken by name: L as Lavando, S as Secando.
    PecasProducaoModel model;
    model.setPedido(pedido(582, {peca(1, "LS", "L"), peca(2, "SE", "P")}));
    const QModelIndex first = model.index(0);
    const QString name = first.data(PecasProducaoModel::NomeRole).toString();
    QCOMPARE(first.data(Qt::AccessibleTextRole).toString(), QStringLiteral("Item 01, %1: Lavando").arg(name));
    QCOMPARE(first.data(Qt::AccessibleDescriptionRole).toString(),
             QStringLiteral("Enter avança para Secando"));
    // A piece at the end of its flow announces completion instead of a next step.
    QCOMPARE(model.index(1).data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("Concluído!"));
    const PecasProducaoModel::Avanco avanco = model.iniciarAvanco(0);
    // While the piece is being sent, the description read through the same index changes to the
    // sending notice.
    QCOMPARE(first.data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("Enviando..."));
    model.concluirAvanco(avanco.rol, avanco.item, true);
    QCOMPARE(first.data(Qt::AccessibleTextRole).toString(), QStringLiteral("Item 01, %1: Secando").arg(name));
}

void TestProducaoRules::filterKeptAcrossOrdersAndResetOnClear()
{
    PecasProducaoModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Order 580 has two pieces at L; the test focuses the second, then loads 581 to see what
    // carries over.
    model.setPedido(pedido(580, {peca(1, "LS", "L"), peca(2, "LS", "L"), peca(3, "LS", "R")}));
    model.setFiltro(QStringLiteral("L"));
    model.setFocado(1);
    // The filter survives the change of order but the focus goes back to the first row; 581 has
    // items 1 and 3 at L, so there are two rows.
    model.setPedido(pedido(581, {peca(1, "LS", "L"), peca(2, "LS", "S"), peca(3, "LS", "L")}));
    QCOMPARE(model.filtro(), QStringLiteral("L"));
    QCOMPARE(model.focado(), 0);
    QCOMPARE(model.rowCount(), 2);
    // A focus beyond the end is clamped to the last row, 1.
    model.setFocado(9);
    QCOMPARE(model.focado(), 1);
    // clear empties the model and resets both the filter and the focus.
    model.clear();
    QCOMPARE(model.filtro(), PecasProducaoModel::todas());
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.focado(), 0);
}

// Pieces at P count as checked, and the total counts the checked and pending pieces while leaving
// out those the checklist puts in production. The first row gives 1 of 2, so 50; the last gives 1
// of 3, so 33. With every piece in production the total is 0, the percentage 0, and the order is
// not complete.
void TestProducaoRules::checklistBuild_data()
{
    QTest::addColumn<QList<PedidoProduto>>("pecas");
    QTest::addColumn<int>("conferidos");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("producao");
    QTest::addColumn<int>("percentual");
    QTest::addColumn<bool>("completo");
    QTest::newRow("LS at S pending, at L in production, at P checked")
        << QList<PedidoProduto>{peca(1, "LS", "S"), peca(2, "LS", "L"), peca(3, "LS", "P")} << 1 << 2 << 1 << 50
        << false;
    QTest::newRow("all ready") << QList<PedidoProduto>{peca(1, "LS", "P"), peca(2, "AP", "P")} << 2 << 2 << 0
                               << 100 << true;
    QTest::newRow("all in production") << QList<PedidoProduto>{peca(1, "LS", "R"), peca(2, "LP", "L")} << 0 << 0
                                       << 2 << 0 << false;
    QTest::newRow("one of three") << QList<PedidoProduto>{peca(1, "SE", "L"), peca(2, "SE", "P"), peca(3, "AP", "A")}
                                  << 1 << 3 << 0 << 33 << false;
}

void TestProducaoRules::checklistBuild()
{
    QFETCH(QList<PedidoProduto>, pecas);
    QFETCH(int, conferidos);
    QFETCH(int, total);
    QFETCH(int, producao);
    QFETCH(int, percentual);
    QFETCH(bool, completo);
    ConferenciaChecklist checklist;
    // Three group models over one checklist: each must show only its share, and all must stay
    // consistent when setPedido refills it.
    ChecklistModel pendentes(checklist, ChecklistModel::Grupo::Pendentes);
    ChecklistModel feitos(checklist, ChecklistModel::Grupo::Conferidos);
    ChecklistModel oficina(checklist, ChecklistModel::Grupo::EmProducao);
    QAbstractItemModelTester t1(&pendentes, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester t2(&feitos, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester t3(&oficina, QAbstractItemModelTester::FailureReportingMode::QtTest);
    checklist.setPedido(pedido(580, pecas));
    QCOMPARE(checklist.conferidos(), conferidos);
    QCOMPARE(checklist.total(), total);
    QCOMPARE(checklist.emProducao(), producao);
    QCOMPARE(checklist.percentual(), percentual);
    QCOMPARE(checklist.completo(), completo);
    // The pending rows are the total less the checked ones.
    QCOMPARE(pendentes.rowCount(), total - conferidos);
    QCOMPARE(feitos.rowCount(), conferidos);
    QCOMPARE(oficina.rowCount(), producao);
}

// Codes are read in order against one checklist, and each accepted read is concluded at once, so
// later codes see earlier pieces as checked. A bare number matches an item number or a product
// code, while 580-02 and 580-2 are labels of this order naming item 2. The code 0025 is part of
// both SKUs of product 25, so it takes the first pending piece. Item 3 is still at L and item 4
// already at P, so each is refused with its own message.
void TestProducaoRules::scans_data()
{
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QStringList>("outcomes"); // item checked, or the message
    // Items: 1 product 25 BRANCO at S, 2 product 25 PRETO at S, 3 product 40
    // at L (still washing), 4 product 7 at P (checked already).
    QTest::newRow("item number, then again") << QStringList{"1", "01"}
                                             << QStringList{"01", "Item já foi conferido"};
    QTest::newRow("product code takes the first pending piece")
        << QStringList{"25", "25", "25"} << QStringList{"01", "02", "Item já foi conferido"};
    QTest::newRow("SKU, without regard to case") << QStringList{"sku-0025-p"} << QStringList{"02"};
    QTest::newRow("part of several SKUs") << QStringList{"0025"} << QStringList{"01"};
    QTest::newRow("a piece still washing")
        << QStringList{"40"}
        << QStringList{"Este item ainda está na etapa \"Lavando\". Avance ele no Painel de Produção primeiro."};
    QTest::newRow("a piece already ready") << QStringList{"4"} << QStringList{"Item já foi conferido"};
    QTest::newRow("unknown") << QStringList{"999"} << QStringList{"Código não encontrado neste pedido."};
    QTest::newRow("this order's labels") << QStringList{"580-02", "580-2", "580-01", "580-02"}
                                         << QStringList{"02", "Item já foi conferido", "01", "Item já foi conferido"};
    QTest::newRow("a label of a piece still washing")
        << QStringList{"580-03"}
        << QStringList{"Este item ainda está na etapa \"Lavando\". Avance ele no Painel de Produção primeiro."};
    QTest::newRow("a label of a missing item") << QStringList{"580-09"}
                                               << QStringList{"Código não encontrado neste pedido."};
    QTest::newRow("another order's label")
        << QStringList{"581-01", " 1 "}
        << QStringList{"Esta etiqueta é do pedido ROL #581, não do pedido em conferência (ROL #580).", "01"};
}

void TestProducaoRules::scans()
{
    QFETCH(QStringList, codes);
    QFETCH(QStringList, outcomes);
    ConferenciaChecklist checklist;
    ChecklistModel pendentes(checklist, ChecklistModel::Grupo::Pendentes);
    ChecklistModel feitos(checklist, ChecklistModel::Grupo::Conferidos);
    QAbstractItemModelTester t1(&pendentes, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester t2(&feitos, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Product 25 appears twice with different colours, so only the colour can tell their SKUs
    // apart.
    checklist.setPedido(pedido(580, {peca(1, "LS", "S", 25, "BRANCO"), peca(2, "LS", "S", 25, "PRETO"),
                                     peca(3, "LS", "L", 40), peca(4, "SE", "P", 7)}));
    // The SKU pads the product code to four digits and adds the colour's first letter only when
    // there is a colour.
    QCOMPARE(checklist.itens().at(0).sku, QStringLiteral("SKU-0025-B"));
    QCOMPARE(checklist.itens().at(2).sku, QStringLiteral("SKU-0040"));
    QStringList got;
    for (const QString &code : codes) {
        const ConferenciaChecklist::Leitura leitura = checklist.ler(code);
        if (leitura.resultado == ConferenciaChecklist::Leitura::Resultado::Conferir) {
            // The test plays the server's acceptance right away, so the next code in the list sees
            // this piece as checked.
            checklist.concluir(580, leitura.indice, true);
            // The item is padded to two digits so it compares with the table's 01 and 02.
            got << QString::number(leitura.item).rightJustified(2, QLatin1Char('0'));
        } else {
            got << leitura.mensagem;
        }
    }
    QCOMPARE(got, outcomes);
    // Only items 1, 2 and 4 belong to the two groups; item 3, still washing, is in neither.
    QCOMPARE(pendentes.rowCount() + feitos.rowCount(), 3);
    // A blank read gives Nada rather than an error message.
    QCOMPARE(checklist.ler(QStringLiteral("  ")).resultado, ConferenciaChecklist::Leitura::Resultado::Nada);
}

void TestProducaoRules::fastScansCheckDifferentPieces()
{
    ConferenciaChecklist checklist;
    checklist.setPedido(pedido(580, {peca(1, "LS", "S", 12), peca(2, "LS", "S", 12)}));
    // Two reads of the same product before the server answers the first.
    const auto first = checklist.ler(QStringLiteral("12"));
    // The first read holds item 1 until its answer arrives, so the same product code takes item 2.
    const auto second = checklist.ler(QStringLiteral("12"));
    // Item 1 is already in flight, so its label gets EmAndamento instead of a second send.
    const auto third = checklist.ler(QStringLiteral("580-01"));
    QCOMPARE(first.item, 1);
    QCOMPARE(second.item, 2);
    QCOMPARE(third.resultado, ConferenciaChecklist::Leitura::Resultado::EmAndamento);
    // The answers arrive as refused for item 1 and accepted for item 2, each given by the index
    // its read returned.
    checklist.concluir(580, first.indice, false);
    checklist.concluir(580, second.indice, true);
    // The refused one is pending again and is read again.
    QCOMPARE(checklist.ler(QStringLiteral("12")).item, 1);
    QCOMPARE(checklist.conferidos(), 1);
}

QTEST_GUILESS_MAIN(TestProducaoRules)
#include "tst_producaorules.moc"
