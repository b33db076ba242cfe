/*
 * Runs price-table flows on the full application frame against the reference server, which is
 * started once and shared by the three tests. One flow crosses both pages: a product is created
 * with an uploaded picture and added to an existing table. That table is raised 10 % and saved,
 * and the stored prices are compared with PriceAdjustment's own result. The other two tests check
 * that the table editor shows both required-field errors on one save, and that a products-save
 * error toast stays after its dialog closes. showPage opens a page by title and waits for its grid
 * to list rows.
 */
#include "FrameFixture.h"
#include "ReferenceServer.h"
#include "TaskOutcome.h"
#include "UserActions.h"
#include "app/PageHost.h"
#include "components/DataGrid.h"
#include "components/DataGridModel.h"
#include "components/FormatCurrency.h"
#include "components/Toaster.h"
#include "pages/produtos/ProdutoEditorDialog.h"
#include "pages/produtos/ProdutosPage.h"
#include "pages/tabelasPreco/AjustePrecosDialog.h"
#include "pages/tabelasPreco/PriceAdjustment.h"
#include "pages/tabelasPreco/TabelaPrecoEditorDialog.h"
#include "pages/tabelasPreco/TabelaProdutosDialog.h"
#include "pages/tabelasPreco/TabelasPrecoPage.h"
#include "services/TabelaPrecoService.h"

#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QWindow>

using UserActions::clickAction;
using UserActions::type;

// The catalogue end to end on the real frame against the reference server:
// a product made with its picture is added to a price table, the table is
// raised by a percentage, and the server holds the new prices.
class TestTabelasPrecoPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void newProductJoinsATableRaisedByTenPercent();
    void tableEditorShowsBothErrorsAtOnce();
    void productsSaveErrorOutlivesItsDialog();

private:
    // Works for any page type with grid(). Returns nullptr if the page is not found within
    // qWaitFor's default timeout or its grid stays empty for ten seconds. It does not sign in, so
    // the caller must sign in first.
    template<typename Page>
    static Page *showPage(FrameFixture &fixture, const QString &page, const QString &name);

    std::unique_ptr<ReferenceServer> m_server;
    // Holds the generated picture file for the product created in the first flow.
    QTemporaryDir m_files;
};

void TestTabelasPrecoPage::initTestCase()
{
    m_server = std::make_unique<ReferenceServer>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->output()));
}

template<typename Page>
Page *TestTabelasPrecoPage::showPage(FrameFixture &fixture, const QString &page, const QString &name)
{
    fixture.shell()->pageHost().show(page);
    if (!QTest::qWaitFor([&] { return fixture.find<Page>(name) != nullptr; }))
        return nullptr;
    Page *screen = fixture.find<Page>(name);
    const bool listed = QTest::qWaitFor([screen] { return screen->grid()->model()->rowCount() > 0; }, 10000);
    return listed ? screen : nullptr;
}

