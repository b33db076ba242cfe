/*
 * Runs the product form against a reference server started once for the whole class and signed in
 * as admin. Each test builds its own ProdutoService, StorageService and ProdutoForm over that
 * shared connection. The picture tests write files into a temporary folder and wait on
 * choosePicture. The field tests call validate and read each field's error, and the save test
 * creates a product and then searches for it. An empty optional makes the form create a product,
 * while a Produto read from JSON makes it edit that product.
 */
#include "ApiFixture.h"
#include "ReferenceServer.h"
#include "api/StorageService.h"
#include "pages/produtos/ProdutoForm.h"
#include "services/ProdutoService.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The product editor's rules against the reference server: picture files
// checked before any request, uploads, field checks and the save.
class TestProdutoForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void pictureFiles_data();
    void pictureFiles();
    void fieldChecks_data();
    void fieldChecks();
    void newProductWithoutPriceIsCreatedActiveWithoutPrice();
    void priceOfThreeDecimalsGoesBackAsRead_data();
    void priceOfThreeDecimalsGoesBackAsRead();

private:
    QString writeFile(const QString &name, const QByteArray &bytes);

    // Started in initTestCase and kept for every test; the fixture and its session point at its
    // base URL.
    std::unique_ptr<ReferenceServer> m_server;
    std::unique_ptr<ApiFixture> m_api;
    // Holds the picture files and is removed together with the test object.
    QTemporaryDir m_files;
};

void TestProdutoForm::initTestCase()
{
    m_server = std::make_unique<ReferenceServer>();
    // If the server does not come up, its output is shown in the failure message.
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->output()));
    m_api = std::make_unique<ApiFixture>(m_server->baseUrl());
    // Every later test relies on this admin session being signed in.
    QVERIFY(m_api->session.signIn(ReferenceServer::company, QStringLiteral("admin"),
                                  ReferenceServer::adminPassword));
}

// Writes the bytes under the temporary folder and returns the full path, or an empty string if the
// file can't be opened, which the caller checks. The file is closed when it goes out of scope, so
// its contents are complete before the form reads it.
QString TestProdutoForm::writeFile(const QString &name, const QByteArray &bytes)
{
    QFile file(m_files.filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(bytes);
    return file.fileName();
}

void TestProdutoForm::pictureFiles_data()
{
    // The two size rows start with these 8 bytes and are padded with zeros, so only their length
    // differs.
    const QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("stored");
    // 5 MB here is 5 × 1024 × 1024 = 5,242,880 bytes in all, header included; one byte more must
    // be refused.
    QTest::newRow("exactly 5 MB") << "limite.png" << (png + QByteArray(5 * 1024 * 1024 - png.size(), '\0'))
                                  << QString() << true;
    QTest::newRow("one byte over 5 MB")
        << "grande.png" << (png + QByteArray(5 * 1024 * 1024 - png.size() + 1, '\0'))
        << "A imagem deve ter no máximo 5MB." << false;
    // The name ends in .png but the content is text, so it is the content that gets the file
    // refused; the SVG is a picture but not one of the accepted types.
    QTest::newRow("text named as a picture")
        << "texto.png" << QByteArray("apenas texto\n") << "Por favor selecione apenas arquivos de imagem." << false;
    QTest::newRow("picture type the server refuses")
        << "desenho.svg"
        << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"></svg>")
        << "Apenas imagens PNG, JPEG, GIF ou WebP são aceitas." << false;
}

void TestProdutoForm::pictureFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    QFETCH(bool, stored);
    ProdutoService produtos(m_api->http, m_api->config, m_api->cache);
    StorageService storage(m_api->http, m_api->config);
    ProdutoForm form(produtos, storage, std::nullopt);
    form.setDescricao(QStringLiteral("Toalha"));
    form.setPrecoText(QStringLiteral("12,50"));
    const QString path = writeFile(name, bytes);
    QVERIFY(!path.isEmpty());
    // waitFor runs the coroutine to its end, so any upload has finished before the checks run.
    QCoro::waitFor(form.choosePicture(path));
    QVERIFY(!form.isUploading());
    QCOMPARE(form.pictureError(), error);
    // Only an accepted file sets urlImagem, and then to a path under the server's /files/.
    QCOMPARE(!form.produto().urlImagem.isEmpty(), stored);
    if (stored)
        QVERIFY(form.produto().urlImagem.startsWith(m_server->baseUrl() + QStringLiteral("/files/")));
    // A refused file leaves the rest of the form as it was.
    QCOMPARE(form.produto().desProduto, QStringLiteral("Toalha"));
    QCOMPARE(form.precoText(), QStringLiteral("12,50"));
}

