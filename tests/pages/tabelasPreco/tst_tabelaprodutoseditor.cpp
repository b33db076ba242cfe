/*
 * Exercises TabelaProdutosEditor and its TabelaProdutosModel against the reference server, signed
 * in once as admin. The two services share the fixture's HTTP client, configuration and cache. The
 * helpers create products and a price table through the services and read the table's rows back,
 * so each test starts from rows it made itself. A test builds an editor for one table, waits on
 * load, changes the model, waits on save and compares what the server stores. The last test uses
 * the model alone, with no editor or server.
 */
#include "ApiFixture.h"
#include "ReferenceServer.h"
#include "pages/tabelasPreco/TabelaProdutosEditor.h"
#include "services/ProdutoService.h"
#include "services/TabelaPrecoService.h"

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QTest>

// The product editor of a price table against the reference server: rows as
// read, figures, the add offer, the percentage and the save of the whole set.
class TestTabelaProdutosEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void rowsAsReadAndTheirFigures();
    void percentageIsSavedToTheCent_data();
    void percentageIsSavedToTheCent();
    void emptiedTableIsSavedEmpty();
    void offerLeavesOutInactiveAndPresentProducts();
    void priceEditsRefuseWhatIsNoPrice_data();
    void priceEditsRefuseWhatIsNoPrice();

private:
    // Returns the new product's code, or 0 when creation fails. For an inactive product it sends a
    // second update of the same record with isActive N.
    int createProduto(const QString &name, std::optional<qint64> cents, bool active = true);
    // Each pair is a product code and a table price in cents, with nullopt for no price. Returns 0
    // when either the table creation or the rows update fails.
    int createTabela(const QList<std::pair<int, std::optional<qint64>>> &rows);
    // Reads the table back from the server; a failed read yields an empty list.
    QList<TabelacaoProduto> savedRows(int codTabelacao);

    std::unique_ptr<ReferenceServer> m_server;
    std::unique_ptr<ApiFixture> m_api;
    std::unique_ptr<ProdutoService> m_produtos;
    std::unique_ptr<TabelaPrecoService> m_tabelas;
};

void TestTabelaProdutosEditor::initTestCase()
{
    m_server = std::make_unique<ReferenceServer>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->output()));
    m_api = std::make_unique<ApiFixture>(m_server->baseUrl());
    QVERIFY(m_api->session.signIn(ReferenceServer::company, QStringLiteral("admin"),
                                  ReferenceServer::adminPassword));
    m_produtos = std::make_unique<ProdutoService>(m_api->http, m_api->config, m_api->cache);
    m_tabelas = std::make_unique<TabelaPrecoService>(m_api->http, m_api->config, m_api->cache);
}

int TestTabelaProdutosEditor::createProduto(const QString &name, std::optional<qint64> cents, bool active)
{
    Produto produto;
    produto.desProduto = name;
    if (cents)
        produto.precoPadrao = Money::fromCents(*cents);
    const auto created = TaskOutcomes::await(m_produtos->createProduto(produto));
    if (!created.value)
        return 0;
    if (!active) {
        produto.isActive = QStringLiteral("N");
        TaskOutcomes::await(m_produtos->updateProduto(created.value->codProduto, produto));
    }
    return created.value->codProduto;
}

int TestTabelaProdutosEditor::createTabela(const QList<std::pair<int, std::optional<qint64>>> &rows)
{
    Tabelacao tabela;
    // The current time in milliseconds is appended to the description.
    tabela.desTabelacao = QStringLiteral("Tabela de teste %1").arg(QDateTime::currentMSecsSinceEpoch());
    const auto created = TaskOutcomes::await(m_tabelas->createTabelaPreco(tabela));
    if (!created.value)
        return 0;
    QList<TabelacaoProduto> list;
    for (const auto &[cod, cents] : rows)
        list.append({cod, {}, cents ? std::optional<Money>(Money::fromCents(*cents)) : std::nullopt, std::nullopt, true});
    const auto saved = TaskOutcomes::await(m_tabelas->updateProdutos(created.value->codTabelacao, list));
    return saved.error ? 0 : created.value->codTabelacao;
}

QList<TabelacaoProduto> TestTabelaProdutosEditor::savedRows(int codTabelacao)
{
    return TaskOutcomes::await(m_tabelas->getTabelaPrecoById(codTabelacao)).value.value_or(Tabelacao()).lstProdutos;
}

