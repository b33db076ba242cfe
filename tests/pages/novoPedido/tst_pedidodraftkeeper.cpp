/*
 * Tests that the draft keeper saves an unfinished order as it is typed, either to the reference
 * server or, when that server refuses, to a local key-value store, and that a later keeper over
 * the same store offers it back. initTestCase makes one ReferenceServer and one signed-in Desk
 * that the tests share, and keeps the customer, addresses and price table it creates in members. A
 * test builds a form and a PedidoDraftKeeper over a store, drives the form, and then checks
 * lookUp, offer, restore, decline, forget and leave against the store's keys and the server's
 * draft list. main can also run this executable as a typing child, so one test can kill it
 * mid-save and read the file store it left behind.
 */
#include "ApiFixture.h"
#include "api/Outbox.h"
#include "ReferenceServer.h"
#include "pages/novoPedido/NovoPedidoForm.h"
#include "pages/novoPedido/PedidoDraftKeeper.h"
#include "platform/FileKeyValueStore.h"
#include "platform/MemoryKeyValueStore.h"
#include "services/ClienteCache.h"
#include "services/ClienteService.h"
#include "services/PedidoDraftService.h"
#include "services/PedidoService.h"
#include "services/ProdutoService.h"
#include "services/TabelaPrecoService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {
// The tests expect nothing to answer at this address, so a Desk built on it fails each request and
// its keeper falls back to the local key.
const QString kDeadServer = QStringLiteral("http://127.0.0.1:9");

// The services a form and its drafts need, over one server address.
struct Desk
{
    explicit Desk(const QString &baseUrl)
        : api(baseUrl)
    {
    }
    // Members are initialised in declaration order, so api exists before the services that take
    // its http, config, cache and outbox, and clientes exists before the ClienteCache built over
    // it.
    ApiFixture api;
    ClienteService clientes{api.http, api.config, api.cache, api.outbox};
    ClienteCache cache{clientes};
    TabelaPrecoService tabelas{api.http, api.config, api.cache};
    ProdutoService produtos{api.http, api.config, api.cache};
    PedidoService pedidos{api.http, api.config, api.cache, api.outbox};
    PedidoDraftService drafts{api.http, api.config};

    // Each call returns a fresh form over this Desk's services, so a test can drop one form and
    // its keeper, then build another over the same store to see what is offered back.
    std::unique_ptr<NovoPedidoForm> form()
    {
        auto made = std::make_unique<NovoPedidoForm>(NovoPedidoForm::Services{cache, tabelas, produtos, pedidos});
        made->setMayAdd(true);
        return made;
    }
};

// The program being typed into until it is killed: lines added and a brand
// typed letter by letter, drafts kept in the folder given (the server is
// gone, so they are written on this machine).
int typingChild(const QString &folder)
{
    Desk desk(kDeadServer);
    FileKeyValueStore store(folder);
    auto form = desk.form();
    PedidoDraftKeeper keeper(*form, desk.drafts, store);
    // With a delay this short, saves land between the 4 ms keystrokes, so the parent's kill can
    // fall in the middle of a write.
    keeper.setSaveDelay(1);
    QTimer typing;
    int keystroke = 0;
    bool announced = false;
    QObject::connect(&typing, &QTimer::timeout, [&] {
        CartModel &cart = form->cart();
        // A new line is added every 20 keystrokes, with code and price tied to the count:
        // keystroke 0 adds code 100 at 0 cents, and keystroke 20 adds code 120 at 20 cents.
        if (keystroke % 20 == 0)
            cart.addPiece(100 + keystroke, QStringLiteral("Peça %1").arg(keystroke), {}, Money::fromCents(keystroke));
        cart.setMarca(cart.rowCount() - 1, QStringLiteral("Marca ").repeated(1 + keystroke % 40));
        ++keystroke;
        // "saved" is printed once, the first time the local key exists, and the parent waits for
        // it before choosing when to kill.
        if (!announced && store.value(PedidoDraftKeeper::kLocalKey)) {
            announced = true;
            std::puts("saved");
            std::fflush(stdout);
        }
    });
    typing.start(4); // a quick typist, pausing just long enough for each save
    // The parent ends this process with a kill, so exec is not expected to return normally.
    return QCoreApplication::exec();
}
} // namespace

