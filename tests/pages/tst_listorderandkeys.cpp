/*
 * Signs in against a scripted peer that answers login with a fixed user holding five pages, every
 * list GET with the same three records in the order 3, 1, 2, and any other request with an empty
 * success. One test clicks the first header and compares the shown id order before and after the
 * refetch the click causes. The other presses keys on the users' table, checks that neither a
 * delete confirmation nor an editor appears, and then opens a new user's editor with Space. init
 * builds a fresh peer and fixture for every row, and cleanup drops them in reverse.
 */
#include "FrameFixture.h"
#include "ScriptedHttpPeer.h"
#include "app/PageHost.h"
#include "components/DataGrid.h"
#include "components/DataGridModel.h"
#include "components/DeleteConfirmationDialog.h"
#include "components/EditorFrame.h"
#include "components/RecordList.h"

#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTableView>

using Peer = ScriptedHttpPeer;

// The list screens against a peer that answers every list in one order of its
// own, whatever is asked: where the server sorts (products, orders, price
// tables) that order is what the grid shows; the customer and user lists sort
// their page on screen. The users' screen has no list keys.
class TestListOrderAndKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void aHeaderClickSortsOnScreenOnlyWhereTheServerDoesNot_data();
    void aHeaderClickSortsOnScreenOnlyWhereTheServerDoesNot();
    void usuariosKeepsKeysTheirOrdinaryEffect_data();
    void usuariosKeepsKeysTheirOrdinaryEffect();

private:
    QWidget *openScreen(const QString &page, const QString &object);
    // Counts the recorded requests that isListRead accepts; comparing two counts tells whether a
    // click caused a new list fetch.
    int listReads() const;

    std::unique_ptr<Peer> m_peer;
    std::unique_ptr<FrameFixture> m_fixture;
};

namespace {
// Three records, answered as 3, 1, 2: every field the screens show or sort
// by follows the number.
QByteArray unsortedList()
{
    QJsonArray records;
    // Built in the order 3, 1, 2, and each field is either the number or "Registro n", so sorting
    // on any shown field gives 1, 2, 3; record 3, for example, has codProduto 3 and desProduto
    // "Registro 3".
    for (const int number : {3, 1, 2}) {
        const QString name = QStringLiteral("Registro %1").arg(number);
        records.append(QJsonObject{{"codProduto", number},   {"desProduto", name},  {"precoPadrao", number},
                                   {"rol", number},          {"nomeCliente", name}, {"codTabelacao", number},
                                   {"desTabelacao", name},   {"codCliente", number}, {"nome", name},
                                   {"email", name},          {"celular", name},     {"idUsuario", number},
                                   {"username", name},       {"isActive", "Y"}});
    }
    // The pagination reports one page of 3 records, which matches the data, so the grid's
    // recordCount reaches exactly 3.
    const QJsonObject answer{{"success", true},
                             {"data", records},
                             {"pagination", QJsonObject{{"pageNum", 1}, {"itemsPerPage", 10}, {"totalRecords", 3},
                                                        {"totalPages", 1}}}};
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

bool isListRead(const Peer::Request &request)
{
    // Prefixes ending in a slash, matched with startsWith, so any path under a list base counts;
    // only GET counts, so other methods on the same paths are not list reads.
    static const QList<QByteArray> lists{"/api/Produtos/", "/api/Pedidos/", "/api/Tabelacoes/", "/api/Clientes/",
                                         "/api/Usuarios/"};
    return request.method == "GET" && std::any_of(lists.begin(), lists.end(), [&request](const QByteArray &base) {
               return request.path.startsWith(base);
           });
}
} // namespace

void TestListOrderAndKeys::init()
{
    m_peer = std::make_unique<Peer>([](const Peer::Request &request) {
        // The login path is matched exactly; every page is given flgAcesso "E", and the page names
        // match the entries that openScreen passes to PageHost::show.
        if (request.path == "/api/Auth/v1/login")
            return Peer::json(200, R"({"idUsuario":1,"nome":"Ana","username":"ana","lstModulos":[
                {"codModulo":1,"desModulo":"Wash","lstPaginas":[
                    {"codPagina":1,"desPagina":"Clientes","flgAcesso":"E"},
                    {"codPagina":2,"desPagina":"Pedidos","flgAcesso":"E"},
                    {"codPagina":3,"desPagina":"Produtos","flgAcesso":"E"},
                    {"codPagina":4,"desPagina":"Tabelas de Preço","flgAcesso":"E"}]},
                {"codModulo":2,"desModulo":"Access Control","lstPaginas":[
                    {"codPagina":5,"desPagina":"Usuários","flgAcesso":"E"}]}]})");
        if (isListRead(request))
            return Peer::json(200, unsortedList());
        return Peer::json(200, R"({"success":true,"data":[]})");
    });
    m_fixture = std::make_unique<FrameFixture>(m_peer->baseUrl());
    QVERIFY(m_fixture->signIn(QStringLiteral("DEMO"), QStringLiteral("ana"), QStringLiteral("senha")));
}

void TestListOrderAndKeys::cleanup()
{
    // The fixture goes first, so the window is destroyed before the peer whose URL it was built
    // on.
    m_fixture.reset();
    m_peer.reset();
}