void TestTabelaProdutosEditor::rowsAsReadAndTheirFigures()
{
    // The standard prices 12.00, 25.00, 3.00 and 45.00 all differ from the table prices 10.00,
    // 20.00, 0 and none, so the figures below prove the table prices are used.
    const int dez = createProduto(QStringLiteral("Saia"), 1200);
    const int vinte = createProduto(QStringLiteral("Vestido"), 2500);
    const int zero = createProduto(QStringLiteral("Meia"), 300);
    const int semPreco = createProduto(QStringLiteral("Gravata"), 4500);
    const int cod = createTabela({{dez, 1000}, {vinte, 2000}, {zero, 0}, {semPreco, std::nullopt}});
    QVERIFY(cod > 0);
    TabelaProdutosEditor editor(*m_tabelas, *m_produtos, cod);
    QAbstractItemModelTester tester(&editor.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCoro::waitFor(editor.load());
    TabelaProdutosModel &model = editor.model();
    QCOMPARE(model.rowCount(), 4);
    // A price of 0 stays 0; a null one counts as 0 in the figures and shows that
    // the standard price applies, as orders charge it.
    QCOMPARE(model.withPriceCount(), 2);
    QCOMPARE(TabelaProdutosModel::moneyText(model.average()), QStringLiteral("R$ 15.00"));
    QCOMPARE(TabelaProdutosModel::moneyText(model.total()), QStringLiteral("R$ 30.00"));
    int nullRow = -1;
    // Rows are located by product code rather than by position.
    for (int row = 0; row < model.rowCount(); ++row)
        nullRow = model.codProdutoAt(row) == semPreco ? row : nullRow;
    QCOMPARE(model.index(nullRow, TabelaProdutosModel::PrecoColumn).data().toString(),
             QStringLiteral("Preço padrão (R$ 45.00)"));
    QVERIFY(model.followsStandardPrice(nullRow));
    QCOMPARE(model.pendingCount(), 0);

    // Any change saves every row; the null one stays null, also through a
    // percentage applied to every price.
    int dezRow = -1;
    for (int row = 0; row < model.rowCount(); ++row)
        dezRow = model.codProdutoAt(row) == dez ? row : dezRow;
    // Raises every price 10 %: 1000 becomes 1100, 2000 becomes 2200, 0 stays 0, and the null row
    // stays null.
    model.applyPercentage(1000);
    QVERIFY(model.followsStandardPrice(nullRow));
    QVERIFY(model.setPrice(dezRow, Money::fromCents(1100)));
    QVERIFY(QCoro::waitFor(editor.save()));
    // A successful save leaves the model with no rows.
    QCOMPARE(model.rowCount(), 0);
    const QList<TabelacaoProduto> saved = savedRows(cod);
    QCOMPARE(saved.size(), 4);
    for (const TabelacaoProduto &row : saved) {
        // Only the null row may come back without a price.
        QCOMPARE(row.precoTabelacao.has_value(), row.codProduto != semPreco);
        if (row.codProduto == dez)
            QCOMPARE(row.precoTabelacao->cents(), 1100);
    }
}

void TestTabelaProdutosEditor::percentageIsSavedToTheCent_data()
{
    QTest::addColumn<qint64>("before");
    QTest::addColumn<int>("hundredths");
    QTest::addColumn<qint64>("after");
    QTest::newRow("10.50 down 10 %") << qint64(1050) << -1000 << qint64(945);
    QTest::newRow("10.05 up 10 %") << qint64(1005) << 1000 << qint64(1106);
    // 3333 × 1.125 = 3749.625, rounded to 3750.
    QTest::newRow("33.33 up 12.5 %") << qint64(3333) << 1250 << qint64(3750);
}

void TestTabelaProdutosEditor::percentageIsSavedToTheCent()
{
    QFETCH(qint64, before);
    QFETCH(int, hundredths);
    QFETCH(qint64, after);
    // The data tag keeps product names distinct across rows. The standard price 999 differs from
    // every table price, so the result shows the table price was the one adjusted.
    const int produto = createProduto(QStringLiteral("Calça %1").arg(QTest::currentDataTag()), 999);
    const int cod = createTabela({{produto, before}});
    QVERIFY(cod > 0);
    TabelaProdutosEditor editor(*m_tabelas, *m_produtos, cod);
    QCoro::waitFor(editor.load());
    editor.model().applyPercentage(hundredths);
    // The single adjusted row counts as one pending change.
    QCOMPARE(editor.model().pendingCount(), 1);
    QVERIFY(QCoro::waitFor(editor.save()));
    const QList<TabelacaoProduto> saved = savedRows(cod);
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.first().precoTabelacao.value_or(Money()).cents(), after);
}