// The unfinished order kept as a draft: on the reference server, on this
// machine when the server refuses, and through a crash of the program.
class TestPedidoDraftKeeper : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void leaveAndRestoreFromTheServer();
    void declineDeletesTheServerDraft();
    void emptyServerDraftIsDroppedSilently();
    void savesAreQueuedIntoOneServerDraft();
    void refusedServerKeepsTheDraftHere();
    void savedOrderLeavesNoDraft();
    void saveFailingAfterTheOrderKeepsNothing();
    void restoredDraftWithAnUnreadableCustomerSaysSo();
    void createdDraftIdIsFoundWhereTheServerPutsIt_data();
    void createdDraftIdIsFoundWhereTheServerPutsIt();
    void unreadableLocalDraftIsRemoved_data();
    void unreadableLocalDraftIsRemoved();
    void draftSurvivesAKillMidTyping();

private:
    // Both helpers read the server's draft list and look only at its "data" array.
    int serverDraftCount();
    bool serverHasDraft(int id);

    // All set once in initTestCase. m_codEndereco is the customer's default address and m_outro
    // the other one. m_tabela is a table that is not the customer's default.
    std::unique_ptr<ReferenceServer> m_server;
    std::unique_ptr<Desk> m_desk;
    int m_codCliente = 0;
    int m_codEndereco = 0;
    int m_outro = 0;
    int m_tabela = 0;
};

void TestPedidoDraftKeeper::initTestCase()
{
    m_server = std::make_unique<ReferenceServer>();
    // The server's output is shown if it failed to start.
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->output()));
    m_desk = std::make_unique<Desk>(m_server->baseUrl());
    QVERIFY(m_desk->api.session.signIn(ReferenceServer::company, QStringLiteral("admin"),
                                       ReferenceServer::adminPassword));
    // Two tables are made. This one is chosen in a draft, while the other becomes the customer's
    // default through lstTabelacoes, so a restore that fell back to the default would fail the
    // table check in leaveAndRestoreFromTheServer.
    Tabelacao tabela;
    tabela.desTabelacao = QStringLiteral("Rascunho Especial");
    m_tabela = TaskOutcomes::await(m_desk->tabelas.createTabelaPreco(tabela)).value->codTabelacao;
    Cliente cliente;
    cliente.nome = QStringLiteral("Cliente do Rascunho");
    cliente.celular = QStringLiteral("(13) 99111-4444");
    Endereco principal;
    principal.logradouro = QStringLiteral("Rua Principal");
    principal.flgEnderecoPadrao = QStringLiteral("Y");
    Endereco outro;
    outro.logradouro = QStringLiteral("Rua do Trabalho");
    cliente.lstEnderecos = {principal, outro};
    Tabelacao habitual;
    habitual.desTabelacao = QStringLiteral("Rascunho Habitual");
    ClienteTabelacao padrao;
    padrao.codTabelacao = QCoro::waitFor(m_desk->tabelas.createTabelaPreco(habitual)).codTabelacao;
    padrao.flgPadrao = QStringLiteral("Y");
    cliente.lstTabelacoes = {padrao};
    const auto created = TaskOutcomes::await(m_desk->clientes.createCliente(cliente, Outbox::newKey()));
    QVERIFY(created.value);
    m_codCliente = created.value->codCliente;
    // Address codes are known only after reading the customer back. The one flagged "Y" is the
    // default, and the other is kept as m_outro.
    const Cliente read = *TaskOutcomes::await(m_desk->clientes.getClienteById(m_codCliente)).value;
    for (const Endereco &endereco : read.lstEnderecos) {
        if (endereco.flgEnderecoPadrao == u"Y")
            m_codEndereco = endereco.codEndereco;
        else
            m_outro = endereco.codEndereco;
    }
    QVERIFY(m_codEndereco > 0 && m_outro > 0 && m_tabela > 0);
}

// A linear scan of the list. If the id is absent or the "data" field is missing, the array is
// empty and the result is false.
bool TestPedidoDraftKeeper::serverHasDraft(int id)
{
    const QJsonValue answer = QCoro::waitFor(m_desk->api.http.get(m_desk->api.config.getUrl(QStringLiteral("/api/PedidoDrafts/v1"))));
    for (const QJsonValue &draft : answer.toObject().value(QLatin1String("data")).toArray())
        if (draft.toObject().value(QLatin1String("id")).toInt() == id)
            return true;
    return false;
}

