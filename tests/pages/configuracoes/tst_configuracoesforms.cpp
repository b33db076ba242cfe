/*
 * Tests the company details form and the profile form. One reference server and one ApiFixture
 * signed in as admin are shared by every test. Company checks type the CNPJ and phone a character
 * at a time, so the masks are built up the way a person sees them, then validate reports the first
 * rule broken. Save tests read the record back through a new service to prove it was stored. A
 * scripted peer shows that a form whose load failed sends nothing. The profile save signs in as a
 * second user so that its password change leaves the shared admin session alone.
 */
#include "ApiFixture.h"
#include "ReferenceServer.h"
#include "ScriptedHttpPeer.h"
#include "pages/configuracoes/EmpresaForm.h"
#include "pages/configuracoes/PerfilForm.h"
#include "services/EmpresaConfigService.h"
#include "services/UsuarioService.h"

#include <QTest>

// The company details and the profile: masks as typed, checks in order, and
// saves against the reference server.
class TestConfiguracoesForms : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void companyChecks_data();
    void companyChecks();
    void companySaveIsReadBack();
    void companyUnreadIsNeverSaved();
    void profileChecks_data();
    void profileChecks();
    void profileSaveUpdatesTheSignedInUser();

private:
    std::unique_ptr<ReferenceServer> m_server;
    std::unique_ptr<ApiFixture> m_api;
};

void TestConfiguracoesForms::initTestCase()
{
    m_server = std::make_unique<ReferenceServer>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->output()));
    m_api = std::make_unique<ApiFixture>(m_server->baseUrl());
    // This admin session is the one both profileChecks and the company tests use.
    QVERIFY(m_api->session.signIn(ReferenceServer::company, QStringLiteral("admin"),
                                  ReferenceServer::adminPassword));
}

void TestConfiguracoesForms::companyChecks_data()
{
    QTest::addColumn<QStringList>("typed"); // nome, cnpj, email, telefone
    QTest::addColumn<QString>("cnpjShown");
    QTest::addColumn<QString>("telefoneShown");
    QTest::addColumn<QString>("error");
    QTest::newRow("all good") << QStringList{"Lavanderia", "11222333000181", "a@b.co", "1133334444"}
                              << "11.222.333/0001-81" << "(11) 3333-4444" << "";
    // A name of one blank counts as empty.
    QTest::newRow("no name") << QStringList{" ", "11222333000181", "", ""} << "11.222.333/0001-81" << ""
                             << "Nome da empresa é obrigatório";
    // The mask grows with the digits: thirteen give 11.222.333/0001-8, one short of the full
    // layout.
    QTest::newRow("cnpj of 13 digits") << QStringList{"L", "1122233300018", "", ""} << "11.222.333/0001-8" << ""
                                       << "CNPJ deve ter 14 dígitos";
    QTest::newRow("cnpj of 12 digits") << QStringList{"L", "112223330001", "", ""} << "11.222.333/0001" << ""
                                       << "CNPJ deve ter 14 dígitos";
    // The e-mail is not trimmed: a trailing blank makes it invalid.
    QTest::newRow("e-mail with a blank") << QStringList{"L", "", "a@b.co ", ""} << "" << ""
                                         << "Email inválido";
    // Nine digits are shown as (11) 3333-444 and rejected; ten give (11) 3333-4444.
    QTest::newRow("phone of 9 digits") << QStringList{"L", "", "", "113333444"} << "" << "(11) 3333-444"
                                       << "Telefone deve ter pelo menos 10 dígitos";
    // Eleven digits switch to the mobile layout with five digits before the dash.
    QTest::newRow("mobile phone") << QStringList{"L", "", "", "11987654321"} << "" << "(11) 98765-4321" << "";
    // Both fields are short, but the CNPJ error is the one reported, and a single digit is left
    // unmasked.
    QTest::newRow("cnpj checked before the phone") << QStringList{"L", "1", "", "1"} << "1" << "1"
                                                   << "CNPJ deve ter 14 dígitos";
}

