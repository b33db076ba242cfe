// User accounts, the caller's own record and page permissions.
#include "ApiClient.h"
#include "TestServer.h"
#include "platform/Database.h"
#include "platform/Sql.h"

#include <QTest>

namespace {
// Builds a creation body that passes every check, so each invalid-user row can break exactly one
// field. The password text is reused later for the login and for the check that the stored hash
// does not contain it.
QJsonObject newUser(const QString &username)
{
    return QJsonObject{{"nome", "Nova Pessoa"},
                       {"username", username},
                       {"email", "nova@spinwell.example"},
                       {"desSenha", "segredo-forte"},
                       {"isActive", "Y"}};
}
} // namespace

// A new TestServer is made before every test function and dropped after it. The tests rely on its
// seeded data: the admin, balcao and oficina accounts of the demo company, an admin in a second
// company, and the three-user count checked in the list filters.
class TstServerUsuarios : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_server = std::make_unique<TestServer>(); }
    void cleanup() { m_server.reset(); }

    void createdUserSignsInWithAHashedPassword();
    void invalidUsersAreRefused_data();
    void invalidUsersAreRefused();
    void updateKeepsOrReplacesThePassword();
    void administratorCannotLockThemselvesOut();
    void ownLastAdministrationRightStays_data();
    void ownLastAdministrationRightStays();
    void profileChangesOwnDataOnly();
    void userListFilters();
    void permissionRowsCoverTheCatalogue();
    void permissionChangesReachTheNextLogin();
    void invalidPermissionChangesAreRefused();
    void rightsOnUserPages_data();
    void rightsOnUserPages();

private:
    std::unique_ptr<TestServer> m_server;
};

// Creates a user, then checks four things in turn. The response hides the password, the stored
// value is an argon2id hash, login works with the name typed in another case, and the new account
// has no page rights.
void TstServerUsuarios::createdUserSignsInWithAHashedPassword()
{
    auto admin = m_server->signedIn(TestServer::kDemo, QStringLiteral("admin"));
    const ApiResult created =
        admin->post(QStringLiteral("/api/Usuarios/v1"), newUser(QStringLiteral("nova")));
    QCOMPARE(created.status, 201);
    const QJsonObject user = created.first();
    QCOMPARE(user.value(QStringLiteral("username")).toString(), QStringLiteral("nova"));
    // None of the three names a password could travel under may appear in the returned record.
    for (const QString &secret :
         {QStringLiteral("desSenha"), QStringLiteral("senhaHash"), QStringLiteral("senha")})
        QVERIFY(!user.contains(secret));

    {
        // The block reads the row straight from the usuarios table, and the database lease ends
        // with the block.
        auto lease = m_server->database().lease();
        QSqlQuery query =
            Sql::exec(lease.db(), QStringLiteral("SELECT senha_hash FROM usuarios WHERE username = 'nova'"));
        QVERIFY(query.next());
        // The stored value must carry the argon2id prefix and must not contain the plain password
        // sent at creation.
        QVERIFY(query.value(0).toString().startsWith(QStringLiteral("$argon2id$")));
        QVERIFY(!query.value(0).toString().contains(QStringLiteral("segredo-forte")));
    }

    ApiClient client(m_server->port());
    // The account was created as nova and signs in as NOVA with status 200, so user names match
    // without regard to case.
    const ApiResult login =
        client.login(TestServer::kDemo, QStringLiteral("NOVA"), QStringLiteral("segredo-forte"));
    QCOMPARE(login.status, 200);
    // A new account starts without access to any page.
    for (const QJsonValue &module : login.object().value(QStringLiteral("lstModulos")).toArray()) {
        for (const QJsonValue &page : module[QStringLiteral("lstPaginas")].toArray())
            QCOMPARE(page[QStringLiteral("flgAcesso")].toString(), QStringLiteral("N"));
    }
    // Without rights a page answers 403, while the caller's own record at /me still answers 200
    // with no page right at all.
    QCOMPARE(client.get(QStringLiteral("/api/Clientes/v1")).status, 403);
    QCOMPARE(client.get(QStringLiteral("/api/Usuarios/v1/me")).status, 200);

    // Nova differs from the existing nova only in case and is refused with 409, the same case rule
    // the login showed.
    QCOMPARE(admin->post(QStringLiteral("/api/Usuarios/v1"), newUser(QStringLiteral("Nova"))).status, 409);
    // User names are per company.
    auto other = m_server->signedIn(TestServer::kOther, QStringLiteral("admin"));
    QCOMPARE(other->post(QStringLiteral("/api/Usuarios/v1"), newUser(QStringLiteral("nova"))).status, 201);
}