void TestTabelaProdutosEditor::emptiedTableIsSavedEmpty()
{
    const int cod = createTabela({{createProduto(QStringLiteral("Lençol"), 1500), 1500},
                                  {createProduto(QStringLiteral("Fronha"), 500), 500}});
    QVERIFY(cod > 0);
    TabelaProdutosEditor editor(*m_tabelas, *m_produtos, cod);
    QCoro::waitFor(editor.load());
    // Rows shift up after each removal, so removing index 0 twice empties the two-row table; each
    // removal counts as pending.
    editor.model().removeProduct(0);
    editor.model().removeProduct(0);
    QCOMPARE(editor.model().pendingCount(), 2);
    // The emptied list is still sent, and the server then holds no rows.
    QVERIFY(QCoro::waitFor(editor.save()));
    QVERIFY(savedRows(cod).isEmpty());
}

void TestTabelaProdutosEditor::offerLeavesOutInactiveAndPresentProducts()
{
    const int present = createProduto(QStringLiteral("Persiana Presente"), 8000);
    const int inactive = createProduto(QStringLiteral("Persiana Inativa"), 8000, false);
    const int free = createProduto(QStringLiteral("Persiana Livre"), 7000);
    // The table starts with only the present product.
    const int cod = createTabela({{present, 8000}});
    TabelaProdutosEditor editor(*m_tabelas, *m_produtos, cod);
    QCoro::waitFor(editor.load());
    QCoro::waitFor(editor.loadAvailable());
    const auto codes = [&editor](const QString &search) {
        QList<int> result;
        for (const Produto &produto : editor.offered(search))
            result.append(produto.codProduto);
        std::sort(result.begin(), result.end());
        return result;
    };
    // The search ignores case. Of the three products created here, only the one that is neither
    // inactive nor in the table is offered.
    QCOMPARE(codes(QStringLiteral("persiana")), QList<int>{free});
    // Removed in this editing: offered again; added: offered no more.
    editor.model().removeProduct(0);
    QCOMPARE(codes(QStringLiteral("PERSIANA")), (QList<int>{present, free}));
    // offered() with no search lists every candidate. Because the table was emptied above, adding
    // them all makes the row count equal that number and leaves nothing to offer.
    const int offeredBefore = static_cast<int>(editor.offered().size());
    editor.addAll();
    QVERIFY(codes(QString()).isEmpty());
    QVERIFY(!editor.model().contains(inactive));
    QCOMPARE(editor.model().rowCount(), offeredBefore);
    // Added at its standard price.
    int freeRow = -1;
    for (int row = 0; row < editor.model().rowCount(); ++row)
        freeRow = editor.model().codProdutoAt(row) == free ? row : freeRow;
    // The added row takes the product's standard price, 7000, and is marked Added.
    QCOMPARE(editor.model().priceAt(freeRow).cents(), 7000);
    QCOMPARE(editor.model().changeOf(free), TabelaProdutosModel::Change::Added);
}

void TestTabelaProdutosEditor::priceEditsRefuseWhatIsNoPrice_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("cents");
    // cents is the price expected after the edit. Negative, non-numeric or empty text leaves 500,
    // while comma decimals and zero are accepted.
    QTest::newRow("below zero") << "-1" << qint64(500);
    QTest::newRow("not a number") << "abc" << qint64(500);
    QTest::newRow("empty") << "" << qint64(500);
    QTest::newRow("comma decimals") << "12,34" << qint64(1234);
    QTest::newRow("zero") << "0" << qint64(0);
}

void TestTabelaProdutosEditor::priceEditsRefuseWhatIsNoPrice()
{
    QFETCH(QString, typed);
    QFETCH(qint64, cents);
    TabelaProdutosModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // One row priced 500 for product 7, set directly on the model with no server.
    model.setRows({{7, QStringLiteral("Blusa"), Money::fromCents(500), std::nullopt, true}});
    const bool changed = model.setData(model.index(0, TabelaProdutosModel::PrecoColumn), typed);
    QCOMPARE(model.priceAt(0).cents(), cents);
    // setData reports a change only when the price moved from 500, and only then is one change
    // pending.
    QCOMPARE(changed, cents != 500);
    QCOMPARE(model.pendingCount(), changed ? 1 : 0);
}

QTEST_MAIN(TestTabelaProdutosEditor)
#include "tst_tabelaprodutoseditor.moc"
