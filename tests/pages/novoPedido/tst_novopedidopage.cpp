/*
 * Drives the order entry page through its widgets in an offscreen frame signed in to a
 * ReferenceServer, then checks what the server stored. initTestCase signs the shared ApiFixture
 * in, and seed creates two products, a price table and a customer with one address, keeping codes
 * in members every test reads. Each test opens its own FrameFixture and reaches the page through
 * openPage; key and mouse events act for the user, with waits of up to ten seconds for server
 * round trips. Other tests cover drafts across page changes and users, customer changes through a
 * confirm hook, and the result list's layout.
 */
#include "ApiFixture.h"
#include "api/Outbox.h"
#include "FrameFixture.h"
#include "ReferenceServer.h"
#include "app/PageHost.h"
#include "components/CustomSelect.h"
#include "components/SearchSelect.h"
#include "features/etiquetas/EtiquetasPedidoModal.h"
#include "pages/novoPedido/CartLineCard.h"
#include "pages/novoPedido/CartView.h"
#include "pages/novoPedido/NovoPedidoForm.h"
#include "pages/novoPedido/DraftPromptDialog.h"
#include "pages/novoPedido/NovoPedidoPage.h"
#include "pages/novoPedido/ProductResultDelegate.h"
#include "pages/novoPedido/PedidoDraftKeeper.h"
#include "pages/novoPedido/PedidoRegistradoModal.h"
#include "services/ClienteService.h"
#include "services/PedidoService.h"
#include "services/ProdutoService.h"
#include "services/TabelaPrecoService.h"
#include "session/AuthStore.h"
#include "ui/IconLabel.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QScrollBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

// Order entry end to end: the real frame, offscreen, against the reference
// server — a customer picked, pieces and a weight lot, a duplicated piece,
// delivery to the customer's address, and the order the server stored.
class TestNovoPedidoPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void takeAnOrderEndToEnd();
    void leavingKeepsTheOrderForNextTime();
    void anotherUserIsNotOfferedTheDraft();
    void onlyAConfirmedChangeOfCustomerEmptiesTheCart_data();
    void onlyAConfirmedChangeOfCustomerEmptiesTheCart();
    void productResultsShowSixWholeRows();

private:
    // Creates the shared records through services on the admin session; called once, from
    // initTestCase.
    void seed();
    // Returns null when the page does not appear in time; callers check it with QVERIFY.
    NovoPedidoPage *openPage(FrameFixture &fixture);
    // Types into the cart's search field and presses Enter, then waits for exactly one more cart
    // line.
    static void addByTyping(NovoPedidoPage *page, const QString &text);
    static void typeInto(QLineEdit *field, const QString &text);
    // Creates a customer on the seeded table and returns its code, or 0 when creation fails.
    int newCliente(const QString &nome);

    std::unique_ptr<ReferenceServer> m_server;
    std::unique_ptr<ApiFixture> m_api;
    // The seeded name ends in a number taken from the current time, and the picker test expects
    // typing it to match a single customer.
    QString m_nome;
    int m_codCliente = 0;
    // Server-assigned code of the customer's only address, read back after creation.
    int m_codEndereco = 0;
    int m_camisa = 0;
    int m_terno = 0;
    // The seeded table, reused by newCliente so later customers are priced the same way.
    int m_codTabelacao = 0;
};

void TestNovoPedidoPage::initTestCase()
{
    m_server = std::make_unique<ReferenceServer>();
    // A server that failed to start puts its output in the failure message.
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->output()));
    m_api = std::make_unique<ApiFixture>(m_server->baseUrl());
    QVERIFY(m_api->session.signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword));
    seed();
    // Every seeded code must be positive; produto returns 0 on a failed create, which this check
    // catches.
    QVERIFY(m_codCliente > 0 && m_codEndereco > 0 && m_camisa > 0 && m_terno > 0);
}