int TestPedidoDraftKeeper::serverDraftCount()
{
    const QJsonValue answer = QCoro::waitFor(m_desk->api.http.get(m_desk->api.config.getUrl(QStringLiteral("/api/PedidoDrafts/v1"))));
    // A missing "data" field counts as zero drafts.
    return static_cast<int>(answer.toObject().value(QLatin1String("data")).toArray().size());
}

void TestPedidoDraftKeeper::leaveAndRestoreFromTheServer()
{
    MemoryKeyValueStore store;
    {
        auto form = m_desk->form();
        PedidoDraftKeeper keeper(*form, m_desk->drafts, store);
        // A delay of 0 starts a save on each change, so the QTRY loops below only wait for the
        // network.
        keeper.setSaveDelay(0);
        QCoro::waitFor(keeper.lookUp());
        // An empty store has nothing to offer.
        QVERIFY(!keeper.offer());
        QVERIFY(QCoro::waitFor(form->loadCliente(m_codCliente)));
        form->setFormaEntrega(QStringLiteral("E"));
        form->setCodEndereco(m_outro);
        QCoro::waitFor(form->chooseTabela(m_tabela));
        form->cart().addPiece(77, QStringLiteral("Casaco"), QStringLiteral("Zara"), Money::fromCents(4590));
        form->cart().setCor(0, QStringLiteral("OUTRA"));
        form->cart().setDescricaoCor(0, QStringLiteral("Vinho"));
        const int lot = form->cart().addLote(Money::fromCents(1100));
        form->cart().commitPeso(lot, QStringLiteral("3,2"));
        // Waiting for both a server id and no save in flight means the creation has come back, and
        // the keeper has written the id under kIdKey.
        QTRY_VERIFY(keeper.serverId() && !keeper.isSaving());
        QCOMPARE(store.value(PedidoDraftKeeper::kIdKey), std::optional(QString::number(*keeper.serverId())));
        // Typed the moment before leaving: no save has taken it to the server.
        form->setPrazo(QDate(2026, 7, 9));
        keeper.leave();
        QVERIFY(store.value(PedidoDraftKeeper::kLocalKey));
    }
    auto form = m_desk->form();
    PedidoDraftKeeper keeper(*form, m_desk->drafts, store);
    QCoro::waitFor(keeper.lookUp());
    // The offer comes from the store kept across the block; this form and keeper are new.
    QVERIFY(keeper.offer());
    QCoro::waitFor(keeper.restore());
    QVERIFY(!keeper.offer());
    QCOMPARE(form->cliente()->codCliente, m_codCliente);
    QCOMPARE(form->formaEntrega(), QStringLiteral("E"));
    // The draft's address, not the customer's default one.
    QCOMPARE(form->codEndereco(), std::optional<int>(m_outro));
    QCOMPARE(form->codTabelacao(), std::optional<int>(m_tabela));
    QCOMPARE(form->tabela()->desTabelacao, QStringLiteral("Rascunho Especial"));
    QCOMPARE(form->prazo(), QDate(2026, 7, 9));
    QCOMPARE(form->cart().rowCount(), 2);
    const CartItem &piece = form->cart().line(0);
    QCOMPARE(piece.preco.cents(), 4590);
    QCOMPARE(piece.marca, QStringLiteral("Zara"));
    QCOMPARE(piece.descricaoCor, QStringLiteral("Vinho"));
    const CartItem &lotLine = form->cart().line(1);
    // "3,2" with a decimal comma is taken as 3200 grams.
    QCOMPARE(lotLine.pesoGramas, std::optional<qint64>(3200));
    QCOMPARE(lotLine.precoKg->cents(), 1100);
    // 3200 g at 1100 cents per kg gives 3.2 × 1100 = 3520 cents.
    QCOMPARE(lotLine.preco.cents(), 3520);
    QCOMPARE(form->cart().total().cents(), 4590 + 3520);
    const int id = *keeper.serverId();
    keeper.forget(true);
    // The delete goes on its own; the next tests count the server's drafts.
    QTRY_VERIFY_WITH_TIMEOUT(!serverHasDraft(id), 10000);
}