// Each row replaces one key of the valid body. Three rows probe the password: only blanks, too
// short at five characters, and a number rather than text even though it has six digits.
void TstServerUsuarios::invalidUsersAreRefused_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");
    QTest::newRow("no name") << "nome" << QJsonValue(QStringLiteral(""));
    QTest::newRow("bad e-mail") << "email" << QJsonValue(QStringLiteral("sem-arroba"));
    QTest::newRow("user name with blank") << "username" << QJsonValue(QStringLiteral("dois nomes"));
    QTest::newRow("no password") << "desSenha" << QJsonValue(QStringLiteral("   "));
    QTest::newRow("short password") << "desSenha" << QJsonValue(QStringLiteral("12345"));
    QTest::newRow("password not text") << "desSenha" << QJsonValue(123456);
}

void TstServerUsuarios::invalidUsersAreRefused()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    auto admin = m_server->signedIn(TestServer::kDemo, QStringLiteral("admin"));
    QJsonObject body = newUser(QStringLiteral("invalido"));
    // insert overwrites the key newUser set, so the body differs from a valid one in that field
    // alone.
    body.insert(key, value);
    QCOMPARE(admin->post(QStringLiteral("/api/Usuarios/v1"), body).status, 400);
    // A refused create must leave no row behind: filtering the list by the user name gives an
    // empty array.
    QCOMPARE(admin->get(QStringLiteral("/api/Usuarios/v1?username=invalido")).data().toArray().size(), 0);
}

// The update body carries the password under senhaHash, not the desSenha used on create. Leaving
// it out keeps the old password, and sending it replaces the password.
void TstServerUsuarios::updateKeepsOrReplacesThePassword()
{
    auto admin = m_server->signedIn(TestServer::kDemo, QStringLiteral("admin"));
    QJsonObject balcao = admin->get(QStringLiteral("/api/Usuarios/v1?username=balcao")).data()[0].toObject();
    const QString path =
        QStringLiteral("/api/Usuarios/v1/%1").arg(balcao.value(QStringLiteral("idUsuario")).toInt());
    balcao.insert(QStringLiteral("nome"), QStringLiteral("Balcão Central"));
    // This first update sends the record as read with only the name changed; the login right after
    // shows the password was kept.
    QCOMPARE(admin->put(path, balcao).status, 200);
    ApiClient client(m_server->port());
    QCOMPARE(client.login(TestServer::kDemo, QStringLiteral("balcao"), TestServer::kBalcaoPassword).status,
             200);

    balcao.insert(QStringLiteral("senhaHash"), QStringLiteral("nova-senha-1"));
    QCOMPARE(admin->put(path, balcao).status, 200);
    // The new password ends the sessions opened with the old one.
    QCOMPARE(client.get(QStringLiteral("/api/Usuarios/v1/me")).status, 401);
    // The old password is now refused with 401 and the new one accepted, while the name set by the
    // first update stays.
    QCOMPARE(client.login(TestServer::kDemo, QStringLiteral("balcao"), TestServer::kBalcaoPassword).status,
             401);
    QCOMPARE(client.login(TestServer::kDemo, QStringLiteral("balcao"), QStringLiteral("nova-senha-1")).status,
             200);
    QCOMPARE(admin->get(path).first().value(QStringLiteral("nome")).toString(),
             QStringLiteral("Balcão Central"));
}