void TestProdutoForm::fieldChecks_data()
{
    QTest::addColumn<QString>("descricao");
    QTest::addColumn<QString>("preco");
    QTest::addColumn<QString>("descricaoError");
    QTest::addColumn<QString>("precoError");
    QTest::addColumn<qint64>("cents");
    // A blank description counts as missing, and both a negative price and text that is not a
    // number give the same price error. An empty price is valid and leaves no price, which the
    // last column writes as -1. Prices use a dot for thousands and a comma for decimals: 1.234,5
    // is 1234.50, that is 123450 cents.
    QTest::newRow("both wrong at once") << " " << "-5" << "Descrição é obrigatória"
                                        << "Preço deve ser maior ou igual a zero" << qint64(-1);
    QTest::newRow("price not a number") << "Camisa" << "abc" << "" << "Preço deve ser maior ou igual a zero"
                                        << qint64(-1);
    QTest::newRow("no price") << "Camisa" << "" << "" << "" << qint64(-1);
    QTest::newRow("comma decimals") << "Camisa" << "1.234,5" << "" << "" << qint64(123450);
    QTest::newRow("zero") << "Camisa" << "0" << "" << "" << qint64(0);
}

void TestProdutoForm::fieldChecks()
{
    QFETCH(QString, descricao);
    QFETCH(QString, preco);
    QFETCH(QString, descricaoError);
    QFETCH(QString, precoError);
    QFETCH(qint64, cents);
    ProdutoService produtos(m_api->http, m_api->config, m_api->cache);
    StorageService storage(m_api->http, m_api->config);
    ProdutoForm form(produtos, storage, std::nullopt);
    form.setDescricao(descricao);
    form.setPrecoText(preco);
    // validate returns true only when neither field has an error, and it sets both errors in one
    // call.
    QCOMPARE(form.validate(), descricaoError.isEmpty() && precoError.isEmpty());
    QCOMPARE(form.descricaoError(), descricaoError);
    QCOMPARE(form.precoError(), precoError);
    // Cents are compared only when the price was accepted; -1 means there is no price.
    if (precoError.isEmpty())
        QCOMPARE(form.produto().precoPadrao ? form.produto().precoPadrao->cents() : -1, cents);
    // Changing a field clears its error.
    form.setDescricao(QStringLiteral("x"));
    QVERIFY(form.descricaoError().isEmpty());
}

void TestProdutoForm::newProductWithoutPriceIsCreatedActiveWithoutPrice()
{
    ProdutoService produtos(m_api->http, m_api->config, m_api->cache);
    StorageService storage(m_api->http, m_api->config);
    ProdutoForm form(produtos, storage, std::nullopt);
    // No product is given, so the form creates rather than edits.
    QVERIFY(!form.isEditing());
    form.setDescricao(QStringLiteral("Tapete sem preço"));
    // With no price typed, precoPadrao is left out of the body entirely rather than sent.
    QVERIFY(!form.produto().toBody().contains(QStringLiteral("precoPadrao")));
    const auto saved = TaskOutcomes::await(form.save());
    QVERIFY2(!saved.error, qPrintable(saved.message()));
    // The result of the save carries the success message.
    QCOMPARE(saved.value->value_or(QString()), QStringLiteral("Produto criado com sucesso"));
    const auto found = TaskOutcomes::await(produtos.searchProdutos(QStringLiteral("Tapete sem preço")));
    // The search must find exactly one match, with no price and active as Y.
    QVERIFY(found.value && found.value->size() == 1);
    QVERIFY(!found.value->first().precoPadrao);
    QCOMPARE(found.value->first().isActive, QStringLiteral("Y"));
}

void TestProdutoForm::priceOfThreeDecimalsGoesBackAsRead_data()
{
    // A product read with 12.345 is renamed, and its price field is either left alone or retyped.
    // Left alone, the body sends 12.345 back exactly as read, not rounded to cents. Retyped, it
    // sends the typed value, and once emptied the key is absent, which value() reports as
    // Undefined.
    QTest::addColumn<bool>("touched");
    QTest::addColumn<QString>("typed"); // the price field's new text
    QTest::addColumn<QJsonValue>("sent");
    QTest::newRow("untouched") << false << QString() << QJsonValue(12.345);
    QTest::newRow("changed by a cent") << true << QStringLiteral("12,34") << QJsonValue(12.34);
    QTest::newRow("changed") << true << QStringLiteral("13") << QJsonValue(13.0);
    QTest::newRow("emptied") << true << QString() << QJsonValue(QJsonValue::Undefined);
}

void TestProdutoForm::priceOfThreeDecimalsGoesBackAsRead()
{
    QFETCH(bool, touched);
    QFETCH(QString, typed);
    QFETCH(QJsonValue, sent);
    ProdutoService produtos(m_api->http, m_api->config, m_api->cache);
    StorageService storage(m_api->http, m_api->config);
    const Produto read = Produto::fromJson(QJsonObject{{QStringLiteral("codProduto"), 5},
                                                       {QStringLiteral("desProduto"), QStringLiteral("Edredom")},
                                                       {QStringLiteral("precoPadrao"), 12.345},
                                                       {QStringLiteral("isActive"), QStringLiteral("Y")}});
    ProdutoForm form(produtos, storage, read);
    form.setDescricao(QStringLiteral("Edredom king"));
    if (touched)
        form.setPrecoText(typed);
    // The body is read only after validate has passed.
    QVERIFY(form.validate());
    QCOMPARE(form.produto().toBody().value(QStringLiteral("precoPadrao")), sent);
}

QTEST_MAIN(TestProdutoForm)
#include "tst_produtoform.moc"