void TestNovoPedidoPage::seed()
{
    ProdutoService produtos(m_api->http, m_api->config, m_api->cache);
    TabelaPrecoService tabelas(m_api->http, m_api->config, m_api->cache);
    ClienteService clientes(m_api->http, m_api->config, m_api->cache, m_api->outbox);
    // Returns 0 when creation fails instead of reading an empty value.
    const auto produto = [&](const QString &name, qint64 cents) {
        Produto novo;
        novo.desProduto = name;
        novo.precoPadrao = Money::fromCents(cents);
        const auto created = TaskOutcomes::await(produtos.createProduto(novo));
        return created.value ? created.value->codProduto : 0;
    };
    m_camisa = produto(QStringLiteral("Camisa Xadrez Entrada"), 1500);
    m_terno = produto(QStringLiteral("Terno Risca Entrada"), 5000);
    Tabelacao tabela;
    tabela.desTabelacao = QStringLiteral("Balcão Entrada");
    tabela.precoTotalKg = Money::fromCents(1290);
    const auto createdTable = TaskOutcomes::await(tabelas.createTabelaPreco(tabela));
    QVERIFY(createdTable.value);
    const int codTabelacao = createdTable.value->codTabelacao;
    m_codTabelacao = codTabelacao;
    // The table prices the shirt its own way and the suit not at all.
    TaskOutcomes::await(tabelas.updateProdutos(
        codTabelacao, {{m_camisa, {}, Money::fromCents(1250), std::nullopt, true}}));

    Cliente cliente;
    m_nome = QStringLiteral("Gertrudes Entrada %1").arg(QDateTime::currentMSecsSinceEpoch() % 100000);
    cliente.nome = m_nome;
    cliente.celular = QStringLiteral("(13) 99123-4567");
    Endereco casa;
    casa.logradouro = QStringLiteral("Rua das Camélias");
    casa.numero = QStringLiteral("45");
    casa.bairro = QStringLiteral("Gonzaga");
    casa.cidade = QStringLiteral("Santos");
    casa.uf = QStringLiteral("SP");
    casa.cep = QStringLiteral("11060001");
    // The only address is flagged Y, and the page selects it as soon as the customer loads.
    casa.flgEnderecoPadrao = QStringLiteral("Y");
    cliente.lstEnderecos = {casa};
    ClienteTabelacao link;
    link.codTabelacao = codTabelacao;
    // Linked as the default table, it is the one the page shows as the customer's prices.
    link.flgPadrao = QStringLiteral("Y");
    cliente.lstTabelacoes = {link};
    const auto created = TaskOutcomes::await(clientes.createCliente(cliente, Outbox::newKey()));
    QVERIFY2(created.value, qPrintable(created.message()));
    m_codCliente = created.value->codCliente;
    // The record is read back because the address code is assigned by the server.
    const auto read = TaskOutcomes::await(clientes.getClienteById(m_codCliente));
    QVERIFY(read.value && !read.value->lstEnderecos.isEmpty());
    m_codEndereco = read.value->lstEnderecos.first().codEndereco;
}

NovoPedidoPage *TestNovoPedidoPage::openPage(FrameFixture &fixture)
{
    // The host builds the page on show; it is then found by object name, not returned.
    fixture.shell()->pageHost().show(QStringLiteral("Novo Pedido"));
    if (!QTest::qWaitFor([&] { return fixture.find<NovoPedidoPage>(QStringLiteral("novoPedidoPage")) != nullptr; }))
        return nullptr;
    return fixture.find<NovoPedidoPage>(QStringLiteral("novoPedidoPage"));
}

