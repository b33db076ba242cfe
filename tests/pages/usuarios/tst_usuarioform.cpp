/*
 * Checks the user form's validation and the update body that UsuarioService builds, then creates
 * and edits a real account on the reference server and signs in with it to see which password
 * holds. initTestCase signs in as admin and builds the one UsuarioService that every form here is
 * given, so it must run before the tests. In the checks table, the four fields feed the setters in
 * order, and validate must pass exactly when the expected error is empty.
 * updateBodyCarriesThePasswordOnlyWhenGiven calls the static updateBody with no request made.
 */
#include "ApiFixture.h"
#include "ReferenceServer.h"
#include "pages/usuarios/UsuarioForm.h"

#include <QTest>

// The user editor's checks and saves against the reference server.
class TestUsuarioForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void checks_data();
    void checks();
    void updateBodyCarriesThePasswordOnlyWhenGiven_data();
    void updateBodyCarriesThePasswordOnlyWhenGiven();
    void createThenEditKeepsOrReplacesThePassword();

private:
    std::unique_ptr<ReferenceServer> m_server;
    std::unique_ptr<ApiFixture> m_api;
    std::unique_ptr<UsuarioService> m_usuarios;
};

void TestUsuarioForm::initTestCase()
{
    m_server = std::make_unique<ReferenceServer>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->output()));
    m_api = std::make_unique<ApiFixture>(m_server->baseUrl());
    QVERIFY(m_api->session.signIn(ReferenceServer::company, QStringLiteral("admin"),
                                  ReferenceServer::adminPassword));
    m_usuarios = std::make_unique<UsuarioService>(m_api->http, m_api->config, m_api->cache);
}

void TestUsuarioForm::checks_data()
{
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QStringList>("fields"); // nome, email, username, password
    QTest::addColumn<QString>("error");
    // Each row breaks one rule and keeps the others valid. Blank-only name and username fail, and
    // blanks around the e-mail pass, so values are judged trimmed. ana@empresa, with no point, is
    // refused. A password is required only for a new user and needs at least 6 characters. When
    // editing, an empty password or six blanks pass, while five characters still fail.
    QTest::newRow("no name") << false << QStringList{" ", "a@b.co", "ana", "123456"} << "Nome é obrigatório";
    QTest::newRow("no e-mail") << false << QStringList{"Ana", "", "ana", "123456"} << "Email é obrigatório";
    QTest::newRow("e-mail without point") << false << QStringList{"Ana", "ana@empresa", "ana", "123456"}
                                          << "Email inválido";
    QTest::newRow("e-mail with blanks around passes") << false << QStringList{"Ana", " ana@b.co ", "ana", "123456"}
                                                      << "";
    QTest::newRow("no username") << false << QStringList{"Ana", "a@b.co", " ", "123456"} << "Username é obrigatório";
    QTest::newRow("new without password") << false << QStringList{"Ana", "a@b.co", "ana", ""}
                                          << "Senha é obrigatória para novo usuário";
    QTest::newRow("five characters") << false << QStringList{"Ana", "a@b.co", "ana", "12345"}
                                     << "Senha deve ter no mínimo 6 caracteres";
    QTest::newRow("edit without password") << true << QStringList{"Ana", "a@b.co", "ana", ""} << "";
    QTest::newRow("edit with six blanks") << true << QStringList{"Ana", "a@b.co", "ana", "      "} << "";
    QTest::newRow("edit with five characters") << true << QStringList{"Ana", "a@b.co", "ana", "abcde"}
                                               << "Senha deve ter no mínimo 6 caracteres";
}

void TestUsuarioForm::checks()
{
    QFETCH(bool, editing);
    QFETCH(QStringList, fields);
    QFETCH(QString, error);
    Usuario stored;
    stored.idUsuario = 7;
    // The stored user only needs an id. Passing it puts the form in editing mode, which relaxes
    // the password rule; nullopt makes it a new user.
    UsuarioForm form(*m_usuarios, editing ? std::optional<Usuario>(stored) : std::nullopt);
    form.setNome(fields[0]);
    form.setEmail(fields[1]);
    form.setUsername(fields[2]);
    form.setPassword(fields[3]);
    QCOMPARE(form.validate(), error.isEmpty());
    QCOMPARE(form.error(), error);
    // Any change clears the error.
    form.setNome(QStringLiteral("Outra"));
    QVERIFY(form.error().isEmpty());
}

