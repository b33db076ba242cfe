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

private:
    std::unique_ptr<ReferenceServer> m_server;
};

void TestConfiguracoesPage::initTestCase()
{
    m_server = std::make_unique<ReferenceServer>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->output()));
}

void TestConfiguracoesPage::readOnlyCompanyAndProfileSave()
{
    // The counter gets read access to the settings.
    ApiFixture admin(m_server->baseUrl());
    QVERIFY(admin.session.signIn(ReferenceServer::company, QStringLiteral("admin"), ReferenceServer::adminPassword));
    PermissaoService permissoes(admin.http, admin.config);
    SessionFixture balcao(m_server->baseUrl());
    QVERIFY(balcao.signIn(ReferenceServer::company, QStringLiteral("balcao"), ReferenceServer::balcaoPassword));
    const int id = balcao.store.user()->idUsuario.toInt();
    const auto rows = TaskOutcomes::await(permissoes.getPermissoesByUsuario(id, ListQuery{1, 1000, {}, {}, {}}));
    QVERIFY(rows.value);
    QList<PermissaoPagina> change;
    for (PermissaoPagina row : *rows.value) {
        if (row.desPagina == u"Configurações") {
            row.flgAcesso = QStringLiteral("Q");
            change << row;
        }
    }
    QCOMPARE(change.size(), 1);
    const auto granted = TaskOutcomes::await([&]() -> QCoro::Task<bool> {
        co_await permissoes.updatePermissoesUsuario(id, change);
        co_return true;
    }());
    QVERIFY(!granted.error);

    FrameFixture fixture(m_server->baseUrl());
    QVERIFY(fixture.signIn(ReferenceServer::company, QStringLiteral("balcao"), ReferenceServer::balcaoPassword));
    fixture.shell()->pageHost().show(QStringLiteral("Configurações"));
    QTRY_VERIFY(fixture.find<ConfiguracoesPage>(QStringLiteral("configuracoesPage")));
    auto *page = fixture.find<ConfiguracoesPage>(QStringLiteral("configuracoesPage"));
    EmpresaTab *empresa = page->empresaTab();
    QVERIFY(empresa);
    QTRY_VERIFY_WITH_TIMEOUT(!empresa->form().isLoading(), 10000);
    QVERIFY(!empresa->findChild<QLineEdit *>(QStringLiteral("nome"))->isEnabled());
    QVERIFY(!empresa->findChild<QComboBox *>(QStringLiteral("uf"))->isEnabled());
    QVERIFY(!empresa->findChild<QPushButton *>(QStringLiteral("salvarEmpresa"))->isVisible());
    QVERIFY(!empresa->findChild<QLineEdit *>(QStringLiteral("nome"))->text().isEmpty());

    // The profile.
    page->tabs()->setCurrentIndex(1);
    QTRY_VERIFY(page->perfilTab());
    QVERIFY(!page->empresaTab());
    PerfilTab *perfil = page->perfilTab();
    QCOMPARE(perfil->findChild<QLineEdit *>(QStringLiteral("perfilUsername"))->text(), QStringLiteral("balcao"));
    QVERIFY(!perfil->findChild<QLineEdit *>(QStringLiteral("perfilUsername"))->isEnabled());
    auto *nome = perfil->findChild<QLineEdit *>(QStringLiteral("perfilNome"));
    nome->setFocus();
    nome->selectAll();
    QTest::keyClicks(nome, QStringLiteral("Balcao Principal"));
    QTest::keyClicks(perfil->findChild<QLineEdit *>(QStringLiteral("novaSenha")), QStringLiteral("abcdef"));
    QTest::keyClicks(perfil->findChild<QLineEdit *>(QStringLiteral("confirmarSenha")), QStringLiteral("abcdeg"));
    QTest::mouseClick(perfil->findChild<QPushButton *>(QStringLiteral("salvarPerfil")), Qt::LeftButton);
    QCOMPARE(perfil->findChild<QLabel *>(QStringLiteral("perfilError"))->text(), QStringLiteral("As senhas não coincidem"));
    QTest::keyClick(perfil->findChild<QLineEdit *>(QStringLiteral("confirmarSenha")), Qt::Key_Backspace);
    QTest::keyClicks(perfil->findChild<QLineEdit *>(QStringLiteral("confirmarSenha")), QStringLiteral("f"));
    QVERIFY(perfil->findChild<QLabel *>(QStringLiteral("perfilError"))->isHidden());
    QTest::mouseClick(perfil->findChild<QPushButton *>(QStringLiteral("salvarPerfil")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(fixture.services().auth.user()->nome == u"Balcao Principal", 10000);
    QCOMPARE(fixture.services().notifications.notifications().constFirst().message,
             QStringLiteral("Perfil atualizado com sucesso"));
    QVERIFY(perfil->findChild<QLineEdit *>(QStringLiteral("novaSenha"))->text().isEmpty());
    SessionFixture again(m_server->baseUrl());
    QVERIFY(again.signIn(ReferenceServer::company, QStringLiteral("balcao"), QStringLiteral("abcdef")));
}

QTEST_MAIN(TestConfiguracoesPage)
#include "tst_configuracoespage.moc"
