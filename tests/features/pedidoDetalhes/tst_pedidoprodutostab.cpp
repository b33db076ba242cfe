/*
 * Checks the photo thumbnail in the order-details products tab. An order with one product, whose
 * photo address sits under either of two keys, is loaded into the shown tab. A click on the
 * thumbnail must then hand the address to the injected opener only when the outside-link rule
 * allows it. The opener is swapped for a recorder, so nothing reaches the real system.
 */
#include "ThemeFixture.h"
#include "components/PhotoWithPlaceholder.h"
#include "features/pedidoDetalhes/PedidoProdutosTab.h"
#include "services/Pedido.h"

#include <QJsonArray>
#include <QPushButton>
#include <QTest>

// The "Produtos" tab of the order details: each piece's photo as a 40 × 40
// thumbnail that hands its address to the system when the outside-link rule
// allows it.
class TestPedidoProdutosTab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void thePhotoThumbnailOpensAllowedAddresses_data();
    void thePhotoThumbnailOpensAllowedAddresses();
};

void TestPedidoProdutosTab::thePhotoThumbnailOpensAllowedAddresses_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opened");
    QTest::newRow("photo over https") << "urlFoto" << "https://127.0.0.1:9/fotos/camisa.jpg" << true;
    QTest::newRow("product picture") << "urlImagem" << "http://127.0.0.1:9/produtos/camisa.png" << true;
    // The file address is shown on the thumbnail, but clicking it must record nothing.
    QTest::newRow("local file") << "urlFoto" << "file:///etc/passwd" << false;
}

void TestPedidoProdutosTab::thePhotoThumbnailOpensAllowedAddresses()
{
    QFETCH(QString, key);
    QFETCH(QString, address);
    QFETCH(bool, opened);
    ThemeFixture theme;
    PedidoProdutosTab tab(theme.theme);
    QList<QUrl> handed;
    tab.setLinkOpener(LinkOpener([&handed](const QUrl &url) {
        handed << url;
        return true;
    }));
    tab.populate(Pedido::fromJson(QJsonObject{
        {"rol", 5},
        {"lstProdutos", QJsonArray{QJsonObject{{"codProduto", 1}, {"desProduto", "Camisa"}, {key, address}}}}}));
    tab.show();
    auto *thumbnail = tab.findChild<QPushButton *>(QStringLiteral("fotoPeca"));
    QVERIFY(thumbnail);
    QCOMPARE(thumbnail->toolTip(), QStringLiteral("Ver foto da peça"));
    auto *photo = thumbnail->findChild<PhotoWithPlaceholder *>();
    QVERIFY(photo);
    QCOMPARE(photo->size(), QSize(40, 40));
    QTest::mouseClick(thumbnail, Qt::LeftButton);
    // Allowed rows expect exactly one address, built from the same text; refused rows expect an
    // empty list.
    QCOMPARE(handed, opened ? QList<QUrl>{QUrl(address)} : QList<QUrl>{});
}

QTEST_MAIN(TestPedidoProdutosTab)
#include "tst_pedidoprodutostab.moc"