void TestPedidoDraftKeeper::declineDeletesTheServerDraft()
{
    MemoryKeyValueStore store;
    const int before = serverDraftCount();
    {
        auto form = m_desk->form();
        PedidoDraftKeeper keeper(*form, m_desk->drafts, store);
        keeper.setSaveDelay(0);
        QVERIFY(QCoro::waitFor(form->loadCliente(m_codCliente)));
        QTRY_VERIFY(keeper.serverId() && !keeper.isSaving());
    }
    // The first keeper was destroyed without leave(), yet the server draft it created is still
    // there.
    QCOMPARE(serverDraftCount(), before + 1);
    auto form = m_desk->form();
    PedidoDraftKeeper keeper(*form, m_desk->drafts, store);
    QCoro::waitFor(keeper.lookUp());
    QVERIFY(keeper.offer());
    // decline() removes the server draft and kIdKey, so the third keeper, built over the same form
    // and store, finds nothing to offer.
    QCoro::waitFor(keeper.decline());
    QCOMPARE(serverDraftCount(), before);
    QVERIFY(!store.value(PedidoDraftKeeper::kIdKey));
    PedidoDraftKeeper again(*form, m_desk->drafts, store);
    QCoro::waitFor(again.lookUp());
    QVERIFY(!again.offer());
}

void TestPedidoDraftKeeper::emptyServerDraftIsDroppedSilently()
{
    MemoryKeyValueStore store;
    // A draft created with no content. lookUp must not offer it, must not adopt its id, and must
    // clear kIdKey.
    const int id = QCoro::waitFor(m_desk->drafts.createDraft(PedidoDraft{}));
    QVERIFY(id > 0);
    store.setValue(PedidoDraftKeeper::kIdKey, QString::number(id));
    auto form = m_desk->form();
    PedidoDraftKeeper keeper(*form, m_desk->drafts, store);
    QCoro::waitFor(keeper.lookUp());
    QVERIFY(!keeper.offer());
    QVERIFY(!keeper.serverId());
    QVERIFY(!store.value(PedidoDraftKeeper::kIdKey));
}

void TestPedidoDraftKeeper::savesAreQueuedIntoOneServerDraft()
{
    MemoryKeyValueStore store;
    const int before = serverDraftCount();
    auto form = m_desk->form();
    PedidoDraftKeeper keeper(*form, m_desk->drafts, store);
    keeper.setSaveDelay(0);
    // Changes keep coming while the first creation is on its way.
    for (int line = 0; line < 12; ++line) {
        form->cart().addPiece(10 + line, QStringLiteral("Peça"), {}, Money::fromCents(100 * (line + 1)));
        QTest::qWait(1);
    }
    QTRY_VERIFY(keeper.serverId() && !keeper.isSaving());
    QCOMPARE(serverDraftCount(), before + 1);
    const PedidoDraft stored = QCoro::waitFor(m_desk->drafts.getDraft(*keeper.serverId()));
    QCOMPARE(stored.produtos.size(), 12);
    QCOMPARE(stored.produtos.last().preco.cents(), 1200);
    keeper.forget(true);
    QTRY_COMPARE(serverDraftCount(), before);
}

void TestPedidoDraftKeeper::refusedServerKeepsTheDraftHere()
{
    MemoryKeyValueStore store;
    Desk dead(kDeadServer);
    {
        auto form = dead.form();
        PedidoDraftKeeper keeper(*form, dead.drafts, store);
        keeper.setSaveDelay(0);
        form->cart().addPiece(5, QStringLiteral("Blusa"), {}, Money::fromCents(1999));
        // After the dead server refuses, the keeper turns server drafts off and writes the draft
        // to kLocalKey instead.
        QTRY_VERIFY(keeper.serverDraftsOff() && !keeper.isSaving());
        QVERIFY(store.value(PedidoDraftKeeper::kLocalKey));
        form->cart().setMarca(0, QStringLiteral("Renner"));
        // Later changes keep reaching the local copy.
        QTRY_VERIFY(store.value(PedidoDraftKeeper::kLocalKey)->contains(QLatin1String("Renner")));
    }
    // A keeper on the live server still offers the local draft from the shared store.
    auto form = m_desk->form();
    PedidoDraftKeeper keeper(*form, m_desk->drafts, store);
    QCoro::waitFor(keeper.lookUp());
    QVERIFY(keeper.offer());
    QCoro::waitFor(keeper.restore());
    QCOMPARE(form->cart().line(0).marca, QStringLiteral("Renner"));
    QCOMPARE(form->cart().line(0).preco.cents(), 1999);
}