void TestNovoPedidoPage::typeInto(QLineEdit *field, const QString &text)
{
    // Clearing with select-all and Backspace, then typing key by key, sends the field the same key
    // events a user would.
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

void TestNovoPedidoPage::addByTyping(NovoPedidoPage *page, const QString &text)
{
    // rowCount is read before typing, so the wait is for the line added by this Enter.
    const int before = page->form().cart().rowCount();
    QLineEdit *search = page->cartView()->searchField();
    typeInto(search, text);
    QTest::keyClick(search, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(page->form().cart().rowCount(), before + 1, 10000);
}

void TestNovoPedidoPage::takeAnOrderEndToEnd()
{
    FrameFixture fixture(m_server->baseUrl());
    QVERIFY(fixture.signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword));
    NovoPedidoPage *page = openPage(fixture);
    QVERIFY(page);
    // Before a customer is chosen, saving and product search are both disabled.
    QVERIFY(!page->saveButton()->isEnabled());
    QVERIFY(!page->cartView()->searchField()->isEnabled());

    // Pick the customer by typing part of the name.
    SearchSelect *picker = page->clientePicker();
    picker->open();
    QTRY_VERIFY(picker->searchField());
    // Types the first three space-separated words of the seeded name, which must narrow the
    // options to one.
    QTest::keyClicks(picker->searchField(), m_nome.section(QLatin1Char(' '), 0, 2));
    QTRY_VERIFY_WITH_TIMEOUT(picker->optionList() && picker->optionList()->count() == 1, 10000);
    // The option text carries the customer's code, confirming it is the seeded record.
    QVERIFY(picker->optionList()->item(0)->text().contains(QStringLiteral("Código: %1").arg(m_codCliente)));
    // The one match is highlighted: Enter picks it, never a new customer.
    QSignalSpy creating(picker, &SearchSelect::createRequested);
    QTest::keyClick(picker->searchField(), Qt::Key_Return);
    QCOMPARE(creating.size(), 0);
    // The wait covers the customer and table loading before products can be added.
    QTRY_VERIFY_WITH_TIMEOUT(page->form().canAddProducts(), 10000);
    QCOMPARE(page->findChild<QLabel *>(QStringLiteral("clienteNome"))->text(), m_nome);
    QCOMPARE(page->findChild<QLabel *>(QStringLiteral("clientePrecos"))->text(),
             QStringLiteral("Tabela: Balcão Entrada"));
    // The same object is found twice: as a QLabel for its text and as an IconLabel for its icon.
    QCOMPARE(page->findChild<IconLabel *>(QStringLiteral("clientePrecos"))->icon(), QStringLiteral("clipboard-list"));
    // The customer's single address is already selected after loading.
    QCOMPARE(page->form().codEndereco(), std::optional<int>(m_codEndereco));

    // Two pieces: one from the table by name, one outside it by its code at its own price.
    addByTyping(page, QStringLiteral("xadrez"));
    addByTyping(page, QString::number(m_terno));
    // The shirt gets the table's 1250 cents; the suit, absent from the table, keeps its own 5000.
    QCOMPARE(page->form().cart().line(0).preco.cents(), 1250);
    QCOMPARE(page->form().cart().line(1).preco.cents(), 5000);
    // A brand typed on the first piece, then the piece duplicated in the next colour.
    CartLineCard *first = page->cartView()->card(0);
    // The brand is typed before duplicating, and the stored duplicate carries it too.
    typeInto(first->marcaField(), QStringLiteral("Hering"));
    QToolButton *duplicate = nullptr;
    // The duplicate button is picked out among the card's tool buttons by its tooltip.
    for (QToolButton *button : first->findChildren<QToolButton *>()) {
        if (button->toolTip() == QStringLiteral("Duplicar peça com outra cor"))
            duplicate = button;
    }
    QVERIFY(duplicate);
    // The copy is appended as the third line with colour PRETO, while the first two lines are
    // stored with BRANCO.
    QTest::mouseClick(duplicate, Qt::LeftButton);
    QCOMPARE(page->form().cart().rowCount(), 3);
    QCOMPARE(page->form().cart().line(2).cor, QStringLiteral("PRETO"));

    // A photo for the duplicate; a file that is no picture leaves the line without one.
    QTemporaryDir files;
    QImage picture(32, 32, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QVERIFY(picture.save(files.filePath(QStringLiteral("peca.png"))));
    QFile notPicture(files.filePath(QStringLiteral("peca.txt")));
    QVERIFY(notPicture.open(QIODevice::WriteOnly) && notPicture.write("texto") > 0);
    notPicture.close();
    QCoro::waitFor(page->attachPhoto(page->form().cart().line(1).id, notPicture.fileName()));
    QVERIFY(page->form().cart().line(1).urlFoto.isEmpty());
    QCoro::waitFor(page->attachPhoto(page->form().cart().line(2).id, files.filePath(QStringLiteral("peca.png"))));
    // The URL is kept to compare with the stored line at index 2.
    const QString urlFoto = page->form().cart().line(2).urlFoto;
    QVERIFY(!urlFoto.isEmpty());

    // A weight lot at the table's rate per kilogram: 2,5 kg × 12,90.
    QTest::mouseClick(page->cartView()->findChild<QPushButton *>(QStringLiteral("lotePorPeso")), Qt::LeftButton);
    QCOMPARE(page->form().cart().rowCount(), 4);
    QVERIFY(page->warnings().contains(QStringLiteral("Preencha peso e preço/kg dos lotes por peso")));
    CartLineCard *lot = page->cartView()->card(3);
    // Its rate is the table's 1290 cents per kg, shown as 12,90.
    QCOMPARE(lot->precoKgField()->text(), QStringLiteral("12,90"));
    typeInto(lot->pesoField(), QStringLiteral("2,5"));
    QTest::keyClick(lot->pesoField(), Qt::Key_Return);
    // Once Enter commits the weight, 2,5 kg × 12,90 = 32,25, i.e. 3225 cents.
    QTRY_COMPARE(page->form().cart().line(3).preco.cents(), 3225);
    QCOMPARE(lot->precoField()->text(), QStringLiteral("32,25"));
    // 1250 + 5000 + 1250 + 3225 = 10725 cents, the figure checked in the dialog and on the server.
    QCOMPARE(page->form().cart().total().cents(), 1250 + 5000 + 1250 + 3225);

    // Delivered to the customer's address.
    QTest::mouseClick(page->entregaButton(), Qt::LeftButton);
    // Switching to E selects the customer's one address.
    QCOMPARE(page->form().formaEntrega(), QStringLiteral("E"));
    QCOMPARE(page->enderecoSelect()->value(), QString::number(m_codEndereco));
    QTRY_VERIFY(page->saveButton()->isEnabled());
    // A lower bound for the stored emission time, one second before now.
    const QDateTime beforeSave = QDateTime::currentDateTimeUtc().addSecs(-1);
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    // Saving opens the registered dialog once the server answers.
    QTRY_VERIFY_WITH_TIMEOUT(page->registeredDialog() != nullptr, 10000);
    PedidoRegistradoModal *registered = page->registeredDialog();
    const int rol = registered->pedido().rol;
    QVERIFY(rol > 0);
    QCOMPARE(registered->findChild<QLabel *>(QStringLiteral("registeredRol"))->text(), QStringLiteral("ROL #%1").arg(rol));
    QCOMPARE(registered->findChild<QLabel *>(QStringLiteral("summary0"))->text(), m_nome);
    // The total is compared with Money::toString's output, so the test does not fix the format
    // itself.
    QCOMPARE(registered->findChild<QLabel *>(QStringLiteral("summary3"))->text(), Money::fromCents(10725).toString());

    // What the server stored.
    PedidoService pedidos(m_api->http, m_api->config, m_api->cache, m_api->outbox);
    const auto stored = TaskOutcomes::await(pedidos.getPedidoById(rol));
    QVERIFY2(stored.value, qPrintable(stored.message()));
    const Pedido &pedido = *stored.value;
    QCOMPARE(pedido.codCliente, m_codCliente);
    QCOMPARE(pedido.valorTotal.cents(), 10725);
    QCOMPARE(pedido.flgFormaEntrega, QStringLiteral("E"));
    QVERIFY(serverDateTime(pedido.dtaEmissao) >= beforeSave);
    // Pieces and the lot are split by isPesagem, so the lot's place in the stored list does not
    // matter; the pieces' order is still compared.
    QList<std::tuple<int, QString, QString, qint64>> pieces;
    std::optional<PedidoProduto> storedLot;
    for (const PedidoProduto &line : pedido.lstProdutos) {
        if (line.isPesagem())
            storedLot = line;
        else
            pieces.append({line.codProduto, line.cor, line.marca, line.preco.cents()});
    }
    const QList<std::tuple<int, QString, QString, qint64>> expected{
        {m_camisa, QStringLiteral("BRANCO"), QStringLiteral("Hering"), 1250},
        {m_terno, QStringLiteral("BRANCO"), QString(), 5000},
        {m_camisa, QStringLiteral("PRETO"), QStringLiteral("Hering"), 1250},
    };
    QCOMPARE(pieces, expected);
    // Index 2 of the stored list must carry the duplicate's photo URL.
    QCOMPARE(pedido.lstProdutos.at(2).urlFoto, urlFoto);
    QVERIFY(storedLot);
    QCOMPARE(storedLot->preco.cents(), 3225);
    QCOMPARE(storedLot->precoKg->cents(), 1290);
    QCOMPARE(*storedLot->peso, 2.5);
    // The delivery record carries the chosen address.
    const auto entregas = TaskOutcomes::await(pedidos.getPedidoEntregas(rol));
    QVERIFY(entregas.value && !entregas.value->isEmpty());
    QCOMPARE(entregas.value->first().codEndereco, std::optional<int>(m_codEndereco));

    // One label per line of the order just saved.
    QTest::mouseClick(registered->findChild<QPushButton *>(QStringLiteral("imprimirEtiquetas")), Qt::LeftButton);
    QTRY_VERIFY(page->etiquetasDialog() && page->etiquetasDialog()->isVisible());
    // Four labels for four lines; the first barcode is the order number followed by -01.
    QTRY_COMPARE_WITH_TIMEOUT(page->etiquetasDialog()->etiquetas().size(), 4, 10000);
    QCOMPARE(page->etiquetasDialog()->etiquetas().first().codigoBarras(), QStringLiteral("%1-01").arg(rol));
    page->etiquetasDialog()->reject();

    // A fresh form for the next order, with the promised date kept.
    QVERIFY(page->form().cart().isEmpty());
    QVERIFY(!page->form().cliente());
    QCOMPARE(page->form().formaEntrega(), QStringLiteral("R"));
    QCOMPARE(page->form().prazo(), QDate::currentDate().addDays(2));
    // criarNovoPedido closes the dialog.
    QTest::mouseClick(registered->findChild<QPushButton *>(QStringLiteral("criarNovoPedido")), Qt::LeftButton);
    QTRY_VERIFY(!page->registeredDialog());
}

void TestNovoPedidoPage::leavingKeepsTheOrderForNextTime()
{
    FrameFixture fixture(m_server->baseUrl());
    QVERIFY(fixture.signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword));
    NovoPedidoPage *page = openPage(fixture);
    QVERIFY(page);
    // First opening: no draft is offered yet.
    QVERIFY(!page->draftPrompt());
    page->pickCliente(m_codCliente);
    QTRY_VERIFY_WITH_TIMEOUT(page->form().canAddProducts(), 10000);
    addByTyping(page, QStringLiteral("xadrez"));
    // commitPreco reads the comma format: 13,75 becomes 1375 cents.
    QVERIFY(page->form().cart().commitPreco(0, QStringLiteral("13,75")));

    // Another page, then back: the order is offered again.
    fixture.shell()->pageHost().show(QStringLiteral("Pedidos"));
    // Leaving destroys the page; the next openPage builds a new one.
    QTRY_VERIFY(!fixture.find<NovoPedidoPage>(QStringLiteral("novoPedidoPage")));
    page = openPage(fixture);
    QVERIFY(page);
    // The restore button is enabled once the draft has loaded.
    QTRY_VERIFY_WITH_TIMEOUT(page->draftPrompt() && page->draftPrompt()->restoreButton()->isEnabled(), 10000);
    QCOMPARE(page->draftPrompt()->windowTitle(), QStringLiteral("Recuperar rascunho?"));
    QTest::mouseClick(page->draftPrompt()->restoreButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!page->draftPrompt() && page->form().canAddProducts(), 10000);
    QCOMPARE(page->form().cliente()->codCliente, m_codCliente);
    QCOMPARE(page->form().cart().rowCount(), 1);
    // The restored line keeps the edited price, not the table's 1250.
    QCOMPARE(page->form().cart().line(0).preco.cents(), 1375);
    QVERIFY(page->cartView()->card(0));

    // The keys reach the last line and the search wherever the focus is.
    fixture.window().activateWindow();
    // Key clicks sent to the page need an active window for focus to move.
    QVERIFY(QTest::qWaitForWindowActive(&fixture.window()));
    // F4 focuses the last line's price field; with one line that is card 0.
    QTest::keyClick(page, Qt::Key_F4);
    QTRY_VERIFY(page->cartView()->card(0)->precoField()->hasFocus());
    QTest::keyClick(page, Qt::Key_F6);
    QTRY_VERIFY(page->cartView()->searchField()->hasFocus());
    QTest::keyClick(page, Qt::Key_F3);
    QTRY_VERIFY(page->cartView()->card(0)->marcaField()->hasFocus());
    page->form().addLote();
    QTest::keyClick(page, Qt::Key_F2); // a lot has no colour: nothing moves
    QVERIFY(page->cartView()->card(0)->marcaField()->hasFocus());
    QTest::keyClick(page, Qt::Key_F1);
    // F1 reaches the lot's service field on card 1.
    QTRY_VERIFY(page->cartView()->card(1)->servicoField()->hasFocus());

    // "Cancelar" forgets it: the next opening offers nothing.
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("cancelarPedido")), Qt::LeftButton);
    // Cancelling empties the cart at once.
    QVERIFY(page->form().cart().isEmpty());
    fixture.shell()->pageHost().show(QStringLiteral("Pedidos"));
    QTRY_VERIFY(!fixture.find<NovoPedidoPage>(QStringLiteral("novoPedidoPage")));
    page = openPage(fixture);
    QVERIFY(page);
    // A short wait gives the new page a turn of the event loop to look for a draft before
    // asserting that none is offered.
    QTest::qWait(50);
    QVERIFY(!page->drafts().offer());
    QVERIFY(!page->draftPrompt());
}

