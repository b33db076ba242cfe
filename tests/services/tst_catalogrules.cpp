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
    QTest::addColumn<std::optional<double>>("tablePrice");
    QTest::addColumn<std::optional<double>>("ownPrice");
    QTest::addColumn<double>("price");
    QTest::newRow("table price wins") << std::optional<double>(12.5) << std::optional<double>(20.0) << 12.5;
    QTest::newRow("zero in the table is zero") << std::optional<double>(0.0) << std::optional<double>(20.0) << 0.0;
    QTest::newRow("null falls back to the product") << std::optional<double>() << std::optional<double>(20.0) << 20.0;
    QTest::newRow("neither is zero") << std::optional<double>() << std::optional<double>() << 0.0;
}

void TestCatalogRules::priceUnderATable()
{
    QFETCH(std::optional<double>, tablePrice);
    QFETCH(std::optional<double>, ownPrice);
    QFETCH(double, price);
    Tabelacao table;
    table.lstProdutos = {{7, QStringLiteral("Camisa"), tablePrice, ownPrice}, {8, QStringLiteral("Calça"), 99.0, 1.0}};
    QCOMPARE(table.resolvePreco(7, ownPrice), price);
    QCOMPARE(Tabelacao().resolvePreco(7, ownPrice), ownPrice.value_or(0.0));
}

void TestCatalogRules::productWithoutPriceSendsNoPriceKey()
{
    Produto produto;
    produto.desProduto = QStringLiteral("Edredom");
    QVERIFY(!produto.toBody().contains(QStringLiteral("precoPadrao")));
    produto.precoPadrao = 0;
    QCOMPARE(produto.toBody().value(QStringLiteral("precoPadrao")).toDouble(-1), 0.0);
    const QJsonObject row = TabelacaoProduto{3, QStringLiteral("x"), std::nullopt, 5.0}.toWriteJson(9);
    QCOMPARE(row.keys(), (QStringList{QStringLiteral("codProduto"), QStringLiteral("codTabelacao"), QStringLiteral("precoTabelacao")}));
    QVERIFY(row.value(QStringLiteral("precoTabelacao")).isNull());
}

QTEST_GUILESS_MAIN(TestCatalogRules)
#include "tst_catalogrules.moc"