// The admin's own record can be neither deactivated nor deleted, both answering 409, and it is
// still readable afterwards.
void TstServerUsuarios::administratorCannotLockThemselvesOut()
{
    auto admin = m_server->signedIn(TestServer::kDemo, QStringLiteral("admin"));
    QJsonObject me = admin->get(QStringLiteral("/api/Usuarios/v1/me")).first();
    const QString path =
        QStringLiteral("/api/Usuarios/v1/%1").arg(me.value(QStringLiteral("idUsuario")).toInt());
    me.insert(QStringLiteral("isActive"), QStringLiteral("N"));
    QCOMPARE(admin->put(path, me).status, 409);
    QCOMPARE(admin->del(path).status, 409);
    QCOMPARE(admin->get(path).status, 200);

    // Nor take away the last of their own rights to hand out rights.
    const auto pageCode = [&](const QString &page) {
        // Finds a page's code by its displayed name among the permission rows, or gives -1 when no
        // row has that name. One page of up to 1000 rows is taken, so a single request covers the
        // list.
        for (const QJsonValue &row : admin->get(QStringLiteral("/api/Permissoes/v1?itemsPerPage=1000")).data().toArray()) {
            if (row[QStringLiteral("desPagina")].toString() == page)
                return row[QStringLiteral("codPagina")].toInt();
        }
        return -1;
    };
    const int users = pageCode(QStringLiteral("Usuários"));
    const int rights = pageCode(QStringLiteral("Permissões"));
    // Both codes must be found before any change is sent.
    QVERIFY(users > 0 && rights > 0);
    const QString own = QStringLiteral("/api/Permissoes/v1/%1").arg(me.value(QStringLiteral("idUsuario")).toInt());
    const auto change = [](int page, const char *flag) {
        return QJsonObject{{"codPagina", page}, {"flgAcesso", flag}};
    };
    // Both changes in one request are judged as a whole. Usuários set to N and Permissões set to Q
    // leave no page with E, so the request gets 409 and a message that mentions administração.
    const ApiResult both = admin->put(own, QJsonArray{change(users, "N"), change(rights, "Q")});
    QCOMPARE(both.status, 409);
    QVERIFY(both.message().contains(QStringLiteral("administração")));
    // Taken one at a time, the first removal passes because Permissões still holds E. The second
    // is refused because it would remove the last one.
    QCOMPARE(admin->put(own, QJsonArray{change(users, "N")}).status, 200);
    QCOMPARE(admin->put(own, QJsonArray{change(rights, "N")}).status, 409);
    // Refused changes left the remaining right in place.
    QCOMPARE(admin->put(own, QJsonArray{change(users, "E")}).status, 200);
}

// Each row sets pages 2 and 4 for the target in one request. A change to one's own rights is
// refused whenever neither page keeps E, with read-only Q not counting, while another user's
// rights can lose both.
void TstServerUsuarios::ownLastAdministrationRightStays_data()
{
    // Pages 2 ("Usuários") and 4 ("Permissões") grant rights.
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("usuarios");
    QTest::addColumn<QString>("permissoes");
    QTest::addColumn<int>("status");
    QTest::newRow("own: one of two kept") << "admin" << "Q" << "E" << 200;
    QTest::newRow("own: both taken") << "admin" << "N" << "N" << 409;
    QTest::newRow("own: both read only") << "admin" << "Q" << "Q" << 409;
    QTest::newRow("own: both kept") << "admin" << "E" << "E" << 200;
    QTest::newRow("another user's") << "balcao" << "N" << "N" << 200;
}

