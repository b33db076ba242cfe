#include "ApiFixture.h"
#include "pages/novoPedido/CartModel.h"
#include "pages/novoPedido/ProductSearch.h"
#include "services/PedidoCodes.h"
#include "services/ProdutoService.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

// The cart of the order entry without widgets: prices as typed, weight lots,
// duplicated pieces, totals in cents, and the search within a price table.
class TestCartModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void typedPrices_data();
    void typedPrices();
    void lotArithmetic_data();
    void lotArithmetic();
    void handTypedLotPriceHoldsUntilWeightOrRateChange();
    void duplicatesTakeTheNextFreeColour();
    void linesAndTotalStayInStep();
    void highlightEnds();
    void tableSearch_data();
    void tableSearch();
    void tablePricesAndHighlight();

private:
    static Tabelacao tabela();
};

void TestCartModel::typedPrices_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<qint64>("cents");
    // Comma and point are both read as the decimal separator.
    QTest::newRow("comma") << "12,5" << true << qint64(1250);
    QTest::newRow("point") << "12.50" << true << qint64(1250);
    // Surrounding spaces are ignored.
    QTest::newRow("spaces") << "  7,25 " << true << qint64(725);
    // 0,125 is 12.5 cents and rounds up to 13.
    QTest::newRow("third decimal rounds up") << "0,125" << true << qint64(13);
    QTest::newRow("zero") << "0" << true << qint64(0);
    // A refused input leaves the line at its original 999 cents, which is why every refused row
    // expects 999.
    QTest::newRow("negative") << "-5" << false << qint64(999);
    QTest::newRow("letters") << "abc" << false << qint64(999);
    QTest::newRow("empty") << "" << false << qint64(999);
    // 1e17 is refused even though it reads as a number.
    QTest::newRow("exponent") << "1e17" << false << qint64(999);
}

void TestCartModel::typedPrices()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(qint64, cents);
    CartModel cart;
    QAbstractItemModelTester tester(&cart, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // One piece at 999 cents in row 0, so the total always equals that line.
    cart.addPiece(3, QStringLiteral("Camisa"), {}, Money::fromCents(999));
    QCOMPARE(cart.commitPreco(0, typed), accepted);
    QCOMPARE(cart.line(0).preco.cents(), cents);
    QCOMPARE(cart.total().cents(), cents);
}

void TestCartModel::lotArithmetic_data()
{
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("weight");
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<QString>("pesoText");
    // 2,5 kg at 10,00 is 25,00, or 2500 cents; pesoText shows three decimals with a point.
    QTest::newRow("2,5 kg at 10,00") << "10,00" << "2,5" << qint64(2500) << "2.500";
    // 1,333 x 9,99 = 13,31667, which rounds to 1332 cents.
    QTest::newRow("grams round the cent") << "9,99" << "1,333" << qint64(1332) << "1.333";
    // 0,1 x 0,05 = 0,005, half a cent, which rounds up to 1.
    QTest::newRow("half a cent rounds up") << "0,05" << "0,1" << qint64(1) << "0.100";
    // The weight is rounded to 1,001 kg before multiplying: 1,001 x 10 = 10,01, or 1001 cents.
    QTest::newRow("fourth decimal rounds the gram") << "10" << "1,0005" << qint64(1001) << "1.001";
    // Cleared or refused weights leave no weight: price 0 and empty text.
    QTest::newRow("weight cleared") << "10" << "" << qint64(0) << "";
    QTest::newRow("zero weight refused") << "10" << "0" << qint64(0) << "";
    QTest::newRow("negative weight refused") << "10" << "-2" << qint64(0) << "";
    QTest::newRow("exponent weight refused") << "10" << "1e3" << qint64(0) << "";
    // Without a rate, the weight is kept but the price stays 0.
    QTest::newRow("no rate, no price") << "" << "3" << qint64(0) << "3.000";
    QTest::newRow("zero rate kept") << "0" << "3" << qint64(0) << "3.000";
}