void TestPedidoDraftKeeper::savedOrderLeavesNoDraft()
{
    MemoryKeyValueStore store;
    const int before = serverDraftCount();
    auto form = m_desk->form();
    PedidoDraftKeeper keeper(*form, m_desk->drafts, store);
    keeper.setSaveDelay(0);
    QVERIFY(QCoro::waitFor(form->loadCliente(m_codCliente)));
    form->cart().addPiece(1, QStringLiteral("Camisa"), {}, Money::fromCents(1000));
    QTRY_VERIFY(keeper.serverId() && !keeper.isSaving());
    // The order is saved first, then forget(true) and leave(). leave() after forget must write no
    // local copy, so the next keeper offers nothing.
    QVERIFY(QCoro::waitFor(form->save()).rol > 0);
    keeper.forget(true);
    keeper.leave();
    QTRY_COMPARE(serverDraftCount(), before);
    PedidoDraftKeeper next(*form, m_desk->drafts, store);
    QCoro::waitFor(next.lookUp());
    QVERIFY(!next.offer());
}

// The order is saved while a draft update is on its way, and the server has
// deleted that draft first: the update fails, and must not leave a copy
// here that would be offered back as unfinished.
void TestPedidoDraftKeeper::saveFailingAfterTheOrderKeepsNothing()
{
    MemoryKeyValueStore store;
    auto form = m_desk->form();
    PedidoDraftKeeper keeper(*form, m_desk->drafts, store);
    keeper.setSaveDelay(0);
    QVERIFY(QCoro::waitFor(form->loadCliente(m_codCliente)));
    form->cart().addPiece(1, QStringLiteral("Camisa"), {}, Money::fromCents(1000));
    QTRY_VERIFY(keeper.serverId() && !keeper.isSaving());
    // Deleting the draft behind the keeper's back makes its next update fail on the server.
    QCoro::waitFor(m_desk->drafts.deleteDraft(*keeper.serverId()));

    // The server holds its answer until the order is saved here: a quick
    // server could otherwise answer before forget() is reached.
    m_server->pause();
    // The guard resumes the server if a check returns early, so later tests never meet a paused
    // server.
    const auto resumed = qScopeGuard([this] { m_server->resume(); });
    form->cart().addPiece(1, QStringLiteral("Calça"), {}, Money::fromCents(2000));
    // forget() must be reached while the update is still in flight.
    QTRY_VERIFY(keeper.isSaving());
    keeper.forget(true);
    m_server->resume();
    QTRY_VERIFY(!keeper.isSaving());
    QVERIFY(!store.value(PedidoDraftKeeper::kLocalKey));
    // A failure arriving after forget must not turn the keeper to local drafts either.
    QVERIFY(!keeper.serverDraftsOff());
}

void TestPedidoDraftKeeper::restoredDraftWithAnUnreadableCustomerSaysSo()
{
    MemoryKeyValueStore store;
    // The customer code in this local draft is one the server is not expected to know. restore
    // still brings the line back, leaves no customer on the form, and emits clienteUnreadable
    // exactly once.
    store.setValue(PedidoDraftKeeper::kLocalKey,
                   QStringLiteral(R"({"codCliente": 987654, "produtos": [{"codProduto": 1, "desProduto": "Camisa",)"
                                  R"( "preco": 12.5}]})"));
    auto form = m_desk->form();
    PedidoDraftKeeper keeper(*form, m_desk->drafts, store);
    QSignalSpy unreadable(&keeper, &PedidoDraftKeeper::clienteUnreadable);
    QCoro::waitFor(keeper.lookUp());
    QVERIFY(keeper.offer());
    QCoro::waitFor(keeper.restore());
    QCOMPARE(unreadable.size(), 1);
    QVERIFY(!form->cliente());
    QCOMPARE(form->cart().line(0).desProduto, QStringLiteral("Camisa"));
}

