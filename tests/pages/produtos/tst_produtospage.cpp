/*
 * Drives the products page through the full application frame against a local reference server,
 * which initTestCase starts once and every test shares; each test builds its own FrameFixture.
 * openPage signs in, shows the page through the page host and waits until the grid lists rows. The
 * tests then act through buttons, typed text and grid row actions, and check dialogs, toasts and
 * grid cells. Where the screen cannot show a value, they read the stored record back through the
 * services. Picture files are written to a temporary directory and handed to the page through a
 * replaced file chooser, so no file dialog opens.
 */
#include "FrameFixture.h"
#include "ReferenceServer.h"
#include "TaskOutcome.h"
#include "UserActions.h"
#include "app/PageHost.h"
#include "components/DataGrid.h"
#include "components/DataGridModel.h"
#include "components/DeleteConfirmationDialog.h"
#include "components/Toaster.h"
#include "pages/produtos/ProdutoEditorDialog.h"
#include "pages/produtos/ProdutoFotoDialog.h"
#include "pages/produtos/ProdutosPage.h"
#include "pages/produtos/RemotePicture.h"
#include "services/ProdutoService.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <QWindow>

using UserActions::clickAction;
using UserActions::type;

// The products screen end to end: the real frame, offscreen, against the
// reference server.
class TestProdutosPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void productWithPictureLifecycle();
    void productInUseIsNotDeleted();
    void readOnlyPageWithoutPicturesHasNoActions();
    void priceIsKeptThroughAnEdit_data();
    void priceIsKeptThroughAnEdit();

private:
    ProdutosPage *openPage(FrameFixture &fixture, const QString &user, const QString &password);
    static int rowOf(DataGrid *grid, const QString &key, const QJsonValue &value);

    // Started in initTestCase before any test runs; every test builds its fixture from its base
    // URL.
    std::unique_ptr<ReferenceServer> m_server;
    // Holds the generated picture files; by default the directory and its contents are removed
    // when the test object is destroyed.
    QTemporaryDir m_files;
};

void TestProdutosPage::initTestCase()
{
    m_server = std::make_unique<ReferenceServer>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->output()));
}

// Returns nullptr on any failure, so callers need only QVERIFY(page). A failure is a refused
// sign-in, a page that does not appear within qWaitFor's default timeout, or a grid still empty
// after ten seconds. A non-empty grid is the ready signal, so the server must hold at least one
// product.
ProdutosPage *TestProdutosPage::openPage(FrameFixture &fixture, const QString &user, const QString &password)
{
    if (!fixture.signIn(ReferenceServer::company, user, password))
        return nullptr;
    fixture.shell()->pageHost().show(QStringLiteral("Produtos"));
    if (!QTest::qWaitFor([&] { return fixture.find<ProdutosPage>(QStringLiteral("produtosPage")) != nullptr; }))
        return nullptr;
    auto *page = fixture.find<ProdutosPage>(QStringLiteral("produtosPage"));
    const bool listed = QTest::qWaitFor([page] { return page->grid()->model()->rowCount() > 0; }, 10000);
    return listed ? page : nullptr;
}

// Scans the rows in order and returns the first whose record holds exactly value under key, or -1
// when none does or the grid is empty.
int TestProdutosPage::rowOf(DataGrid *grid, const QString &key, const QJsonValue &value)
{
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        if (grid->recordAt(row).value(key) == value)
            return row;
    }
    return -1;
}