void TestCartModel::lotArithmetic()
{
    QFETCH(QString, rate);
    QFETCH(QString, weight);
    QFETCH(qint64, cents);
    QFETCH(QString, pesoText);
    CartModel cart;
    QAbstractItemModelTester tester(&cart, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // A lot added without a rate still gets the fixed lot description.
    const int row = cart.addLote(std::nullopt);
    QVERIFY(cart.line(row).isLote());
    QCOMPARE(cart.line(row).desProduto, QStringLiteral("Lote de Roupas (por Peso)"));
    // The rate is committed before the weight, so the weight commit is what computes the price.
    cart.commitPrecoKg(row, rate);
    cart.commitPeso(row, weight);
    QCOMPARE(cart.line(row).preco.cents(), cents);
    QCOMPARE(cart.index(row).data(CartModel::PesoTextRole).toString(), pesoText);
    QCOMPARE(cart.total().cents(), cents);
}

void TestCartModel::handTypedLotPriceHoldsUntilWeightOrRateChange()
{
    CartModel cart;
    QAbstractItemModelTester tester(&cart, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The table's rate per kilogram comes with the lot; a zero rate does not.
    QVERIFY(!cart.line(cart.addLote(Money())).precoKg);
    const int row = cart.addLote(Money::fromCents(1000));
    QCOMPARE(cart.index(row).data(CartModel::PrecoKgTextRole).toString(), QStringLiteral("10,00"));
    // 2,5 kg at the carried 10,00 is 2500 cents.
    QVERIFY(cart.commitPeso(row, QStringLiteral("2,5")));
    QCOMPARE(cart.line(row).preco.cents(), 2500);
    // A typed price overrides the computed 2500.
    QVERIFY(cart.commitPreco(row, QStringLiteral("20")));
    QCOMPARE(cart.line(row).preco.cents(), 2000);
    // A refused weight changes nothing, so the typed 2000 stays.
    QVERIFY(!cart.commitPeso(row, QStringLiteral("abc")));
    QCOMPARE(cart.line(row).preco.cents(), 2000);
    // A new rate recomputes from the kept 2,5 kg: 2,5 x 12 = 30,00, discarding the typed price.
    QVERIFY(cart.commitPrecoKg(row, QStringLiteral("12")));
    QCOMPARE(cart.line(row).preco.cents(), 3000);
    // A typed 28,90 then a new weight recomputes: 3 x 12 = 36,00.
    QVERIFY(cart.commitPreco(row, QStringLiteral("28,90")));
    QVERIFY(cart.commitPeso(row, QStringLiteral("3")));
    QCOMPARE(cart.line(row).preco.cents(), 3600);
    // Clearing the rate is accepted, drops precoKg and zeroes the price.
    QVERIFY(cart.commitPrecoKg(row, QString()));
    QCOMPARE(cart.line(row).preco.cents(), 0);
    QVERIFY(!cart.line(row).precoKg);
}

void TestCartModel::duplicatesTakeTheNextFreeColour()
{
    CartModel cart;
    QAbstractItemModelTester tester(&cart, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Row 0 is the piece duplicated below; row 1 is another product whose colour must not affect
    // the choice.
    cart.addPiece(5, QStringLiteral("Calça"), QStringLiteral("Levi's"), Money::fromCents(1990));
    cart.addPiece(6, QStringLiteral("Saia"), {}, Money::fromCents(1500));
    cart.setServico(0, QStringLiteral("SE"));
    cart.setCor(1, QStringLiteral("PRETO")); // another product's colour does not count
    cart.setFoto(0, QStringLiteral("http://x/foto.png"));
    QStringList expected;
    // Expected colours follow the PedidoCodes order, so the copies must take colours in that
    // list's order.
    for (const PedidoCodes::CorPeca &cor : PedidoCodes::coresPeca())
        expected << cor.code;
    expected.removeFirst(); // the original is BRANCO
    expected.removeLast();  // OUTRA only once all named colours are taken
    // Two OUTRA entries show it repeats once no named colour is left.
    expected << QStringLiteral("OUTRA") << QStringLiteral("OUTRA");
    for (const QString &cor : std::as_const(expected)) {
        // Each copy is appended at the end and keeps service, price and marca from row 0, but not
        // its photo or colour description.
        const int copy = cart.duplicate(0);
        QCOMPARE(copy, cart.rowCount() - 1);
        const CartItem &line = cart.line(copy);
        QCOMPARE(line.cor, cor);
        QCOMPARE(line.flgTipoServico, QStringLiteral("SE"));
        QCOMPARE(line.preco.cents(), 1990);
        QCOMPARE(line.marca, QStringLiteral("Levi's"));
        QVERIFY(line.urlFoto.isEmpty());
        QVERIFY(line.descricaoCor.isEmpty());
    }
    // 1500 for the other product plus 1990 for the original and for each copy.
    QCOMPARE(cart.total().cents(), 1500 + 1990 * (expected.size() + 1));
}

void TestCartModel::linesAndTotalStayInStep()
{
    CartModel cart;
    QAbstractItemModelTester tester(&cart, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy changed(&cart, &CartModel::changed);
    cart.addPiece(1, QStringLiteral("Camisa"), {}, Money::fromCents(1000));
    cart.addPiece(2, QStringLiteral("Terno"), {}, Money::fromCents(4550));
    cart.addPiece(3, QStringLiteral("Gravata"), {}, Money::fromCents(1));
    // Ids count from item_1 in the order lines are added.
    QCOMPARE(cart.line(2).id, QStringLiteral("item_3"));
    // 1000 + 4550 + 1 = 5551.
    QCOMPARE(cart.total().cents(), 5551);
    cart.setCor(0, QStringLiteral("OUTRA"));
    cart.setDescricaoCor(0, QStringLiteral("Azul com listras brancas"));
    QCOMPARE(cart.line(0).descricaoCor, QStringLiteral("Azul com listras brancas"));
    // Moving the colour away from OUTRA clears the description typed for it.
    cart.setCor(0, QStringLiteral("VERDE"));
    QVERIFY(cart.line(0).descricaoCor.isEmpty());
    // An empty service falls back to LS.
    cart.setServico(0, QString());
    QCOMPARE(cart.line(0).flgTipoServico, QStringLiteral("LS"));
    // Removing row 1 shifts the last line to index 1, where its position reads 2: positions count
    // from one.
    cart.remove(1);
    QCOMPARE(cart.index(1).data(CartModel::PositionRole).toInt(), 2);
    // 1000 + 1 once the 4550 line is gone.
    QCOMPARE(cart.total().cents(), 1001);
    // Ids keep counting while the screen stays open.
    QList<CartItem> restored = cart.lines();
    // replaceLines gives the restored lines new ids, item_4 and item_5, instead of keeping theirs.
    cart.replaceLines(restored);
    QCOMPARE(cart.line(0).id, QStringLiteral("item_4"));
    QCOMPARE(cart.total().cents(), 1001);
    cart.clear();
    QCOMPARE(cart.total().cents(), 0);
    // clear does not reset the id counter, so the next line is item_6.
    QCOMPARE(cart.line(cart.addLote(std::nullopt)).id, QStringLiteral("item_6"));
    // A lower bound, so extra change signals do not fail the test.
    QVERIFY(changed.count() >= 9);
}

void TestCartModel::highlightEnds()
{
    CartModel cart;
    // A zero interval makes the new line's highlight end on the next timer turn, which QTRY waits
    // for.
    cart.setHighlightInterval(0);
    const int row = cart.addPiece(1, QStringLiteral("Camisa"), {}, Money::fromCents(1000));
    QVERIFY(cart.index(row).data(CartModel::HighlightRole).toBool());
    QTRY_VERIFY(!cart.index(row).data(CartModel::HighlightRole).toBool());
}

// Four products: 12 has table price 900 against standard 1200, 13 only a standard 800, 14 equal
// prices, 120 only a table price; codes 12 and 120 also test code matching.
Tabelacao TestCartModel::tabela()
{
    Tabelacao tabela;
    tabela.codTabelacao = 4;
    tabela.desTabelacao = QStringLiteral("Varejo");
    const auto price = [](qint64 cents) { return std::optional<Money>(Money::fromCents(cents)); };
    tabela.lstProdutos = {
        {12, QStringLiteral("Camisa Social"), price(900), price(1200), true},
        {13, QStringLiteral("Camiseta"), std::nullopt, price(800), true},
        {14, QStringLiteral("Calça Jeans"), price(1500), price(1500), true},
        {120, QStringLiteral("Edredom Casal"), price(4500), std::nullopt, true},
    };
    return tabela;
}

void TestCartModel::tableSearch_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("codes");
    // CAMIS matches both Camisa Social and Camiseta regardless of case.
    QTest::newRow("description, any case") << "CAMIS" << QList<int>{12, 13};
    QTest::newRow("inside the description") << "jeans" << QList<int>{14};
    // A number matches a code only when equal: 12 leaves out 120, and 1 matches nothing though
    // four codes start with it.
    QTest::newRow("code equals") << "12" << QList<int>{12};
    QTest::newRow("code is not a prefix") << "1" << QList<int>{};
    QTest::newRow("trimmed") << "  edredom " << QList<int>{120};
    // Blank after trimming gives no results.
    QTest::newRow("empty") << "   " << QList<int>{};
}

void TestCartModel::tableSearch()
{
    QFETCH(QString, typed);
    QFETCH(QList<int>, codes);
    // No request is made while a table with products is loaded.
    ApiFixture api(QStringLiteral("http://127.0.0.1:9"));
    ProdutoService produtos(api.http, api.config, api.cache);
    ProductSearch search(produtos);
    QAbstractItemModelTester tester(&search, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The table is set before the text, so the search runs within it.
    search.setTabela(tabela());
    search.setText(typed);
    QList<int> found;
    for (const ProductSearch::Result &result : search.results())
        found << result.codProduto;
    QCOMPARE(found, codes);
    QVERIFY(!search.isSearching());
}

void TestCartModel::tablePricesAndHighlight()
{
    ApiFixture api(QStringLiteral("http://127.0.0.1:9"));
    ProdutoService produtos(api.http, api.config, api.cache);
    ProductSearch search(produtos);
    QAbstractItemModelTester tester(&search, QAbstractItemModelTester::FailureReportingMode::QtTest);
    search.setTabela(tabela());
    // focused() with no text lists the whole table and highlights row 0.
    search.focused();
    QCOMPARE(search.rowCount(), 4);
    QCOMPARE(search.highlighted(), 0);
    // The table's price, struck-through standard price beside it when it differs.
    QCOMPARE(search.index(0).data(ProductSearch::PrecoTextRole).toString(), QStringLiteral("R$\u00A09,00"));
    QCOMPARE(search.index(0).data(ProductSearch::PrecoPadraoTextRole).toString(), QStringLiteral("R$\u00A012,00"));
    // Without a table price the standard 800 is shown and no struck-through price appears.
    QCOMPARE(search.index(1).data(ProductSearch::PrecoTextRole).toString(), QStringLiteral("R$\u00A08,00"));
    QVERIFY(search.index(1).data(ProductSearch::PrecoPadraoTextRole).toString().isEmpty());
    // Equal table and standard prices show no struck-through price.
    QVERIFY(search.index(2).data(ProductSearch::PrecoPadraoTextRole).toString().isEmpty());
    QCOMPARE(search.index(3).data(ProductSearch::PrecoTextRole).toString(), QStringLiteral("R$\u00A045,00"));
    // moveHighlight clamps to rows 0 to 3 rather than wrapping.
    search.moveHighlight(10);
    QCOMPARE(search.highlighted(), 3);
    search.moveHighlight(-10);
    QCOMPARE(search.highlighted(), 0);
    search.moveHighlight(1);
    QVERIFY(search.index(1).data(ProductSearch::HighlightedRole).toBool());
    // Enter picks the highlighted row, code 13, at its effective 800.
    const ProductSearch::Pick pick = QCoro::waitFor(search.pickForEnter());
    QCOMPARE(pick.result->codProduto, 13);
    QCOMPARE(pick.result->preco.cents(), 800);
    // A product outside the table is priced at its own price.
    QCOMPARE(search.resolvePreco(99, Money::fromCents(700)).cents(), 700);
    // A product in the table takes its table price, 900, over the 700 passed in.
    QCOMPARE(search.resolvePreco(12, Money::fromCents(700)).cents(), 900);
    // clear empties the results and sets the highlight to -1.
    search.clear();
    QCOMPARE(search.rowCount(), 0);
    QCOMPARE(search.highlighted(), -1);
}

// GUI-less main: no widgets are built here.
QTEST_GUILESS_MAIN(TestCartModel)
#include "tst_cartmodel.moc"