void TestConfiguracoesForms::companyChecks()
{
    QFETCH(QStringList, typed);
    QFETCH(QString, cnpjShown);
    QFETCH(QString, telefoneShown);
    QFETCH(QString, error);
    EmpresaConfigService service(m_api->http, m_api->config);
    EmpresaForm form(service);
    form.set(EmpresaForm::Field::Nome, typed[0]);
    // Typed a digit at a time, as a person would.
    for (qsizetype i = 1; i <= typed[1].size(); ++i)
        form.set(EmpresaForm::Field::Cnpj, form.record().cnpj + typed[1].at(i - 1));
    form.set(EmpresaForm::Field::Email, typed[2]);
    for (qsizetype i = 1; i <= typed[3].size(); ++i)
        form.set(EmpresaForm::Field::Telefone, form.record().telefone + typed[3].at(i - 1));
    QCOMPARE(form.record().cnpj, cnpjShown);
    QCOMPARE(form.record().telefone, telefoneShown);
    QCOMPARE(form.validate(), error.isEmpty());
    QCOMPARE(form.error(), error);
    // Setting any field, Cidade here, clears the error left by validate.
    form.set(EmpresaForm::Field::Cidade, QStringLiteral("Santos"));
    QVERIFY(form.error().isEmpty());
}

void TestConfiguracoesForms::companySaveIsReadBack()
{
    EmpresaConfigService service(m_api->http, m_api->config);
    EmpresaForm form(service);
    // Saving needs a loaded record, so the form is loaded first.
    QCoro::waitFor(form.load());
    form.set(EmpresaForm::Field::Nome, QStringLiteral("Lavanderia Bolha Azul"));
    form.set(EmpresaForm::Field::Cnpj, QStringLiteral("11222333000181"));
    form.set(EmpresaForm::Field::Telefone, QStringLiteral("13991234567"));
    form.set(EmpresaForm::Field::Uf, QStringLiteral("SP"));
    const auto saved = TaskOutcomes::await(form.save());
    QVERIFY2(!saved.error, qPrintable(saved.message()));
    // The save returns a message that is not empty.
    QVERIFY(!saved.value->value_or(QString()).isEmpty());
    // A new service reads from the server, not from the form's copy.
    EmpresaConfigService fresh(m_api->http, m_api->config);
    const EmpresaConfig record = QCoro::waitFor(fresh.get());
    QCOMPARE(record.nome, QStringLiteral("Lavanderia Bolha Azul"));
    // The stored CNPJ and phone keep the masks they were typed with.
    QCOMPARE(record.cnpj, QStringLiteral("11.222.333/0001-81"));
    QCOMPARE(record.telefone, QStringLiteral("(13) 99123-4567"));
    QCOMPARE(record.uf, QStringLiteral("SP"));
}

void TestConfiguracoesForms::companyUnreadIsNeverSaved()
{
    // The first read fails; the second finds the stored record.
    int reads = 0;
    ScriptedHttpPeer peer([&reads](const ScriptedHttpPeer::Request &request) {
        // The first GET fails, later GETs return a stored record, and anything else is answered
        // with ok.
        if (request.method == "GET" && ++reads == 1)
            return ScriptedHttpPeer::text(500, "indisponível");
        if (request.method == "GET")
            return ScriptedHttpPeer::json(
                200, R"({"success":true,"data":{"id":7,"nome":"Bolha Azul","cnpj":"11.222.333/0001-81",)"
                     R"("endereco":"Rua A, 1","cidade":"Santos","uf":"SP","telefone":"","email":"","logoUrl":"l.png"}})");
        return ScriptedHttpPeer::json(200, R"({"success":true,"processMessage":"ok"})");
    });
    ApiFixture api(peer.baseUrl());
    EmpresaConfigService service(api.http, api.config);
    EmpresaForm form(service);
    QCoro::waitFor(form.load());
    QVERIFY(!form.isLoaded());
    QCOMPARE(form.loadError(), QStringLiteral("Falha ao carregar configurações da empresa"));

    // Whatever is typed, nothing goes over the stored record.
    form.set(EmpresaForm::Field::Nome, QStringLiteral("Outra"));
    const auto unsaved = TaskOutcomes::await(form.save());
    // The save gives a value holding no message, and the single request on the peer is the failed
    // GET, so nothing was sent.
    QVERIFY(unsaved.value && !unsaved.value->has_value());
    QCOMPARE(peer.requests().size(), 1);

    // The read again gives the stored record, which may then be saved.
    QCoro::waitFor(form.load());
    QVERIFY(form.isLoaded());
    QVERIFY(form.loadError().isEmpty());
    QCOMPARE(form.record().cnpj, QStringLiteral("11.222.333/0001-81"));
    // logoUrl is not typed in this test, yet it comes from the read and stays on the record that
    // will be saved.
    QCOMPARE(form.record().logoUrl, QStringLiteral("l.png"));
    const auto saved = TaskOutcomes::await(form.save());
    QCOMPARE(saved.value->value_or(QString()), QStringLiteral("ok"));
    // The save goes out as a PUT.
    QCOMPARE(peer.requests().constLast().method, QByteArray("PUT"));
}