void TestTabelasPrecoPage::newProductJoinsATableRaisedByTenPercent()
{
    FrameFixture fixture(m_server->baseUrl());
    QVERIFY(fixture.signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword));

    // The product, with its picture.
    auto *produtos = showPage<ProdutosPage>(fixture, QStringLiteral("Produtos"), QStringLiteral("produtosPage"));
    QVERIFY(produtos);
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::darkMagenta);
    const QString picture = m_files.filePath(QStringLiteral("colcha.png"));
    QVERIFY(image.save(picture));
    produtos->setFileChooser([picture](QWidget *) { return picture; });
    QTest::mouseClick(fixture.find<QPushButton>(QStringLiteral("addProduto")), Qt::LeftButton);
    QTRY_VERIFY(produtos->findChild<ProdutoEditorDialog *>());
    auto *produtoEditor = produtos->findChild<ProdutoEditorDialog *>();
    type(produtoEditor, QStringLiteral("desProduto"), QStringLiteral("Colcha Bordada Casal"));
    type(produtoEditor, QStringLiteral("precoPadrao"), QStringLiteral("80,00"));
    QTest::mouseClick(produtoEditor->findChild<QPushButton *>(QStringLiteral("escolherImagem")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!produtoEditor->form().produto().urlImagem.isEmpty(), 10000);
    QTest::mouseClick(produtoEditor->findChild<QPushButton *>(QStringLiteral("salvarProduto")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!produtos->findChild<ProdutoEditorDialog *>(), 10000);

    // The table's products, as they stand.
    auto *tabelas = showPage<TabelasPrecoPage>(fixture, QStringLiteral("Tabelas de Preço"),
                                               QStringLiteral("tabelasPrecoPage"));
    QVERIFY(tabelas);
    QList<std::function<void()>> waiting;
    // The replaced scheduler stores each callback instead of running it, so the test decides when
    // the deferred follow-up runs; the int and QObject arguments are ignored.
    tabelas->setScheduler([&waiting](int, QObject *, std::function<void()> callback) { waiting.append(callback); });
    DataGrid *grid = tabelas->grid();
    int row = -1;
    // The loop keeps the last row with this description, so the table must already exist in the
    // server's data.
    for (int i = 0; i < grid->model()->rowCount(); ++i) {
        if (grid->recordAt(i).value(QStringLiteral("desTabelacao")).toString() == u"Tabela Empresarial")
            row = i;
    }
    QVERIFY(row >= 0);
    const int codTabelacao = grid->recordAt(row).value(QStringLiteral("codTabelacao")).toInt();
    clickAction(grid, row, QStringLiteral("produtos"));
    QTRY_VERIFY(tabelas->findChild<TabelaProdutosDialog *>());
    auto *dialog = tabelas->findChild<TabelaProdutosDialog *>();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->editor().isLoading() && dialog->editor().model().rowCount() > 0, 10000);
    TabelaProdutosModel &model = dialog->editor().model();
    // Maps each product code to its price as loaded; it is the base for the expected preview and
    // for the stored prices.
    QHash<int, Money> before;
    for (int i = 0; i < model.rowCount(); ++i)
        before.insert(model.codProdutoAt(i), model.priceAt(i));
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("totalProdutos"))->text(), QString::number(before.size()));

    // Found among the products to add, and added.
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("adicionarProduto")), Qt::LeftButton);
    // Available products are loaded after the add button is pressed, so the search waits for them.
    QTRY_VERIFY_WITH_TIMEOUT(dialog->editor().hasAvailableLoaded(), 10000);
    // A lower-case search still finds the product. The card shows the price with a dot decimal,
    // although 80,00 was typed.
    type(dialog, QStringLiteral("buscaDisponiveis"), QStringLiteral("colcha bordada"));
    QTRY_COMPARE(dialog->available()->count(), 1);
    QListWidgetItem *card = dialog->available()->item(0);
    QVERIFY(card->text().contains(QStringLiteral("Colcha Bordada Casal")));
    QVERIFY(card->text().contains(QStringLiteral("R$ 80.00")));
    // The card stores the product code under Qt::UserRole.
    const int codProduto = card->data(Qt::UserRole).toInt();
    // Clicking the card's centre on the list viewport adds the product to the model.
    QTest::mouseClick(dialog->available()->viewport(), Qt::LeftButton, {},
                      dialog->available()->visualItemRect(card).center());
    QTRY_VERIFY(model.contains(codProduto));
    QCOMPARE(model.pendingCount(), 1);
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("pendentes"))->text(),
             QStringLiteral("1 alteração(ões) pendente(s)"));
    // The new product joins the expected base at its standard price, 8000 cents, the price an
    // added row takes.
    before.insert(codProduto, Money::fromCents(8000));

    // Raised by 10 %.
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("ajustarPrecos")), Qt::LeftButton);
    QTRY_VERIFY(dialog->findChild<AjustePrecosDialog *>());
    auto *ajuste = dialog->findChild<AjustePrecosDialog *>();
    // Apply is disabled before a percentage is chosen; rapido10 picks 10 %.
    QVERIFY(!ajuste->findChild<QPushButton *>(QStringLiteral("aplicarAjuste"))->isEnabled());
    QTest::mouseClick(ajuste->findChild<QPushButton *>(QStringLiteral("rapido10")), Qt::LeftButton);
    // The expected figures come from PriceAdjustment::preview on the same prices, each row rounded
    // on its own. The labels prefix R$, and the difference label also adds a leading plus.
    QList<Money> prices = before.values();
    const PriceAdjustment::Preview preview = PriceAdjustment::preview(prices, 1000);
    QCOMPARE(ajuste->findChild<QLabel *>(QStringLiteral("novoTotal"))->text(),
             QStringLiteral("R$ ") + preview.next.toDecimalText());
    QCOMPARE(ajuste->findChild<QLabel *>(QStringLiteral("diferenca"))->text(),
             QStringLiteral("+ R$ ") + preview.difference.toDecimalText());
    QTest::mouseClick(ajuste->findChild<QPushButton *>(QStringLiteral("aplicarAjuste")), Qt::LeftButton);
    QTRY_VERIFY(!dialog->findChild<AjustePrecosDialog *>());
    // After apply, the model's total must equal the preview's new total.
    QCOMPARE(model.total(), preview.next);

    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("salvarProdutos")), Qt::LeftButton);
    // The save must finish and leave exactly one deferred callback. The success toast is shown
    // before that callback runs, and running it closes the dialog.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->editor().isSaving() && waiting.size() == 1, 10000);
    QCOMPARE(tabelas->toaster().toasts().constLast().message, QStringLiteral("Produtos atualizados com sucesso!"));
    waiting.takeFirst()();
    QTRY_VERIFY(!tabelas->findChild<TabelaProdutosDialog *>());

    // The server holds each price raised to the cent.
    const auto saved =
        TaskOutcomes::await(fixture.services().tabelasPreco.getTabelaPrecoById(codTabelacao));
    QVERIFY2(saved.value, qPrintable(saved.message()));
    // Every stored row must be a product known before the raise, priced at apply(old price, 1000);
    // a missing price is compared as Money().
    QCOMPARE(saved.value->lstProdutos.size(), before.size());
    for (const TabelacaoProduto &produto : saved.value->lstProdutos) {
        QVERIFY(before.contains(produto.codProduto));
        QCOMPARE(produto.precoTabelacao.value_or(Money()).cents(),
                 PriceAdjustment::apply(before.value(produto.codProduto), 1000).cents());
    }
}