void TestProdutosPage::productWithPictureLifecycle()
{
    FrameFixture fixture(m_server->baseUrl());
    ProdutosPage *page = openPage(fixture, QStringLiteral("admin"), ReferenceServer::adminPassword);
    QVERIFY(page);
    DataGrid *grid = page->grid();
    // A small solid image is saved to disk and the chooser is replaced to return its path, so
    // choosing an image uploads this file without a dialog.
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString picture = m_files.filePath(QStringLiteral("edredom.png"));
    QVERIFY(image.save(picture));
    page->setFileChooser([picture](QWidget *) { return picture; });

    QTest::mouseClick(fixture.find<QPushButton>(QStringLiteral("addProduto")), Qt::LeftButton);
    QTRY_VERIFY(page->findChild<ProdutoEditorDialog *>());
    auto *editor = page->findChild<ProdutoEditorDialog *>();
    // The active checkbox is absent on a new product; the edit step further down finds it.
    QVERIFY(!editor->findChild<QCheckBox *>(QStringLiteral("isActive")));
    // Saving an empty form shows the error and sends nothing.
    QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("salvarProduto")), Qt::LeftButton);
    QCOMPARE(editor->findChild<QLabel *>(QStringLiteral("desProdutoError"))->text(),
             QStringLiteral("⚠ Descrição é obrigatória"));
    type(editor, QStringLiteral("desProduto"), QStringLiteral("Edredom King Bordado"));
    QVERIFY(editor->findChild<QLabel *>(QStringLiteral("desProdutoError"))->isHidden());
    // Typed with a comma and one decimal: 1234,5 becomes the price the grid later shows as R$
    // 1.234,50 and the edit form as 1234,50.
    type(editor, QStringLiteral("precoPadrao"), QStringLiteral("1234,5"));
    QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("escolherImagem")), Qt::LeftButton);
    // The upload is asynchronous and the form's urlImagem is filled only when it finishes, so this
    // waits up to ten seconds before checking the preview.
    QTRY_VERIFY_WITH_TIMEOUT(!editor->form().produto().urlImagem.isEmpty(), 10000);
    auto *preview = editor->findChild<QWidget *>(QStringLiteral("imagemPreview"));
    QTRY_VERIFY_WITH_TIMEOUT(preview->isVisible() && preview->findChild<RemotePicture *>()->hasPicture(), 10000);
    // Counted before the save, so the later check proves exactly one new notification whatever the
    // list already held.
    const int notificationsBefore = static_cast<int>(fixture.services().notifications.notifications().size());
    QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("salvarProduto")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!page->findChild<ProdutoEditorDialog *>(), 10000);
    // One toast and one notification for one save.
    QCOMPARE(page->toaster().toasts().size(), 1);
    QCOMPARE(page->toaster().toasts().constFirst().message, QStringLiteral("Produto criado com sucesso"));
    QCOMPARE(fixture.services().notifications.notifications().size(), notificationsBefore + 1);

    // The search narrows the grid to the new product, so row 0 is that product for the row actions
    // that follow; the wait also covers the grid reloading.
    type(page, QStringLiteral("searchProdutos"), QStringLiteral("Edredom King Bordado"));
    QTRY_VERIFY_WITH_TIMEOUT(grid->model()->rowCount() == 1 &&
                                 grid->recordAt(0).value(QStringLiteral("desProduto")).toString() ==
                                     QLatin1String("Edredom King Bordado"),
                             10000);
    // Column 2 is the price, formatted with a dot for thousands and a comma for decimals.
    QCOMPARE(grid->model()->index(0, 2).data().toString(), QStringLiteral("R$ 1.234,50"));

    clickAction(grid, 0, QStringLiteral("foto"));
    QTRY_VERIFY(page->findChild<ProdutoFotoDialog *>());
    auto *viewer = page->findChild<ProdutoFotoDialog *>();
    QTRY_VERIFY_WITH_TIMEOUT(viewer->picture()->hasPicture(), 10000);
    QTest::mouseClick(viewer->findChild<QPushButton *>(QStringLiteral("fecharFoto")), Qt::LeftButton);
    QTRY_VERIFY(!page->findChild<ProdutoFotoDialog *>());
    // A press on the dimmed window around the viewer closes it as well.
    clickAction(grid, 0, QStringLiteral("foto"));
    QTRY_VERIFY(page->findChild<ProdutoFotoDialog *>());
    // A press near the window's top-left corner, away from the viewer, must close it too.
    QTest::mouseClick(fixture.window().windowHandle(), Qt::LeftButton, {}, QPoint(8, 8));
    QTRY_VERIFY(!page->findChild<ProdutoFotoDialog *>());

    // Edit: the picture goes, the product becomes inactive.
    clickAction(grid, 0, QStringLiteral("edit"));
    QTRY_VERIFY(page->findChild<ProdutoEditorDialog *>());
    editor = page->findChild<ProdutoEditorDialog *>();
    QCOMPARE(editor->findChild<QLineEdit *>(QStringLiteral("precoPadrao"))->text(), QStringLiteral("1234,50"));
    QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("removerImagem")), Qt::LeftButton);
    // Checked without waiting: removing the picture clears the form at once, before any save.
    QVERIFY(editor->form().produto().urlImagem.isEmpty());
    editor->findChild<QCheckBox *>(QStringLiteral("isActive"))->click();
    // The checkbox label follows its state, so one click on an active product reads Inativo.
    QCOMPARE(editor->findChild<QCheckBox *>(QStringLiteral("isActive"))->text(), QStringLiteral("Inativo"));
    QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("salvarProduto")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!page->findChild<ProdutoEditorDialog *>(), 10000);
    // The search text still holds the name, so the grid keeps one row; after the save the reread
    // record must hold isActive N and no picture.
    QTRY_VERIFY_WITH_TIMEOUT(grid->model()->rowCount() == 1 &&
                                 grid->recordAt(0).value(QStringLiteral("isActive")).toString() == u"N" &&
                                 grid->recordAt(0).value(QStringLiteral("urlImagem")).toString().isEmpty(),
                             10000);

    // Delete it after the confirmation.
    clickAction(grid, 0, QStringLiteral("delete"));
    QTRY_VERIFY(page->findChild<DeleteConfirmationDialog *>());
    QTest::mouseClick(page->findChild<DeleteConfirmationDialog *>()->confirmButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(grid->model()->rowCount() == 0, 10000);
    // constLast reads the newest toast, because earlier toasts from this test may still be listed.
    QCOMPARE(page->toaster().toasts().constLast().message, QStringLiteral("Produto excluído com sucesso"));
}

