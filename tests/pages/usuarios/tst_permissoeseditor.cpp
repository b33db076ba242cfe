/*
 * Checks the permission editor against the reference server in three parts: a table of the level
 * each button press should give, checked through the static nextLevel; the reading of flgAcesso
 * flags in PermissaoPagina::fromJson and their writing back in toWriteJson; and a round trip where
 * a new user gets two pages set by hand, grantRead fills in the rest, and save writes them.
 * initTestCase must run first, because the last test uses the signed-in fixture it builds.
 */
#include "ApiFixture.h"
#include "ReferenceServer.h"
#include "pages/usuarios/PermissoesEditor.h"
#include "services/UsuarioService.h"

#include <QTest>

// The permission editor against the reference server: the level buttons,
// "Conceder acesso", and the save of the changed rows only.
class TestPermissoesEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void levelButtons_data();
    void levelButtons();
    void flagsReadWithoutRegardToCase_data();
    void flagsReadWithoutRegardToCase();
    void grantReadThenSaveSendsTheChangedRowsOnly();

private:
    std::unique_ptr<ReferenceServer> m_server;
    std::unique_ptr<ApiFixture> m_api;
};

void TestPermissoesEditor::initTestCase()
{
    m_server = std::make_unique<ReferenceServer>();
    // Stops the whole case with the server's output as the message if the server did not come up,
    // since every later step talks to it.
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->output()));
    m_api = std::make_unique<ApiFixture>(m_server->baseUrl());
    QVERIFY(m_api->session.signIn(ReferenceServer::company, QStringLiteral("admin"),
                                  ReferenceServer::adminPassword));
}

void TestPermissoesEditor::levelButtons_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("next");
    using B = PermissoesEditor::Button;
    // Each row is current flag, pressed button, expected flag. Pressing the button for the level
    // already held drops it to N, so Q by Read gives N while E by Read gives Q. Every None row
    // expects N. Lower-case e and q, and the Y flags, count as the upper-case level they stand
    // for, so Y by Read gives N just as Q does.
    const QList<std::tuple<QString, B, QString>> table{
        {"", B::Read, "Q"}, {"", B::Edit, "E"}, {"", B::None, "N"},    {"N", B::Read, "Q"}, {"N", B::Edit, "E"},
        {"N", B::None, "N"}, {"Q", B::Read, "N"}, {"Q", B::Edit, "E"}, {"Q", B::None, "N"}, {"E", B::Read, "Q"},
        {"E", B::Edit, "N"}, {"E", B::None, "N"}, {"e", B::Edit, "N"}, {"e", B::Read, "Q"}, {"q", B::Read, "N"},
        {"Y", B::Read, "N"}, {"y", B::Edit, "E"},
    };
    // The button goes into an int column and is cast back in levelButtons. The row name says
    // "missing" for the empty flag so that row still has a readable tag.
    for (const auto &[current, button, next] : table)
        QTest::addRow("%s by %d", current.isEmpty() ? "missing" : qPrintable(current), static_cast<int>(button))
            << current << static_cast<int>(button) << next;
}

void TestPermissoesEditor::levelButtons()
{
    QFETCH(QString, current);
    QFETCH(int, button);
    QFETCH(QString, next);
    QCOMPARE(PermissoesEditor::nextLevel(current, static_cast<PermissoesEditor::Button>(button)), next);
}

void TestPermissoesEditor::flagsReadWithoutRegardToCase_data()
{
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QString>("level");
    // Y and y are expected to read as Q and the empty flag as N. toWriteJson must send that
    // upper-case level rather than the flag as it arrived.
    for (const auto &[flag, level] : QList<std::pair<const char *, const char *>>{
             {"E", "E"}, {"e", "E"}, {"Q", "Q"}, {"q", "Q"}, {"Y", "Q"}, {"y", "Q"}, {"N", "N"}, {"n", "N"}, {"", "N"}})
        QTest::addRow("'%s'", flag) << QString::fromLatin1(flag) << QString::fromLatin1(level);
}

void TestPermissoesEditor::flagsReadWithoutRegardToCase()
{
    QFETCH(QString, flag);
    QFETCH(QString, level);
    const PermissaoPagina row = PermissaoPagina::fromJson({{QStringLiteral("codPagina"), 7},
                                                           {QStringLiteral("flgAcesso"), flag}});
    QCOMPARE(row.level(), level);
    QCOMPARE(row.toWriteJson().value(QStringLiteral("flgAcesso")).toString(), level);
}

void TestPermissoesEditor::grantReadThenSaveSendsTheChangedRowsOnly()
{
    UsuarioService usuarios(m_api->http, m_api->config, m_api->cache);
    const auto created = TaskOutcomes::await(usuarios.createUsuario(
        {QStringLiteral("Rita"), QStringLiteral("rita"), QStringLiteral("rita@b.co"), QStringLiteral("senha-rita"), QStringLiteral("Y"), std::nullopt}));
    QVERIFY(created.value && created.value->usuario);
    const int id = created.value->usuario->idUsuario;
    PermissaoService permissoes(m_api->http, m_api->config);
    PermissoesEditor editor(permissoes, id);
    QCoro::waitFor(editor.load(m_api->session.store.user()));
    // More than four rows are needed so that indexes 1 and 2 exist and grantRead still has rows of
    // its own to change beyond them.
    QVERIFY(editor.rows().size() > 4);
    QVERIFY(editor.hasRowWithoutAccess());
    // A new account starts at N everywhere: one page for reading, one for editing.
    editor.click(1, PermissoesEditor::Button::Read);
    editor.click(2, PermissoesEditor::Button::Edit);
    QVERIFY(QCoro::waitFor(editor.save()));
    // Reloading after save sets the change count back to zero and shows what the server now
    // stores, so the checks below read saved state, not local edits.
    QCoro::waitFor(editor.load(m_api->session.store.user()));
    QCOMPARE(editor.changedCount(), 0);
    QCOMPARE(editor.rows().at(1).level(), QStringLiteral("Q"));
    QCOMPARE(editor.rows().at(2).level(), QStringLiteral("E"));

    // grantRead raises only the rows still at N. Rows 1 and 2 keep Q and E and are not counted as
    // changed, so with 10 rows the count is 8.
    editor.grantRead();
    QVERIFY(!editor.hasRowWithoutAccess());
    QCOMPARE(editor.rows().at(1).level(), QStringLiteral("Q"));
    QCOMPARE(editor.rows().at(2).level(), QStringLiteral("E"));
    QCOMPARE(editor.changedCount(), static_cast<int>(editor.rows().size()) - 2);
    QVERIFY(!editor.isChanged(editor.rows().at(1).codPagina));
    QVERIFY(!editor.isChanged(editor.rows().at(2).codPagina));
    QVERIFY(QCoro::waitFor(editor.save()));

    // What the server holds now: read access everywhere but the edited page.
    const auto rows = TaskOutcomes::await(permissoes.getPermissoesByUsuario(id, ListQuery{1, 1000, {}, {}, {}}));
    QVERIFY(rows.value);
    // Every stored row must be Q or E, and exactly one must be E: the page set to edit before
    // grantRead.
    int edit = 0;
    for (const PermissaoPagina &row : *rows.value) {
        QVERIFY(row.level() == u"Q" || row.level() == u"E");
        edit += row.level() == u"E" ? 1 : 0;
    }
    QCOMPARE(edit, 1);
}

QTEST_MAIN(TestPermissoesEditor)
#include "tst_permissoeseditor.moc"
