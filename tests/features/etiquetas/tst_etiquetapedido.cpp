/*
 * Checks how EtiquetaPedido::fromPedido turns an order parsed from JSON into one label per product
 * line, and what the label's codigoBarras and prazoTexto return, along with etiquetasCount and the
 * EtiquetaFormato sizes. labels_data supplies an order as raw JSON with the expected barcodes,
 * products, service texts and customer. labels runs it through the order helper, gathers each
 * label's fields in order and compares whole lists, so both the count and the order of labels are
 * checked. No widgets are needed, so it runs under QTEST_GUILESS_MAIN.
 */
#include "features/etiquetas/EtiquetaPedido.h"

#include <QJsonDocument>
#include <QTest>

// What each label of an order says: numbering, barcode text, and the
// fallbacks for a product, a customer and a service type.
class TestEtiquetaPedido : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void labels_data();
    void labels();
    void deadlineIsTheLocalDay();
    void counts();
};

namespace {
// Parses the bytes and hands the object to Pedido::fromJson. Malformed JSON gives a null document
// whose object() is empty, so a typo in a row shows up as wrong labels rather than as a parse
// error.
Pedido order(const char *json)
{
    return Pedido::fromJson(QJsonDocument::fromJson(json).object());
}
} // namespace

void TestEtiquetaPedido::labels_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("barcodes");
    QTest::addColumn<QStringList>("products");
    QTest::addColumn<QStringList>("services");
    QTest::addColumn<QString>("customer");

    // No line has an "item" key, so numbering comes from position and is padded to two digits:
    // 1234-01, 1234-02, 1234-03. The customer comes from the top-level nomeCliente.
    QTest::newRow("items without numbers count from 01")
        << QByteArray(R"({"rol": 1234, "nomeCliente": "Ana",
             "lstProdutos": [{"codProduto": 1, "desProduto": "Camisa", "flgTipoServico": "LS"},
                             {"codProduto": 2, "desProduto": "Calça", "flgTipoServico": "SE"},
                             {"codProduto": 3, "desProduto": "Saia", "flgTipoServico": "AP"}]})")
        << QStringList{"1234-01", "1234-02", "1234-03"} << QStringList{"Camisa", "Calça", "Saia"}
        << QStringList{"LAVAGEM", "A SECO", "PASSADORIA"} << "Ana";
    // Item 7 pads to "07" but 100 keeps all three digits. The product name falls back to "nome",
    // then to "Produto 9" built from codProduto. The unknown code "XX" passes through unchanged,
    // and the customer is read from the nested cliente.nome.
    QTest::newRow("item 7 of order 580, and 100 keeps its digits")
        << QByteArray(R"({"rol": 580, "cliente": {"codCliente": 3, "nome": "Bruno"},
             "lstProdutos": [{"item": 7, "codProduto": 1, "nome": "Toalha", "flgTipoServico": "LP"},
                             {"item": 100, "codProduto": 9, "flgTipoServico": "XX"}]})")
        << QStringList{"580-07", "580-100"} << QStringList{"Toalha", "Produto 9"}
        << QStringList{"LAV+PASS", "XX"} << "Bruno";
    // With no flgTipoServico the service text is empty, and with no customer name at all it
    // becomes "Cliente".
    QTest::newRow("an order without a customer name")
        << QByteArray(R"({"rol": 9, "lstProdutos": [{"item": 1, "codProduto": 5, "desProduto": "Edredom"}]})")
        << QStringList{"9-01"} << QStringList{"Edredom"} << QStringList{""} << "Cliente";
    // With no labels the loop in labels never runs, so the empty customer here is never compared.
    QTest::newRow("an order without lines has no labels")
        << QByteArray(R"({"rol": 10, "nomeCliente": "Ana", "lstProdutos": []})") << QStringList{}
        << QStringList{} << QStringList{} << "";
}

void TestEtiquetaPedido::labels()
{
    QFETCH(QByteArray, json);
    QFETCH(QStringList, barcodes);
    QFETCH(QStringList, products);
    QFETCH(QStringList, services);
    QFETCH(QString, customer);

    const QList<EtiquetaPedido> labels = EtiquetaPedido::fromPedido(order(json.constData()));
    QStringList gotBarcodes, gotProducts, gotServices;
    for (const EtiquetaPedido &label : labels) {
        gotBarcodes << label.codigoBarras();
        gotProducts << label.produto;
        gotServices << label.tipoServico;
        QCOMPARE(label.cliente, customer);
        // Ties the barcode to the label's own item field, e.g. "580-07" ends with "-07".
        QVERIFY(label.codigoBarras().endsWith(QLatin1Char('-') + label.item));
    }
    QCOMPARE(gotBarcodes, barcodes);
    QCOMPARE(gotProducts, products);
    QCOMPARE(gotServices, services);
}

void TestEtiquetaPedido::deadlineIsTheLocalDay()
{
    // 02:00 UTC on the 10th is still the 9th in São Paulo.
    const QList<EtiquetaPedido> labels = EtiquetaPedido::fromPedido(order(
        R"({"rol": 1, "dtaPrazo": "2026-03-10T02:00:00.000Z", "lstProdutos": [{"item": 1, "codProduto": 1}]})"));
    QCOMPARE(labels.first().prazoTexto(), QStringLiteral("09/03"));
    const QList<EtiquetaPedido> without =
        EtiquetaPedido::fromPedido(order(R"({"rol": 1, "lstProdutos": [{"item": 1, "codProduto": 1}]})"));
    // Without dtaPrazo the text is a null QString, not "00/00" or similar.
    QCOMPARE(without.first().prazoTexto(), QString());
}

void TestEtiquetaPedido::counts()
{
    // Singular for one label and plural from two on.
    QCOMPARE(etiquetasCount(1), QStringLiteral("1 etiqueta"));
    QCOMPARE(etiquetasCount(2), QStringLiteral("2 etiquetas"));
    QCOMPARE(EtiquetaFormato::of(EtiquetaFormato::Tamanho::Pequena).descricao, QStringLiteral("50x25mm"));
    // The Grande width is compared exactly as a double, 80.0 mm.
    QCOMPARE(EtiquetaFormato::of(EtiquetaFormato::Tamanho::Grande).larguraMm, 80.0);
}

QTEST_GUILESS_MAIN(TestEtiquetaPedido)
#include "tst_etiquetapedido.moc"