void TestProdutosPage::productInUseIsNotDeleted()
{
    FrameFixture fixture(m_server->baseUrl());
    ProdutosPage *page = openPage(fixture, QStringLiteral("admin"), ReferenceServer::adminPassword);
    QVERIFY(page);
    DataGrid *grid = page->grid();
    // The first product with a price is on the demo's first order.
    const int row = rowOf(grid, QStringLiteral("codProduto"), 1);
    QVERIFY(row >= 0);
    clickAction(grid, row, QStringLiteral("delete"));
    QTRY_VERIFY(page->findChild<DeleteConfirmationDialog *>());
    QTest::mouseClick(page->findChild<DeleteConfirmationDialog *>()->confirmButton(), Qt::LeftButton);
    // The server's refusal arrives as a toast. The test waits for any toast, then checks that the
    // newest one is an error carrying the in-use message.
    QTRY_VERIFY_WITH_TIMEOUT(!page->toaster().toasts().isEmpty(), 10000);
    const ToastEntry toast = page->toaster().toasts().constLast();
    QCOMPARE(toast.type, QStringLiteral("error"));
    QCOMPARE(toast.message,
             QStringLiteral("O produto consta em pedidos e não pode ser excluído; desative-o em vez disso."));
    // The confirmation closes even though the delete failed, and the product keeps its row.
    QTRY_VERIFY(!page->findChild<DeleteConfirmationDialog *>());
    QVERIFY(rowOf(grid, QStringLiteral("codProduto"), 1) >= 0);
}