QWidget *TestListOrderAndKeys::openScreen(const QString &page, const QString &object)
{
    m_fixture->shell()->pageHost().show(page);
    // qWaitFor uses its default timeout; a nullptr return is reported by the caller's
    // QVERIFY(screen).
    if (!QTest::qWaitFor([&] { return m_fixture->find<QWidget>(object) != nullptr; }))
        return nullptr;
    QWidget *screen = m_fixture->find<QWidget>(object);
    auto *records = screen->findChild<RecordList *>();
    const bool listed =
        records && QTest::qWaitFor([records] { return records->grid()->model()->recordCount() == 3; }, 10000);
    return listed ? screen : nullptr;
}

int TestListOrderAndKeys::listReads() const
{
    const QList<Peer::Request> &requests = m_peer->requests();
    return int(std::count_if(requests.begin(), requests.end(), &isListRead));
}

void TestListOrderAndKeys::aHeaderClickSortsOnScreenOnlyWhereTheServerDoesNot_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("idKey");
    QTest::addColumn<QList<int>>("shown");
    // servers is the order as answered and sorted is ascending; each row says which of the two its
    // screen should show after the click.
    const QList<int> servers{3, 1, 2};
    const QList<int> sorted{1, 2, 3};
    QTest::newRow("Produtos") << "Produtos" << "produtosPage" << "codProduto" << servers;
    QTest::newRow("Pedidos") << "Pedidos" << "pedidosPage" << "rol" << servers;
    QTest::newRow("Tabelas de Preço") << "Tabelas de Preço" << "tabelasPrecoPage" << "codTabelacao" << servers;
    QTest::newRow("Clientes") << "Clientes" << "clientesPage" << "codCliente" << sorted;
    QTest::newRow("Usuários") << "Usuários" << "usuariosPage" << "idUsuario" << sorted;
}

void TestListOrderAndKeys::aHeaderClickSortsOnScreenOnlyWhereTheServerDoesNot()
{
    QFETCH(QString, page);
    QFETCH(QString, object);
    QFETCH(QString, idKey);
    QFETCH(QList<int>, shown);
    QWidget *screen = openScreen(page, object);
    QVERIFY(screen);
    DataGrid *grid = screen->findChild<RecordList *>()->grid();
    // Reads each row's record by the row's id key, in row order, so the list reflects the order on
    // screen.
    const auto order = [grid, &idKey] {
        QList<int> numbers;
        for (int row = 0; row < grid->model()->recordCount(); ++row)
            numbers << grid->model()->record(row).value(idKey).toInt();
        return numbers;
    };
    // Before any click, every screen shows the peer's order, so no screen sorts its first load.
    QCOMPARE(order(), (QList<int>{3, 1, 2}));

    // The first column ascending: asked of the server, and sorted on screen
    // only by the lists whose server does not sort.
    const int readsBefore = listReads();
    QHeaderView *header = grid->table()->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(0) + header->sectionSize(0) / 2, header->height() / 2));
    // Checked right after the click, before any new answer arrives: screens that sort on screen
    // already show 1, 2, 3, while server-sorted screens still show 3, 1, 2.
    QCOMPARE(order(), shown);
    // The click must also ask the server, and once that fetch ends the order must be unchanged:
    // the refetched 3, 1, 2 stays as it is on server-sorted screens and is sorted again on the
    // others.
    QTRY_VERIFY(listReads() > readsBefore);
    QTRY_VERIFY(!screen->findChild<RecordList *>()->query()->isFetching());
    QCOMPARE(order(), shown);
}

void TestListOrderAndKeys::usuariosKeepsKeysTheirOrdinaryEffect_data()
{
    // Keys and modifiers are stored as ints and cast back to Qt::Key and Qt::KeyboardModifiers
    // when pressed.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Delete") << int(Qt::Key_Delete) << int(Qt::NoModifier);
    QTest::newRow("Alt+N") << int(Qt::Key_N) << int(Qt::AltModifier);
    QTest::newRow("Alt+E") << int(Qt::Key_E) << int(Qt::AltModifier);
    QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier);
}

void TestListOrderAndKeys::usuariosKeepsKeysTheirOrdinaryEffect()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QWidget *screen = openScreen(QStringLiteral("Usuários"), QStringLiteral("usuariosPage"));
    QVERIFY(screen);
    QTableView *table = screen->findChild<RecordList *>()->grid()->table();
    table->setFocus();
    QTest::keyClick(table, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // Each key, including Delete and Enter, pressed on the focused users' table must open neither
    // a delete confirmation nor an editor.
    QVERIFY(!screen->findChild<DeleteConfirmationDialog *>());
    QVERIFY(!screen->findChild<EditorFrame *>());

    // Space presses the focused button: "Adicionar" opens a new user's editor.
    auto *add = m_fixture->find<QPushButton>(QStringLiteral("addUsuario"));
    add->setFocus();
    QTest::keyClick(add, Qt::Key_Space);
    QTRY_VERIFY(screen->findChild<EditorFrame *>());
    // An empty "nome" field shows the editor opened for a new user, not for the focused row.
    QCOMPARE(screen->findChild<QLineEdit *>(QStringLiteral("nome"))->text(), QString());
}

QTEST_MAIN(TestListOrderAndKeys)
#include "tst_listorderandkeys.moc"
