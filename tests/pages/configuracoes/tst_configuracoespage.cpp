/*
 * Drives the settings page inside the full application frame against one reference server, started
 * in initTestCase and reused by every test. The first test uses an admin session to rewrite the
 * balcao user's flag on the Configurações page, then signs in as balcao through a FrameFixture. It
 * checks that the company tab loads its data but leaves it disabled, then walks the profile tab
 * from a password mismatch to a save confirmed on the server. The second test leaves the profile
 * tab before its save is answered. The data-driven test checks that validation messages come and
 * go without moving any watched widget.
 */
#include "ApiFixture.h"
#include "FrameFixture.h"
#include "ReferenceServer.h"
#include "app/PageHost.h"
#include "components/Toaster.h"
#include "pages/configuracoes/ConfiguracoesPage.h"
#include "pages/configuracoes/EmpresaTab.h"
#include "pages/configuracoes/PerfilTab.h"
#include "services/PermissaoService.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QLabel>
#include <QTabBar>

// The settings page on the real frame against the reference server: the
// company tab read-only without the edit right, the profile saved into the
// signed-in user.
class TestConfiguracoesPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void readOnlyCompanyAndProfileSave();
    void profileSavedAfterItsTabWasLeft();
    void fieldsStayPutAsTheMessageComesAndGoes_data();
    void fieldsStayPutAsTheMessageComesAndGoes();

private:
    // One running server shared by all tests of the class, rather than one per test.
    std::unique_ptr<ReferenceServer> m_server;
};

void TestConfiguracoesPage::initTestCase()
{
    m_server = std::make_unique<ReferenceServer>();
    // Stops the whole run when the server did not start, printing its output as the reason, since
    // every test needs it.
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->output()));
}