void TestProdutosPage::readOnlyPageWithoutPicturesHasNoActions()
{
    FrameFixture fixture(m_server->baseUrl());
    // Signed in as balcao: the grid still lists products but has no row actions, and the add
    // button is hidden.
    ProdutosPage *page = openPage(fixture, QStringLiteral("balcao"), ReferenceServer::balcaoPassword);
    QVERIFY(page);
    QVERIFY(page->grid()->model()->rowCount() > 0);
    QVERIFY(page->grid()->actions().isEmpty());
    QVERIFY(!fixture.find<QPushButton>(QStringLiteral("addProduto"))->isVisible());
}

// Covers three price states: zero, absent and a plain value. shown is the editor's price field
// text and cell is the grid's price column; an absent price gives an empty field and a bare R$
// prefix.
void TestProdutosPage::priceIsKeptThroughAnEdit_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("cents"); // -1: no price
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("cell");
    QTest::newRow("priced 0") << "Sacola Cortesia" << qint64(0) << "0,00"
                              << "R$ 0,00";
    QTest::newRow("no price") << "Sacola Sem Valor" << qint64(-1) << ""
                              << "R$ ";
    QTest::newRow("priced 12,50") << "Sacola Reforcada" << qint64(1250) << "12,50"
                                  << "R$ 12,50";
}

void TestProdutosPage::priceIsKeptThroughAnEdit()
{
    QFETCH(QString, name);
    QFETCH(qint64, cents);
    QFETCH(QString, shown);
    QFETCH(QString, cell);
    FrameFixture fixture(m_server->baseUrl());
    ProdutosPage *page = openPage(fixture, QStringLiteral("admin"), ReferenceServer::adminPassword);
    QVERIFY(page);
    // The product is created through the service rather than the form, so an absent or zero price
    // is set exactly.
    Produto produto;
    produto.desProduto = name;
    if (cents >= 0)
        produto.precoPadrao = Money::fromCents(cents);
    const auto created = TaskOutcomes::await(fixture.services().produtos.createProduto(produto));
    QVERIFY2(created.value, qPrintable(created.message()));
    const int cod = created.value->codProduto;
    DataGrid *grid = page->grid();
    // The grid wait checks both a single row and the created code, so a row left from an earlier
    // listing cannot pass.
    page->findChild<QLineEdit *>(QStringLiteral("searchProdutos"))->setText(name);
    QTRY_VERIFY_WITH_TIMEOUT(grid->model()->rowCount() == 1 && grid->recordAt(0).value(QStringLiteral("codProduto")) == cod,
                             10000);

    // Only the description changes; the price goes back as it came.
    clickAction(grid, 0, QStringLiteral("edit"));
    QTRY_VERIFY(page->findChild<ProdutoEditorDialog *>());
    auto *editor = page->findChild<ProdutoEditorDialog *>();
    QCOMPARE(editor->findChild<QLineEdit *>(QStringLiteral("precoPadrao"))->text(), shown);
    type(editor, QStringLiteral("desProduto"), name + QStringLiteral(" Editada"));
    QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("salvarProduto")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!page->findChild<ProdutoEditorDialog *>(), 10000);

    // The stored record is read back so that the price's presence and cents are checked on the
    // server, not only in the formatted cell.
    const auto saved = TaskOutcomes::await(fixture.services().produtos.getProdutoById(cod));
    QVERIFY2(saved.value, qPrintable(saved.message()));
    QCOMPARE(saved.value->desProduto, name + QStringLiteral(" Editada"));
    // A row with cents -1 must come back with no price, and a row with 0 must come back with a
    // present zero rather than no price.
    QCOMPARE(saved.value->precoPadrao.has_value(), cents >= 0);
    if (cents >= 0)
        QCOMPARE(saved.value->precoPadrao->cents(), cents);
    // Polled because the grid reloads after the save.
    QTRY_COMPARE_WITH_TIMEOUT(grid->model()->index(0, 2).data().toString(), cell, 10000);
}

QTEST_MAIN(TestProdutosPage)
#include "tst_produtospage.moc"