void TestNovoPedidoPage::anotherUserIsNotOfferedTheDraft()
{
    // One key-value store shared by every fixture in this test stands for the machine's storage,
    // so a draft written under one sign-in is there for the next.
    MemoryKeyValueStore machine;
    // Each person starts at the sign-in screen of the same machine.
    const auto signedOut = [&machine] {
        // Both stored sign-in keys are removed, so each fixture starts signed out.
        machine.remove(AuthStore::storageKey);
        machine.remove(QStringLiteral("spinwell_auth"));
    };
    const auto signedIn = [](FrameFixture &fixture, const QString &user, const QString &password) {
        return fixture.signIn(ReferenceServer::company, user, password);
    };
    {
        signedOut();
        FrameFixture fixture(m_server->baseUrl(), &machine);
        QVERIFY(signedIn(fixture, QStringLiteral("admin"), ReferenceServer::adminPassword));
        NovoPedidoPage *page = openPage(fixture);
        QVERIFY(page);
        // pickCliente is called directly, without the picker.
        page->pickCliente(m_codCliente);
        QTRY_VERIFY_WITH_TIMEOUT(page->form().canAddProducts(), 10000);
        addByTyping(page, QString::number(m_terno));
        // Leaving the page is what keeps the draft.
        fixture.shell()->pageHost().show(QStringLiteral("Pedidos"));
        QTRY_VERIFY(!fixture.find<NovoPedidoPage>(QStringLiteral("novoPedidoPage")));
    }
    {
        signedOut();
        FrameFixture fixture(m_server->baseUrl(), &machine);
        QVERIFY(signedIn(fixture, QStringLiteral("balcao"), ReferenceServer::balcaoPassword));
        NovoPedidoPage *page = openPage(fixture);
        QVERIFY(page);
        // Waiting for the draft lookup to finish makes no offer mean none for this user, not yet
        // loaded.
        QTRY_VERIFY_WITH_TIMEOUT(!page->drafts().isLoading(), 10000);
        QVERIFY(!page->drafts().offer());
    }
    signedOut();
    FrameFixture fixture(m_server->baseUrl(), &machine);
    QVERIFY(signedIn(fixture, QStringLiteral("admin"), ReferenceServer::adminPassword));
    NovoPedidoPage *page = openPage(fixture);
    QVERIFY(page);
    // Admin, back on the same machine, is offered the draft with its one product.
    QTRY_VERIFY_WITH_TIMEOUT(page->drafts().offer().has_value(), 10000);
    QCOMPARE(page->drafts().offer()->produtos.size(), 1);
    // Nothing is left for the tests after this one.
    QCoro::waitFor(page->drafts().decline());
}