void TestTabelasPrecoPage::productsSaveErrorOutlivesItsDialog()
{
    FrameFixture fixture(m_server->baseUrl());
    QVERIFY(fixture.signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword));
    auto *tabelas = showPage<TabelasPrecoPage>(fixture, QStringLiteral("Tabelas de Preço"),
                                               QStringLiteral("tabelasPrecoPage"));
    QVERIFY(tabelas);
    QTRY_VERIFY_WITH_TIMEOUT(tabelas->grid()->model()->rowCount() > 0, 10000);
    clickAction(tabelas->grid(), 0, QStringLiteral("produtos"));
    QTRY_VERIFY(tabelas->findChild<TabelaProdutosDialog *>());
    auto *dialog = tabelas->findChild<TabelaProdutosDialog *>();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->editor().isLoading(), 10000);

    // A save refused; the user closes the dialog, with a press around it,
    // before reading why.
    Q_EMIT dialog->editor().failed(QStringLiteral("Erro ao salvar produtos"));
    QCOMPARE(tabelas->toaster().toasts().constLast().message, QStringLiteral("Erro ao salvar produtos"));
    // A press near the window's corner, outside the dialog, closes it. The toast belongs to the
    // page's toaster, so it is still listed afterwards.
    QTest::mouseClick(fixture.window().windowHandle(), Qt::LeftButton, {}, QPoint(8, 8));
    QTRY_VERIFY(!tabelas->findChild<TabelaProdutosDialog *>());
    QVERIFY(!tabelas->toaster().toasts().isEmpty());
    QCOMPARE(tabelas->toaster().toasts().constLast().message, QStringLiteral("Erro ao salvar produtos"));
}

void TestTabelasPrecoPage::tableEditorShowsBothErrorsAtOnce()
{
    FrameFixture fixture(m_server->baseUrl());
    QVERIFY(fixture.signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword));
    auto *tabelas = showPage<TabelasPrecoPage>(fixture, QStringLiteral("Tabelas de Preço"),
                                               QStringLiteral("tabelasPrecoPage"));
    QVERIFY(tabelas);
    QTest::mouseClick(fixture.find<QPushButton>(QStringLiteral("addTabela")), Qt::LeftButton);
    QTRY_VERIFY(tabelas->findChild<TabelaPrecoEditorDialog *>());
    auto *editor = tabelas->findChild<TabelaPrecoEditorDialog *>();
    // One press of save on the empty form must show both the description error and the type error.
    QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("salvarTabela")), Qt::LeftButton);
    QCOMPARE(editor->findChild<QLabel *>(QStringLiteral("desTabelacaoError"))->text(),
             QStringLiteral("⚠ Descrição é obrigatória"));
    QCOMPARE(editor->findChild<QLabel *>(QStringLiteral("flgTipoError"))->text(), QStringLiteral("⚠ Tipo é obrigatório"));
    type(editor, QStringLiteral("desTabelacao"), QStringLiteral("Tabela Hotelaria"));
    // The type is set through the form rather than through a widget.
    editor->form().setTipo(QStringLiteral("C"));
    // 21,5 is read as 2150 cents, which is checked in grid column 2 through formatCurrency.
    type(editor, QStringLiteral("precoTotalKg"), QStringLiteral("21,5"));
    QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("salvarTabela")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!tabelas->findChild<TabelaPrecoEditorDialog *>(), 10000);
    QCOMPARE(tabelas->toaster().toasts().constLast().message, QStringLiteral("Tabela de preço criada com sucesso!"));
    // The search narrows the grid to the new table, so its record is row 0.
    type(tabelas, QStringLiteral("searchTabelas"), QStringLiteral("Hotelaria"));
    QTRY_VERIFY_WITH_TIMEOUT(tabelas->grid()->model()->rowCount() == 1 &&
                                 tabelas->grid()->recordAt(0).value(QStringLiteral("flgTipo")).toString() == u"C",
                             10000);
    QCOMPARE(tabelas->grid()->model()->index(0, 2).data().toString(), formatCurrency(Money::fromCents(2150)));
}

QTEST_MAIN(TestTabelasPrecoPage)
#include "tst_tabelasprecopage.moc"