void TstServerUsuarios::ownLastAdministrationRightStays()
{
    QFETCH(QString, target);
    QFETCH(QString, usuarios);
    QFETCH(QString, permissoes);
    QFETCH(int, status);
    auto admin = m_server->signedIn(TestServer::kDemo, QStringLiteral("admin"));
    // A session for the target is opened only to read its id from /me; the change itself always
    // goes through the admin session.
    auto user = m_server->signedIn(TestServer::kDemo, target);
    const int id = user->get(QStringLiteral("/api/Usuarios/v1/me")).first().value(QStringLiteral("idUsuario")).toInt();
    const QString path = QStringLiteral("/api/Permissoes/v1/%1").arg(id);
    // Both pages go in one array, so the rule is checked against the result of the whole batch.
    const QJsonArray changes{QJsonObject{{"codPagina", 2}, {"flgAcesso", usuarios}},
                             QJsonObject{{"codPagina", 4}, {"flgAcesso", permissoes}}};
    QCOMPARE(admin->put(path, changes).status, status);
    const QJsonArray rows =
        admin->get(QStringLiteral("/api/Permissoes/v1?IdUsuario=%1&itemsPerPage=500").arg(id)).data().toArray();
    // Only page 2's stored flag is read back. It stays empty if no row for page 2 comes back,
    // which would fail the comparison below.
    QString stored;
    for (const QJsonValue &row : rows) {
        if (row[QStringLiteral("codPagina")].toInt() == 2)
            stored = row[QStringLiteral("flgAcesso")].toString();
    }
    // A refused change leaves every row as it was.
    QCOMPARE(stored, status == 409 ? QStringLiteral("E") : usuarios);
}

// The caller edits their own record through /me. The name and password changes are applied, the
// attempts to rename the account and to deactivate it are dropped without an error, and another
// user's record answers 403.
void TstServerUsuarios::profileChangesOwnDataOnly()
{
    auto workshop = m_server->signedIn(TestServer::kDemo, QStringLiteral("oficina"));
    QJsonObject me = workshop->get(QStringLiteral("/api/Usuarios/v1/me")).first();
    QCOMPARE(me.value(QStringLiteral("username")).toString(), QStringLiteral("oficina"));
    me.insert(QStringLiteral("nome"), QStringLiteral("Oficina Norte"));
    me.insert(QStringLiteral("username"), QStringLiteral("admin2"));
    me.insert(QStringLiteral("isActive"), QStringLiteral("N"));
    me.insert(QStringLiteral("senhaHash"), QStringLiteral("oficina-nova"));
    // The request succeeds with 200 although two of the four changed fields are ignored, as the
    // read-back below shows.
    QCOMPARE(workshop->put(QStringLiteral("/api/Usuarios/v1/me"), me).status, 200);
    const QJsonObject after = workshop->get(QStringLiteral("/api/Usuarios/v1/me")).first();
    QCOMPARE(after.value(QStringLiteral("nome")).toString(), QStringLiteral("Oficina Norte"));
    QCOMPARE(after.value(QStringLiteral("username")).toString(), QStringLiteral("oficina"));
    QCOMPARE(after.value(QStringLiteral("isActive")).toString(), QStringLiteral("Y"));
    ApiClient client(m_server->port());
    // The password sent through the profile update is the one now accepted at login.
    QCOMPARE(
        client.login(TestServer::kDemo, QStringLiteral("oficina"), QStringLiteral("oficina-nova")).status,
        200);
    // Other users' records stay out of reach.
    QCOMPARE(workshop->get(QStringLiteral("/api/Usuarios/v1/1")).status, 403);
}

// Counts come from pagination.totalRecords, not from the size of the returned page.
void TstServerUsuarios::userListFilters()
{
    auto admin = m_server->signedIn(TestServer::kDemo, QStringLiteral("admin"));
    const auto total = [&](const QString &path) {
        return admin->get(path)
            .object()[QStringLiteral("pagination")][QStringLiteral("totalRecords")]
            .toInt();
    };
    // The seed holds the three accounts the tests sign in with. Only oficina matches the filter,
    // and none of them is inactive.
    QCOMPARE(total(QStringLiteral("/api/Usuarios/v1")), 3);
    QCOMPARE(total(QStringLiteral("/api/Usuarios/v1?defFilter=oficina")), 1);
    QCOMPARE(total(QStringLiteral("/api/Usuarios/v1?isActive=N")), 0);
    // Sorting by username descending puts oficina first, since o comes after b and a.
    QCOMPARE(admin->get(QStringLiteral("/api/Usuarios/v1?newOrderBy=username%20desc"))
                 .data()[0][QStringLiteral("username")]
                 .toString(),
             QStringLiteral("oficina"));
}