int TestNovoPedidoPage::newCliente(const QString &nome)
{
    // The frames of earlier tests signed the same user in and out since.
    if (!m_api->session.signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword))
        return 0;
    ClienteService clientes(m_api->http, m_api->config, m_api->cache, m_api->outbox);
    Cliente cliente;
    cliente.nome = QStringLiteral("%1 %2").arg(nome).arg(QDateTime::currentMSecsSinceEpoch() % 100000);
    cliente.celular = QStringLiteral("(13) 99876-5432");
    // Linked to the seeded table as default, with no address.
    ClienteTabelacao link;
    link.codTabelacao = m_codTabelacao;
    link.flgPadrao = QStringLiteral("Y");
    cliente.lstTabelacoes = {link};
    const auto created = TaskOutcomes::await(clientes.createCliente(cliente, Outbox::newKey()));
    if (!created.value)
        qWarning().noquote() << "cliente não criado:" << created.message();
    return created.value ? created.value->codCliente : 0;
}

void TestNovoPedidoPage::onlyAConfirmedChangeOfCustomerEmptiesTheCart_data()
{
    QTest::addColumn<QString>("step"); // what happens once the order has a piece
    QTest::addColumn<bool>("answer");  // to "trocar de cliente?"
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("customer"); // whose order it is afterwards
    // asked is how many times the confirm hook must run, lines the cart rows left, and customer
    // whose code the form holds at the end.
    QTest::newRow("the same customer picked again") << "same" << false << 0 << 1 << "first";
    QTest::newRow("another customer, declined") << "other" << false << 1 << 1 << "first";
    QTest::newRow("another customer, confirmed") << "other" << true << 1 << 0 << "other";
    // none expects code 999999: the form keeps the code of the failed load, and declining the
    // change leaves it.
    QTest::newRow("a customer that cannot be read, then another") << "unreadable" << false << 1 << 1 << "none";
    // The reread fails because the first customer is deleted on the server before being picked
    // again.
    QTest::newRow("the customer read again fails") << "reread" << false << 0 << 1 << "first";
}

