/*
 * Builds the service receipt for one fixed order under three company and preview settings. It
 * checks the total and title, then searches the HTML: each expected piece must appear and each
 * excluded piece must not. The order carries a unit-priced item, a weight-priced item, a customer
 * with document and phone, and status flags that the receipt turns into words.
 */
#include "features/pedidoDetalhes/ServiceReceipt.h"

#include <QJsonDocument>
#include <QTest>

// Lets EmpresaConfig be a QTest data column and be fetched back with QFETCH.
Q_DECLARE_METATYPE(EmpresaConfig)

// The receipt's text: the company header and its fallback, documents, items
// and totals, and what the preview leaves out.
class TestServiceReceipt : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void content_data();
    void content();
};

namespace {
Pedido order()
{
    // Item 2 is 2.5 kg at 10 per kilo, priced 25, and item 1 is 12.5, so the receipt total is
    // 37.50, or 3750 cents. The UTC emission stamp is expected on the receipt three hours earlier.
    return Pedido::fromJson(QJsonDocument::fromJson(R"({
        "rol": 123, "nomeCliente": "Maria Souza", "valorTotal": 0,
        "dtaEmissao": "2026-03-05T13:30:00.000Z", "dtaPrazo": "2026-03-09T03:00:00.000Z",
        "flgSituacaoPedido": "E", "flgSituacaoPagamento": "I", "flgFormaEntrega": "R",
        "cliente": {"codCliente": 7, "nome": "Maria Souza", "cpf": "52998224725", "celular": "(13) 99123-4567"},
        "lstProdutos": [
            {"item": 1, "codProduto": 4, "desProduto": "Camisa", "cor": "BRANCO", "marca": "Hering",
             "flgTipoServico": "LS", "preco": 12.5},
            {"item": 2, "codProduto": 0, "peso": 2.5, "precoKg": 10, "preco": 25}
        ]})")
                               .object());
}
} // namespace

void TestServiceReceipt::content_data()
{
    QTest::addColumn<EmpresaConfig>("empresa");
    QTest::addColumn<bool>("preview");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    EmpresaConfig empresa;
    empresa.nome = QStringLiteral("Lava Bem");
    empresa.cnpj = QStringLiteral("11222333000181");
    empresa.cidade = QStringLiteral("Santos");
    empresa.uf = QStringLiteral("SP");
    empresa.telefone = QStringLiteral("(13) 3222-1111");
    empresa.email = QStringLiteral("contato@lavabem.com.br");
    // Expected in both printed rows; the preview row replaces this list. The raw CPF comes out
    // masked, the flag letters come out as words, and money has a non-breaking space after the
    // currency sign.
    const QStringList common{"#000123", "Maria Souza", "CPF: 529.982.247-25", "Tel: (13) 99123-4567",
                             "Camisa", "BRANCO • Marca: Hering • Lavagem Simples (ou Água)",
                             "2.500 kg @ R$10.00/kg", "R$\u00a037,50", "Incompleto", "Retirada", "05/03/2026 10:30",
                             "09/03/2026"};
    QTest::newRow("printed, company")
        << empresa << false
        << common + QStringList{"LAVA BEM", "CNPJ: 11.222.333/0001-81", "Santos - SP",
                                "Tel: (13) 3222-1111 | contato@lavabem.com.br", "Prazo de entrega:",
                                "Documento emitido em: 01/04/2026 08:15", "Obrigado pela preferência!"}
        << QStringList{"LAVANDERIA"};
    // An empty company falls back to a generic header and prints no CNPJ line.
    QTest::newRow("printed, no company") << EmpresaConfig() << false << common + QStringList{"LAVANDERIA"}
                                         << QStringList{"CNPJ: 11"};
    // The preview numbers the items and shortens the deadline label. It leaves out the contact
    // e-mail, the closing thanks and the long deadline label.
    QTest::newRow("preview") << empresa << true << QStringList{"Prazo:", "1.", "2.", "LAVA BEM"}
                             << QStringList{"contato@lavabem.com.br", "Obrigado pela preferência!", "Prazo de entrega:"};
}

void TestServiceReceipt::content()
{
    QFETCH(EmpresaConfig, empresa);
    QFETCH(bool, preview);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    const ServiceReceipt receipt(order(), empresa);
    QCOMPARE(receipt.total(), Money::fromCents(3750));
    QCOMPARE(receipt.title(), QStringLiteral("Comprovante de Serviço - ROL #123"));
    const QString html = receipt.html(preview ? ServiceReceipt::Kind::Preview : ServiceReceipt::Kind::Printed,
                                      QDateTime(QDate(2026, 4, 1), QTime(8, 15)));
    // Each text is escaped first to match the escaped HTML, and the failing text is named in the
    // message.
    for (const QString &text : present)
        QVERIFY2(html.contains(text.toHtmlEscaped()), qPrintable(text));
    for (const QString &text : absent)
        QVERIFY2(!html.contains(text.toHtmlEscaped()), qPrintable(text));
}

QTEST_GUILESS_MAIN(TestServiceReceipt)
#include "tst_servicereceipt.moc"