void TestConfiguracoesForms::profileChecks_data()
{
    QTest::addColumn<QStringList>("typed"); // nome, email, nova, confirmacao
    QTest::addColumn<QString>("error");
    // Blanks alone count as no name.
    QTest::newRow("no name") << QStringList{" ", "a@b.co", "", ""} << "Nome é obrigatório";
    QTest::newRow("no e-mail") << QStringList{"Ana", " ", "", ""} << "Email é obrigatório";
    // A leading blank fails the e-mail format check even though the text is otherwise valid.
    QTest::newRow("e-mail with a blank") << QStringList{"Ana", " a@b.co", "", ""} << "Email inválido";
    // Five characters are too few; "pair of six" shows that six pass.
    QTest::newRow("short password") << QStringList{"Ana", "a@b.co", "12345", "12345"}
                                    << "Nova senha deve ter pelo menos 6 caracteres";
    QTest::newRow("different confirmation") << QStringList{"Ana", "a@b.co", "123456", "123457"}
                                            << "As senhas não coincidem";
    QTest::newRow("both empty") << QStringList{"Ana", "a@b.co", "", ""} << "";
    // A confirmation without a new password is not checked at all.
    QTest::newRow("confirmation alone is ignored") << QStringList{"Ana", "a@b.co", "", "qualquer"} << "";
    QTest::newRow("pair of six") << QStringList{"Ana", "a@b.co", "123456", "123456"} << "";
}

void TestConfiguracoesForms::profileChecks()
{
    QFETCH(QStringList, typed);
    QFETCH(QString, error);
    UsuarioService usuarios(m_api->http, m_api->config, m_api->cache);
    PerfilForm form(usuarios, m_api->session.store);
    // The username comes from the signed-in session, here admin.
    QCOMPARE(form.username(), QStringLiteral("admin"));
    form.setNome(typed[0]);
    form.setEmail(typed[1]);
    form.setNovaSenha(typed[2]);
    form.setConfirmarSenha(typed[3]);
    QCOMPARE(form.validate(), error.isEmpty());
    QCOMPARE(form.error(), error);
}

void TestConfiguracoesForms::profileSaveUpdatesTheSignedInUser()
{
    // A session of its own as balcao, so the password change leaves the shared admin session
    // alone.
    ApiFixture api(m_server->baseUrl());
    QVERIFY(api.session.signIn(ReferenceServer::company, QStringLiteral("balcao"), ReferenceServer::balcaoPassword));
    UsuarioService usuarios(api.http, api.config, api.cache);
    PerfilForm form(usuarios, api.session.store);
    form.setNome(QStringLiteral("Balcão da Frente"));
    form.setEmail(QStringLiteral("frente@spinwell.example"));
    form.setNovaSenha(QStringLiteral("senha-nova-1"));
    form.setConfirmarSenha(QStringLiteral("senha-nova-1"));
    const auto saved = TaskOutcomes::await(form.save());
    QVERIFY2(!saved.error, qPrintable(saved.message()));
    QCOMPARE(saved.value->value_or(QString()), QStringLiteral("Perfil atualizado com sucesso"));
    QCOMPARE(api.session.store.user()->nome, QStringLiteral("Balcão da Frente"));
    QCOMPARE(api.session.store.user()->email, QStringLiteral("frente@spinwell.example"));
    // Both password fields are emptied after a successful save.
    QVERIFY(form.novaSenha().isEmpty() && form.confirmarSenha().isEmpty());
    SessionFixture again(m_server->baseUrl());
    // A fresh sign-in with the new password proves that the server stored it, along with the new
    // name.
    QVERIFY(again.signIn(ReferenceServer::company, QStringLiteral("balcao"), QStringLiteral("senha-nova-1")));
    QCOMPARE(again.store.user()->nome, QStringLiteral("Balcão da Frente"));
}

QTEST_MAIN(TestConfiguracoesForms)
#include "tst_configuracoesforms.moc"