void TestPedidoDraftKeeper::createdDraftIdIsFoundWhereTheServerPutsIt_data()
{
    // Each row is a creation answer and the id draftId must find in it. The draft_id row shows the
    // top-level key winning over the same key under data (6, not 60). The list row takes the first
    // element's id, and "none" gives 0.
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("id");
    QTest::newRow("draftId") << QByteArray(R"({"success":true,"draftId":4})") << 4;
    QTest::newRow("data.draftId") << QByteArray(R"({"success":true,"data":{"draftId":5}})") << 5;
    QTest::newRow("draft_id") << QByteArray(R"({"draft_id":6,"data":{"draft_id":60}})") << 6;
    QTest::newRow("data.draft_id") << QByteArray(R"({"data":{"draft_id":7}})") << 7;
    QTest::newRow("data.id") << QByteArray(R"({"success":true,"data":{"id":8,"codCliente":3}})") << 8;
    QTest::newRow("data.id in a list") << QByteArray(R"({"data":[{"id":9}]})") << 9;
    QTest::newRow("id") << QByteArray(R"({"id":10})") << 10;
    QTest::newRow("none") << QByteArray(R"({"success":true,"data":{}})") << 0;
}

void TestPedidoDraftKeeper::createdDraftIdIsFoundWhereTheServerPutsIt()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, id);
    QCOMPARE(PedidoDraftService::draftId(QJsonDocument::fromJson(answer).object()), id);
}

void TestPedidoDraftKeeper::unreadableLocalDraftIsRemoved_data()
{
    // Each row is stored text that lookUp must neither offer nor keep: cut-off JSON, plain text, a
    // JSON array, a draft with no products, and empty text.
    QTest::addColumn<QString>("text");
    QTest::newRow("cut short") << R"({"codCliente": 3, "produtos": [{"codProduto": 1, "pre)";
    QTest::newRow("not json") << "rascunho";
    QTest::newRow("a list") << "[1, 2]";
    QTest::newRow("empty draft") << R"({"flgFormaEntrega": "R", "produtos": []})";
    QTest::newRow("nothing") << "";
}

void TestPedidoDraftKeeper::unreadableLocalDraftIsRemoved()
{
    QFETCH(QString, text);
    MemoryKeyValueStore store;
    store.setValue(PedidoDraftKeeper::kLocalKey, text);
    auto form = m_desk->form();
    PedidoDraftKeeper keeper(*form, m_desk->drafts, store);
    QCoro::waitFor(keeper.lookUp());
    QVERIFY(!keeper.offer());
    QVERIFY(!store.value(PedidoDraftKeeper::kLocalKey));
}

void TestPedidoDraftKeeper::draftSurvivesAKillMidTyping()
{
    // Six rounds, each killing the child between 5 and 249 ms after its first save, since bounded
    // excludes its upper end. The file left behind must parse as JSON with at least one product,
    // so a write cut off part-way fails the round.
    for (int round = 0; round < 6; ++round) {
        QTemporaryDir folder;
        QProcess child;
        // The child is this same executable, started with --typing-child and the folder path.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--typing-child"), folder.path()});
        QVERIFY(child.waitForStarted());
        QVERIFY2(child.waitForReadyRead(10000), "the child never saved a draft");
        QVERIFY(child.readAll().contains("saved"));
        // Killed at an unforeseen moment of its typing, without a chance to tidy up.
        QTest::qWait(QRandomGenerator::global()->bounded(5, 250));
        child.kill();
        QVERIFY(child.waitForFinished());
        // A kill without tidying up reports CrashExit.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        FileKeyValueStore store(folder.path());
        const std::optional<QString> text = store.value(PedidoDraftKeeper::kLocalKey);
        QVERIFY(text);
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
        const PedidoDraft left = PedidoDraft::fromJson(document.object());
        QVERIFY(!left.produtos.isEmpty());
        auto form = m_desk->form();
        PedidoDraftKeeper keeper(*form, m_desk->drafts, store);
        QCoro::waitFor(keeper.lookUp());
        QVERIFY(keeper.offer());
        QCoro::waitFor(keeper.restore());
        // The restore must match what the file holds: the same number of lines and the same last
        // brand.
        QCOMPARE(form->cart().rowCount(), left.produtos.size());
        QCOMPARE(form->cart().lines().last().marca, left.produtos.last().marca);
    }
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The child branch returns before qExec reads the arguments, so the test runner never sees
    // --typing-child.
    if (argc == 3 && qstrcmp(argv[1], "--typing-child") == 0)
        return typingChild(QString::fromLocal8Bit(argv[2]));
    TestPedidoDraftKeeper test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pedidodraftkeeper.moc"
