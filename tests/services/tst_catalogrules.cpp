/*
 * Checks two catalogue rules without any server: how Tabelacao::resolvePreco picks a product's
 * price, and which keys Produto and TabelacaoProduto put into their JSON. A table price present on
 * the product's row wins even at zero. A null one falls back to the price passed in, and with
 * neither the result is zero.
 */
#include "services/Produto.h"
#include "services/Tabelacao.h"

#include <QTest>

class TestCatalogRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void priceUnderATable_data();
    void priceUnderATable();
    void productWithoutPriceSendsNoPriceKey();
};

void TestCatalogRules::priceUnderATable_data()
{
    using Price = std::optional<Money>;
    QTest::addColumn<Price>("tablePrice");
    QTest::addColumn<Price>("ownPrice");
    QTest::addColumn<Money>("price");
    const Money twenty = Money::fromCents(2000);
    QTest::newRow("table price wins")
        << Price(Money::fromCents(1250)) << Price(twenty) << Money::fromCents(1250);
    QTest::newRow("zero in the table is zero") << Price(Money()) << Price(twenty) << Money();
    QTest::newRow("null falls back to the product") << Price() << Price(twenty) << twenty;
    QTest::newRow("neither is zero") << Price() << Price() << Money();
}

void TestCatalogRules::priceUnderATable()
{
    QFETCH(std::optional<Money>, tablePrice);
    QFETCH(std::optional<Money>, ownPrice);
    QFETCH(Money, price);
    Tabelacao table;
    // Code 8 has other prices on purpose, so a lookup that took the wrong row would fail.
    table.lstProdutos = {{7, QStringLiteral("Camisa"), tablePrice, ownPrice},
                         {8, QStringLiteral("Calça"), Money::fromCents(9900), Money::fromCents(100)}};
    QCOMPARE(table.resolvePreco(7, ownPrice), price);
    // An empty table falls back for every code.
    QCOMPARE(Tabelacao().resolvePreco(7, ownPrice), ownPrice.value_or(Money()));
}

void TestCatalogRules::productWithoutPriceSendsNoPriceKey()
{
    Produto produto;
    produto.desProduto = QStringLiteral("Edredom");
    QVERIFY(!produto.toBody().contains(QStringLiteral("precoPadrao")));
    produto.precoPadrao = Money();
    QCOMPARE(produto.toBody().value(QStringLiteral("precoPadrao")).toDouble(-1), 0.0);
    const QJsonObject row =
        TabelacaoProduto{3, QStringLiteral("x"), std::nullopt, Money::fromCents(500)}.toWriteJson(9);
    // keys() comes back sorted, so this checks the exact set: the fourth member, 500 cents, is not
    // written, and the missing table price is sent as null.
    QCOMPARE(row.keys(), (QStringList{QStringLiteral("codProduto"), QStringLiteral("codTabelacao"),
                                      QStringLiteral("precoTabelacao")}));
    QVERIFY(row.value(QStringLiteral("precoTabelacao")).isNull());
}

QTEST_GUILESS_MAIN(TestCatalogRules)
#include "tst_catalogrules.moc"