void TestNovoPedidoPage::onlyAConfirmedChangeOfCustomerEmptiesTheCart()
{
    QFETCH(QString, step);
    QFETCH(bool, answer);
    QFETCH(int, asked);
    QFETCH(int, lines);
    QFETCH(QString, customer);
    // Fresh customers for every row, since the reread row deletes its first one.
    const int first = newCliente(QStringLiteral("Primeira Troca"));
    const int other = newCliente(QStringLiteral("Outra Troca"));
    QVERIFY(first > 0 && other > 0);
    FrameFixture fixture(m_server->baseUrl());
    QVERIFY(fixture.signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword));
    NovoPedidoPage *page = openPage(fixture);
    QVERIFY(page);
    int questions = 0;
    // The hook replaces the confirmation dialog: it counts each question and returns the row's
    // answer.
    page->setConfirm([&](ClienteTrocaDialog::Kind, int, QWidget *) {
        ++questions;
        return answer;
    });
    const auto pick = [page](int cod) {
        // Emitting picked stands in for a choice made in the picker.
        Q_EMIT page->clientePicker()->picked(QString::number(cod), QStringLiteral("Cliente"));
    };
    pick(first);
    QTRY_VERIFY_WITH_TIMEOUT(page->form().canAddProducts(), 10000);
    addByTyping(page, QString::number(m_terno));

    if (step == u"same") {
        // Picking the same customer again asks nothing and keeps the cart.
        pick(first);
    } else if (step == u"other") {
        pick(other);
    } else if (step == u"unreadable") {
        // As a restored draft whose customer's record cannot be read.
        QVERIFY(!QCoro::waitFor(page->form().loadCliente(999999)));
        // The failed load keeps the cart's line.
        QCOMPARE(page->form().cart().rowCount(), 1);
        pick(other);
    } else {
        ClienteService clientes(m_api->http, m_api->config, m_api->cache, m_api->outbox);
        QVERIFY(TaskOutcomes::await(clientes.deleteCliente(first)).value);
        // The page's cache entry is dropped, so the next pick reads the server, where the customer
        // is gone.
        fixture.services().clienteCache.drop(first);
        QCoro::waitFor(page->pickCliente(first));
        // The failed reread keeps the loaded record and the cart, without asking.
        QCOMPARE(page->form().cliente()->codCliente, first);
    }
    // Waits for any load to end before counting questions and lines.
    QTRY_VERIFY_WITH_TIMEOUT(!page->form().isClienteLoading(), 10000);
    QCOMPARE(questions, asked);
    QCOMPARE(page->form().cart().rowCount(), lines);
    const int expected = customer == u"first" ? first : customer == u"other" ? other : 999999;
    QCOMPARE(page->form().codCliente(), expected);
}