// balcao's rights come back in one page sorted by module: twelve rows, from Access Control to
// Wash, each with a page code and a name. The seeded flags are E on Clientes, Q on Produtos and N
// on both pages that grant rights.
void TstServerUsuarios::permissionRowsCoverTheCatalogue()
{
    auto admin = m_server->signedIn(TestServer::kDemo, QStringLiteral("admin"));
    const QJsonObject balcao =
        admin->get(QStringLiteral("/api/Usuarios/v1?username=balcao")).data()[0].toObject();
    const ApiResult result = admin->get(
        QStringLiteral("/api/Permissoes/v1?IdUsuario=%1&pageNum=1&itemsPerPage=1000&newOrderBy=desModulo")
            .arg(balcao.value(QStringLiteral("idUsuario")).toInt()));
    QCOMPARE(result.status, 200);
    const QJsonArray rows = result.data().toArray();
    QCOMPARE(rows.size(), 12);
    QCOMPARE(rows.at(0)[QStringLiteral("desModulo")].toString(), QStringLiteral("Access Control"));
    QCOMPARE(rows.at(11)[QStringLiteral("desModulo")].toString(), QStringLiteral("Wash"));
    // Keyed by page name, so a name seen twice would keep only the later flag.
    QHash<QString, QString> flags;
    for (const QJsonValue &row : rows) {
        QVERIFY(row[QStringLiteral("codPagina")].toInt() > 0);
        QVERIFY(!row[QStringLiteral("nome")].toString().isEmpty());
        flags.insert(row[QStringLiteral("desPagina")].toString(),
                     row[QStringLiteral("flgAcesso")].toString());
    }
    QCOMPARE(flags.value(QStringLiteral("Clientes")), QStringLiteral("E"));
    QCOMPARE(flags.value(QStringLiteral("Produtos")), QStringLiteral("Q"));
    QCOMPARE(flags.value(QStringLiteral("Usuários")), QStringLiteral("N"));
    QCOMPARE(flags.value(QStringLiteral("Permissões")), QStringLiteral("N"));
}

// Gives oficina E on page 8 while the session opened before the change is still in use, and checks
// that this same session can create products at once.
void TstServerUsuarios::permissionChangesReachTheNextLogin()
{
    auto admin = m_server->signedIn(TestServer::kDemo, QStringLiteral("admin"));
    auto workshop = m_server->signedIn(TestServer::kDemo, QStringLiteral("oficina"));
    const int id = workshop->get(QStringLiteral("/api/Usuarios/v1/me"))
                       .first()
                       .value(QStringLiteral("idUsuario"))
                       .toInt();
    QCOMPARE(workshop->post(QStringLiteral("/api/Produtos/v1"), QJsonObject{{"desProduto", "X"}}).status,
             403);

    // The first change carries display fields beside the two that matter and is still accepted;
    // the second has no flgAcesso at all.
    const QJsonArray changes{QJsonObject{{"codPagina", 8},
                                         {"flgAcesso", "E"},
                                         {"nome", "Produtos"},
                                         {"desPagina", "Produtos"},
                                         {"desModulo", "Wash"}},
                             QJsonObject{{"codPagina", 1}, {"nome", "Dashboard"}}};
    QCOMPARE(admin->put(QStringLiteral("/api/Permissoes/v1/%1").arg(id), changes).status, 200);

    // The running session follows at once; its own rows show the change.
    QCOMPARE(workshop->post(QStringLiteral("/api/Produtos/v1"), QJsonObject{{"desProduto", "X"}}).status,
             201);
    const QJsonArray own =
        workshop->get(QStringLiteral("/api/Permissoes/v1?IdUsuario=%1&itemsPerPage=500").arg(id))
            .data()
            .toArray();
    // Indexes 0 and 7 are pages 1 and 8 only while the rows come back in page-code order, which
    // these checks depend on.
    QCOMPARE(own.at(0)[QStringLiteral("flgAcesso")].toString(),
             QStringLiteral("N")); // a missing flag means none
    QCOMPARE(own.at(7)[QStringLiteral("flgAcesso")].toString(), QStringLiteral("E"));
    // updatedBy records the user name of the session that made the change.
    QCOMPARE(own.at(7)[QStringLiteral("updatedBy")].toString(), QStringLiteral("admin"));
}