void TestUsuarioForm::updateBodyCarriesThePasswordOnlyWhenGiven_data()
{
    QTest::addColumn<bool>("given");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("sent");
    QTest::newRow("none") << false << QString() << false;
    // given separates an unset optional from one holding an empty string. Empty, unset and six
    // blanks must all leave senhaHash out; only typed text is sent.
    QTest::newRow("empty") << true << QString() << false;
    QTest::newRow("six blanks") << true << "      " << false;
    QTest::newRow("typed") << true << "nova-senha" << true;
}

void TestUsuarioForm::updateBodyCarriesThePasswordOnlyWhenGiven()
{
    QFETCH(bool, given);
    QFETCH(QString, password);
    QFETCH(bool, sent);
    const Usuario current{9, QStringLiteral("Ana"), QStringLiteral("a@b.co"), QStringLiteral("ana"),
                          QStringLiteral("Y"), QStringLiteral("2024-01-01T00:00:00Z"), QString(), QStringLiteral("admin")};
    UsuarioChanges changes;
    changes.nome = QStringLiteral("Ana Lima");
    if (given)
        changes.password = password;
    // The body lays the changes over the current user. The changed name, the untouched e-mail, and
    // the id and createdAt from current must all be present, while updatedAt is left out.
    const QJsonObject body = UsuarioService::updateBody(current, changes);
    QCOMPARE(body.contains(QStringLiteral("senhaHash")), sent);
    QCOMPARE(body.value(QStringLiteral("nome")).toString(), QStringLiteral("Ana Lima"));
    QCOMPARE(body.value(QStringLiteral("email")).toString(), QStringLiteral("a@b.co"));
    QCOMPARE(body.value(QStringLiteral("idUsuario")).toInt(), 9);
    QCOMPARE(body.value(QStringLiteral("createdAt")).toString(), QStringLiteral("2024-01-01T00:00:00Z"));
    QVERIFY(!body.contains(QStringLiteral("updatedAt")));
}

void TestUsuarioForm::createThenEditKeepsOrReplacesThePassword()
{
    UsuarioForm create(*m_usuarios, std::nullopt);
    create.setNome(QStringLiteral("Paula Passos"));
    create.setEmail(QStringLiteral("paula@lavanderia.com.br"));
    create.setUsername(QStringLiteral("paula"));
    create.setPassword(QStringLiteral("primeira-senha"));
    // The outcome's value holds a result carrying the server's message and the created user. That
    // created record supplies the id both edit forms below start from.
    const auto created = TaskOutcomes::await(create.save());
    QVERIFY2(!created.error, qPrintable(created.message()));
    QCOMPARE(created.value->value().message, QStringLiteral("Usuário criado com sucesso"));
    QVERIFY(created.value->value().created);
    const Usuario usuario = *created.value->value().created;

    // Edited without a password: the first one still signs in.
    UsuarioForm edit(*m_usuarios, usuario);
    edit.setNome(QStringLiteral("Paula Passos Lima"));
    QVERIFY(!TaskOutcomes::await(edit.save()).error);
    // Each sign-in here goes through its own SessionFixture, not the admin session held in m_api.
    SessionFixture first(m_server->baseUrl());
    QVERIFY(first.signIn(ReferenceServer::company, QStringLiteral("paula"), QStringLiteral("primeira-senha")));
    QCOMPARE(first.store.user()->nome, QStringLiteral("Paula Passos Lima"));

    // Built from the same stored usuario as edit, but with only a password set. After its save the
    // first password must fail and the second must succeed.
    UsuarioForm change(*m_usuarios, usuario);
    change.setPassword(QStringLiteral("segunda-senha"));
    QVERIFY(!TaskOutcomes::await(change.save()).error);
    SessionFixture second(m_server->baseUrl());
    QVERIFY(!second.signIn(ReferenceServer::company, QStringLiteral("paula"), QStringLiteral("primeira-senha")));
    QVERIFY(second.signIn(ReferenceServer::company, QStringLiteral("paula"), QStringLiteral("segunda-senha")));
}

QTEST_MAIN(TestUsuarioForm)
#include "tst_usuarioform.moc"