void TestNovoPedidoPage::productResultsShowSixWholeRows()
{
    FrameFixture fixture(m_server->baseUrl());
    // The window takes the size the app starts with, which the layout checks below depend on.
    fixture.window().resize(MainWindow::kInitialSize);
    QVERIFY(fixture.signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword));
    NovoPedidoPage *page = openPage(fixture);
    QVERIFY(page);
    // A demo customer on the standard table, which prices many products.
    QCoro::waitFor(page->pickCliente(1));
    QTRY_VERIFY_WITH_TIMEOUT(page->form().canAddProducts(), 10000);
    QLineEdit *search = page->cartView()->searchField();
    // A single letter matches more products than the list shows at once.
    typeInto(search, QStringLiteral("a"));
    QListView *results = page->cartView()->resultList();
    QTRY_VERIFY_WITH_TIMEOUT(results->isVisible(), 10000);
    QVERIFY(results->model()->rowCount() > CartView::kShownResults);

    // Six whole rows in sight, nothing to scroll sideways, all inside the
    // window and clear of the field being typed in.
    QCOMPARE(results->viewport()->height(), CartView::kShownResults * ProductResultDelegate::rowHeight);
    QVERIFY(!results->horizontalScrollBar()->isVisible());
    // The first row spans the whole viewport, matching the absence of sideways scrolling.
    QCOMPARE(results->visualRect(results->model()->index(0, 0)).width(), results->viewport()->width());
    QWidget *top = &fixture.window();
    // The list's rectangle in window coordinates, checked against the window and the search field.
    const QRect shown(results->mapTo(top, QPoint()), results->size());
    QVERIFY(top->rect().contains(shown));
    QVERIFY(!shown.intersects(QRect(search->mapTo(top, QPoint()), search->size())));
    QVERIFY(results->width() >= search->width());

    // Enter takes the highlighted product and the list goes.
    QTest::keyClick(search, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(page->form().cart().rowCount(), 1, 10000);
    QTRY_VERIFY(!results->isVisible());
}

// QTEST_MAIN creates a widget application, which the frame needs, unlike the form test.
QTEST_MAIN(TestNovoPedidoPage)
#include "tst_novopedidopage.moc"