void TestConfiguracoesPage::readOnlyCompanyAndProfileSave()
{
    // The counter gets read access to the settings.
    ApiFixture admin(m_server->baseUrl());
    // This admin session is used only to write the permission; the page itself is opened later by
    // balcao.
    QVERIFY(admin.session.signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword));
    PermissaoService permissoes(admin.http, admin.config);
    SessionFixture balcao(m_server->baseUrl());
    QVERIFY(balcao.signIn(ReferenceServer::company, QStringLiteral("balcao"), ReferenceServer::balcaoPassword));
    // balcao's numeric id, taken from its own session, is the key for both the permission read and
    // the update.
    const int id = balcao.store.user()->idUsuario.toInt();
    // Reads balcao's permission rows in one awaited call; a result without a value fails the check
    // below.
    const auto rows = TaskOutcomes::await(permissoes.getPermissoesByUsuario(id, ListQuery{1, 1000, {}, {}, {}}));
    QVERIFY(rows.value);
    QList<PermissaoPagina> change;
    // Each row is taken by value, so the flag is edited on a copy and only the Configurações row
    // is sent back.
    for (PermissaoPagina row : *rows.value) {
        if (row.desPagina == u"Configurações") {
            row.flgAcesso = QStringLiteral("Q");
            change << row;
        }
    }
    // Exactly one Configurações row must exist; with none, the update would change nothing and the
    // read-only checks would prove nothing.
    QCOMPARE(change.size(), 1);
    // The update is wrapped in a coroutine that returns true so TaskOutcomes::await can report its
    // error; the true itself is never read.
    const auto granted = TaskOutcomes::await([&]() -> QCoro::Task<bool> {
        co_await permissoes.updatePermissoesUsuario(id, change);
        co_return true;
    }());
    QVERIFY(!granted.error);

    // A new frame is signed in only after the grant is stored, so this sign-in comes after the
    // changed flag.
    FrameFixture fixture(m_server->baseUrl());
    QVERIFY(fixture.signIn(ReferenceServer::company, QStringLiteral("balcao"), ReferenceServer::balcaoPassword));
    fixture.shell()->pageHost().show(QStringLiteral("Configurações"));
    // The page may exist only after events are processed, hence the retrying wait before the
    // pointer is taken.
    QTRY_VERIFY(fixture.find<ConfiguracoesPage>(QStringLiteral("configuracoesPage")));
    auto *page = fixture.find<ConfiguracoesPage>(QStringLiteral("configuracoesPage"));
    EmpresaTab *empresa = page->empresaTab();
    QVERIFY(empresa);
    // The company form fills in from the server; checking fields before loading ends would test
    // the empty state. The limit is 10 s.
    QTRY_VERIFY_WITH_TIMEOUT(!empresa->form().isLoading(), 10000);
    QVERIFY(!empresa->findChild<QLineEdit *>(QStringLiteral("nome"))->isEnabled());
    QVERIFY(!empresa->findChild<QComboBox *>(QStringLiteral("uf"))->isEnabled());
    QVERIFY(!empresa->findChild<QPushButton *>(QStringLiteral("salvarEmpresa"))->isVisible());
    // A non-empty name shows the data did arrive even though the fields are disabled.
    QVERIFY(!empresa->findChild<QLineEdit *>(QStringLiteral("nome"))->text().isEmpty());

    // The profile.
    page->tabs()->setCurrentIndex(1);
    // Moving to index 1 creates the profile tab and removes the company tab, so the empresa
    // pointer above must not be used after this.
    QTRY_VERIFY(page->perfilTab());
    QVERIFY(!page->empresaTab());
    PerfilTab *perfil = page->perfilTab();
    QCOMPARE(perfil->findChild<QLineEdit *>(QStringLiteral("perfilUsername"))->text(), QStringLiteral("balcao"));
    QVERIFY(!perfil->findChild<QLineEdit *>(QStringLiteral("perfilUsername"))->isEnabled());
    auto *nome = perfil->findChild<QLineEdit *>(QStringLiteral("perfilNome"));
    // Focus plus select-all makes the typed name replace the current one instead of being
    // appended.
    nome->setFocus();
    nome->selectAll();
    QTest::keyClicks(nome, QStringLiteral("Balcao Principal"));
    QTest::keyClicks(perfil->findChild<QLineEdit *>(QStringLiteral("novaSenha")), QStringLiteral("abcdef"));
    // abcdef and abcdeg differ only in the last character, so the Backspace and f below turn the
    // confirmation into a match.
    QTest::keyClicks(perfil->findChild<QLineEdit *>(QStringLiteral("confirmarSenha")), QStringLiteral("abcdeg"));
    QTest::mouseClick(perfil->findChild<QPushButton *>(QStringLiteral("salvarPerfil")), Qt::LeftButton);
    // The mismatch is reported by the click itself, with no wait, so it is decided before any
    // request.
    QCOMPARE(perfil->findChild<QLabel *>(QStringLiteral("perfilError"))->text(), QStringLiteral("As senhas não coincidem"));
    QTest::keyClick(perfil->findChild<QLineEdit *>(QStringLiteral("confirmarSenha")), Qt::Key_Backspace);
    QTest::keyClicks(perfil->findChild<QLineEdit *>(QStringLiteral("confirmarSenha")), QStringLiteral("f"));
    // Editing a field after a refusal hides the message before any new save.
    QVERIFY(perfil->findChild<QLabel *>(QStringLiteral("perfilError"))->isHidden());
    QTest::mouseClick(perfil->findChild<QPushButton *>(QStringLiteral("salvarPerfil")), Qt::LeftButton);
    // The save does go to the server; success is awaited through the auth service's user name
    // changing, for up to 10 s.
    QTRY_VERIFY_WITH_TIMEOUT(fixture.services().auth.user()->nome == u"Balcao Principal", 10000);
    // The outcome is also announced through the notification service with this exact text.
    QCOMPARE(fixture.services().notifications.notifications().constFirst().message,
             QStringLiteral("Perfil atualizado com sucesso"));
    // The password fields are emptied after a successful save.
    QVERIFY(perfil->findChild<QLineEdit *>(QStringLiteral("novaSenha"))->text().isEmpty());
    // A separate session signing in with the new password shows it was stored on the server, not
    // only in the form.
    SessionFixture again(m_server->baseUrl());
    QVERIFY(again.signIn(ReferenceServer::company, QStringLiteral("balcao"), QStringLiteral("abcdef")));
}

void TestConfiguracoesPage::profileSavedAfterItsTabWasLeft()
{
    // Checks that a save started on the profile tab still completes and is announced after the tab
    // that started it is gone.
    FrameFixture fixture(m_server->baseUrl());
    QVERIFY(fixture.signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword));
    fixture.shell()->pageHost().show(QStringLiteral("Configurações"));
    QTRY_VERIFY(fixture.find<ConfiguracoesPage>(QStringLiteral("configuracoesPage")));
    auto *page = fixture.find<ConfiguracoesPage>(QStringLiteral("configuracoesPage"));
    page->tabs()->setCurrentIndex(1);
    QTRY_VERIFY(page->perfilTab());
    auto *nome = page->perfilTab()->findChild<QLineEdit *>(QStringLiteral("perfilNome"));
    nome->setFocus();
    nome->selectAll();
    QTest::keyClicks(nome, QStringLiteral("Administracao Central"));
    // The click only starts the save; nothing is awaited before the tab is left.
    QTest::mouseClick(page->perfilTab()->findChild<QPushButton *>(QStringLiteral("salvarPerfil")), Qt::LeftButton);

    // Left before the answer: the header still shows the new name, and the
    // outcome is still told once.
    page->tabs()->setCurrentIndex(0);
    // From here the profile tab widget no longer exists; the checks below read only the shared
    // services.
    QTRY_VERIFY(!page->perfilTab());
    QTRY_COMPARE_WITH_TIMEOUT(fixture.services().auth.user()->nome, QStringLiteral("Administracao Central"), 10000);
    // Retried because the notice arrives only once the server answers.
    QTRY_COMPARE(fixture.services().notifications.notifications().constFirst().message,
                 QStringLiteral("Perfil atualizado com sucesso"));
}