// Each malformed change is refused with 400: an unknown page code, a flag outside the accepted
// values, and a single object where an array is expected.
void TstServerUsuarios::invalidPermissionChangesAreRefused()
{
    auto admin = m_server->signedIn(TestServer::kDemo, QStringLiteral("admin"));
    QCOMPARE(admin
                 ->put(QStringLiteral("/api/Permissoes/v1/2"),
                       QJsonArray{QJsonObject{{"codPagina", 99}, {"flgAcesso", "E"}}})
                 .status,
             400);
    QCOMPARE(admin
                 ->put(QStringLiteral("/api/Permissoes/v1/2"),
                       QJsonArray{QJsonObject{{"codPagina", 1}, {"flgAcesso", "ADMIN"}}})
                 .status,
             400);
    QCOMPARE(admin->put(QStringLiteral("/api/Permissoes/v1/2"), QJsonObject{{"codPagina", 1}}).status, 400);
    // Another company's user is not found.
    auto other = m_server->signedIn(TestServer::kOther, QStringLiteral("admin"));
    QCOMPARE(other
                 ->put(QStringLiteral("/api/Permissoes/v1/2"),
                       QJsonArray{QJsonObject{{"codPagina", 1}, {"flgAcesso", "E"}}})
                 .status,
             404);
    // The read filtered by IdUsuario is refused with 404 just like the write, so the user is
    // looked up within the caller's company.
    QCOMPARE(other->get(QStringLiteral("/api/Permissoes/v1?IdUsuario=2")).status, 404);
}

// Each row is one request the balcao account sends with a raw body. The rows span user records,
// another user's rights, rights changes and the company settings.
void TstServerUsuarios::rightsOnUserPages_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("list users") << "GET"
                                << "/api/Usuarios/v1" << QByteArray();
    QTest::newRow("read a user") << "GET"
                                 << "/api/Usuarios/v1/1" << QByteArray();
    QTest::newRow("create a user")
        << "POST"
        << "/api/Usuarios/v1"
        << QByteArray(R"({"nome":"X","username":"x","email":"x@x.com","desSenha":"123456"})");
    QTest::newRow("delete a user") << "DELETE"
                                   << "/api/Usuarios/v1/1" << QByteArray();
    QTest::newRow("read another's rights") << "GET"
                                           << "/api/Permissoes/v1?IdUsuario=1" << QByteArray();
    QTest::newRow("grant oneself rights")
        << "PUT"
        << "/api/Permissoes/v1/2" << QByteArray(R"([{"codPagina":2,"flgAcesso":"E"}])");
    QTest::newRow("change the company") << "PUT"
                                        << "/api/Config/v1/empresa" << QByteArray(R"({"nome":"Tomada"})");
}

// Every row must give 403 with the same fixed Portuguese message, whatever the method or body.
void TstServerUsuarios::rightsOnUserPages()
{
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    auto counter = m_server->signedIn(TestServer::kDemo, QStringLiteral("balcao"));
    const ApiResult result = counter->send(method, path, body);
    QCOMPARE(result.status, 403);
    QCOMPARE(result.message(), QStringLiteral("Você não tem permissão para realizar esta operação."));
}

QTEST_GUILESS_MAIN(TstServerUsuarios)
#include "tst_server_usuarios.moc"