// Each watched list ends with its tab's save button, which the test clicks through
// watched.constLast(); the other names are the fields whose on-screen rectangles must not move.
void TestConfiguracoesPage::fieldsStayPutAsTheMessageComesAndGoes_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("field");   // the field whose text is replaced
    QTest::addColumn<QString>("typed");   // what makes the save refuse
    QTest::addColumn<QString>("fixed");   // what takes the message away
    QTest::addColumn<QString>("message"); // the message's object name
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("watched");
    const QStringList empresa{"nome", "cnpj", "telefone", "email", "endereco", "cidade", "uf", "logoUrl", "salvarEmpresa"};
    const QStringList perfil{"perfilNome", "perfilEmail", "novaSenha", "confirmarSenha", "salvarPerfil"};
    // A single space is refused as a missing name, so blanks alone do not count as a name.
    QTest::newRow("company without a name") << 0 << "nome" << " " << "Lavanderia" << "empresaError"
                                            << "Nome da empresa é obrigatório" << empresa;
    QTest::newRow("company e-mail") << 0 << "email" << "sem-arroba" << "a@b.co" << "empresaError"
                                    << "Email inválido" << empresa;
    // abc has 3 characters, under the 6 the message asks for; abcdef has exactly 6 and clears it.
    QTest::newRow("short password") << 1 << "novaSenha" << "abc" << "abcdef" << "perfilError"
                                    << "Nova senha deve ter pelo menos 6 caracteres" << perfil;
    QTest::newRow("profile without a name") << 1 << "perfilNome" << " " << "Ana" << "perfilError"
                                            << "Nome é obrigatório" << perfil;
}

void TestConfiguracoesPage::fieldsStayPutAsTheMessageComesAndGoes()
{
    QFETCH(int, tab);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, fixed);
    QFETCH(QString, message);
    QFETCH(QString, text);
    QFETCH(QStringList, watched);
    FrameFixture fixture(m_server->baseUrl());
    QVERIFY(fixture.signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword));
    fixture.shell()->pageHost().show(QStringLiteral("Configurações"));
    QTRY_VERIFY(fixture.find<ConfiguracoesPage>(QStringLiteral("configuracoesPage")));
    auto *page = fixture.find<ConfiguracoesPage>(QStringLiteral("configuracoesPage"));
    page->tabs()->setCurrentIndex(tab);
    // The body is picked after the tab switch because only the current tab's widget exists; the
    // other accessor gives null.
    QWidget *body = tab == 0 ? static_cast<QWidget *>(page->empresaTab()) : static_cast<QWidget *>(page->perfilTab());
    QVERIFY(body);
    QTRY_VERIFY(body->isVisible());
    if (tab == 0)
        QTRY_VERIFY_WITH_TIMEOUT(!page->empresaTab()->form().isLoading(), 10000);
    // Flushes pending layout requests so geometry reflects the latest show or hide, then records
    // each watched widget's rectangle in window coordinates; mapping to the window also catches a
    // shift of any parent layout.
    const auto places = [&fixture, &body, &watched] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QList<QRect> rects;
        for (const QString &name : watched) {
            auto *widget = body->findChild<QWidget *>(name);
            rects << QRect(widget->mapTo(&fixture.window(), QPoint()), widget->size());
        }
        return rects;
    };
    // Replaces a line edit's whole text: select-all and Backspace empty it first, then the value
    // is typed key by key as a user would.
    const auto type = [&body](const QString &name, const QString &value) {
        auto *edit = body->findChild<QLineEdit *>(name);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, value);
    };
    auto *label = body->findChild<QLabel *>(message);
    QVERIFY(label->isHidden());
    // Baseline rectangles, taken while the message is hidden.
    const QList<QRect> before = places();

    type(field, typed);
    // Clicks the tab's save button, the last watched name, with the invalid value in place.
    QTest::mouseClick(body->findChild<QPushButton *>(watched.constLast()), Qt::LeftButton);
    QCOMPARE(label->text(), text);
    QVERIFY(label->isVisible());
    // With the message shown, every watched rectangle must still equal the baseline exactly.
    QCOMPARE(places(), before);

    type(field, fixed);
    // Typing the valid value hides the message at once, before any new save click.
    QVERIFY(label->isHidden());
    QCOMPARE(places(), before);
}

// QTEST_MAIN rather than the GUI-less form because the page builds widgets.
QTEST_MAIN(TestConfiguracoesPage)
#include "tst_configuracoespage.moc"
