/*
 * Tests the page permission rules: name normalisation, the access level usePagePermissions derives
 * from a user's modules, the module and page checks on AuthStore, and a PagePermissions object
 * that follows the store. Every store here gets its user only through setUser, so no request is
 * made. Levels map to capabilities this way: E allows everything, Q only viewing, and N nothing.
 */
#include "api/ApiConfig.h"
#include "api/HttpTransport.h"
#include "platform/MemoryKeyValueStore.h"
#include "session/AuthService.h"
#include "session/AuthStore.h"
#include "session/NameNormalizer.h"
#include "session/PagePermissions.h"

#include <QNetworkCookieJar>
#include <QTest>

class TestPagePermissions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void namesAreNormalised_data();
    void namesAreNormalised();
    void pageAccess_data();
    void pageAccess();
    void moduleOnlyPermissionIgnoresFlags();
    void accessFollowsTheStore();
};

namespace {

// Builds a page whose two codes are 0; the controller name defaults to empty, so only the page
// name can match.
Pagina page(const QString &name, const QString &flag, const QString &controller = {})
{
    return {0, 0, controller, name, flag};
}

// A user with id 1 and no email, holding the given modules.
SessionUser userWith(QList<Modulo> modules)
{
    return {QJsonValue(1), QStringLiteral("Ana"), QStringLiteral("ana"), QString(), std::move(modules)};
}

// A store fed by setUser only; its service points at no server and is never called.
struct StoreFixture
{
    MemoryKeyValueStore storage;
    HttpTransport transport{new QNetworkCookieJar, 1000};
    ApiConfig config{QStringLiteral("http://127.0.0.1:1")};
    AuthService service{transport, config, storage, 1000};
    AuthStore store{service, storage};
};

} // namespace

// normalizeName lower-cases, removes all whitespace including tabs, and strips accents, so the
// composed and decomposed forms of a letter give the same result.
void TestPagePermissions::namesAreNormalised_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("accents and spaces") << QStringLiteral("Tabelas de Preço") << QStringLiteral("tabelasdepreco");
    QTest::newRow("no accents") << QStringLiteral("tabelas de preco") << QStringLiteral("tabelasdepreco");
    QTest::newRow("joined capitals") << QStringLiteral("TabelasDePreco") << QStringLiteral("tabelasdepreco");
    QTest::newRow("doubled and surrounding spaces") << QStringLiteral("  Painel  de\tProdução ")
                                                    << QStringLiteral("paineldeproducao");
    // Here the e is followed by a separate combining circumflex, which must be dropped as well.
    QTest::newRow("composed and decomposed") << QStringLiteral("Confere\u0302ncia") << QStringLiteral("conferencia");
    // A null name normalises to an empty result.
    QTest::newRow("empty") << QString() << QString();
}

void TestPagePermissions::namesAreNormalised()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(normalizeName(name), expected);
}

// Each row gives a module list, the module and page asked about, and the expected level. A
// lower-case e counts as E, Y becomes view-only Q, and an empty flag or N gives N.
void TestPagePermissions::pageAccess_data()
{
    QTest::addColumn<QList<Modulo>>("modules");
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("pageName");
    QTest::addColumn<QString>("level");

    const QString wash = QStringLiteral("Wash");
    const QString clientes = QStringLiteral("Clientes");
    QTest::newRow("flag e counts as E") << QList<Modulo>{{1, wash, {page(clientes, QStringLiteral("e"))}}} << wash << clientes
                                        << QStringLiteral("E");
    QTest::newRow("Y gives view only") << QList<Modulo>{{1, wash, {page(clientes, QStringLiteral("Y"))}}} << wash << clientes
                                       << QStringLiteral("Q");
    QTest::newRow("N gives nothing") << QList<Modulo>{{1, wash, {page(clientes, QStringLiteral("N"))}}} << wash << clientes
                                     << QStringLiteral("N");
    QTest::newRow("empty flag gives nothing") << QList<Modulo>{{1, wash, {page(clientes, QString())}}} << wash << clientes
                                              << QStringLiteral("N");
    // Module and page names are compared after normalisation, so surrounding spaces, accents and
    // joined capitals do not matter.
    QTest::newRow("names match whatever their accents and spaces")
        << QList<Modulo>{{1, QStringLiteral(" wash "), {page(QStringLiteral("Tabelas de Preco"), QStringLiteral("E"))}}}
        << wash << QStringLiteral("TabelasDePreço") << QStringLiteral("E");
    // A page can match through its controller name even when its own name differs.
    QTest::newRow("controller name matches the page")
        << QList<Modulo>{{1, wash, {page(QStringLiteral("Cadastro"), QStringLiteral("E"), clientes)}}} << wash << clientes
        << QStringLiteral("E");
    // Pages in a module with the matching name come first, so their Q beats an E in an unrelated
    // module. When a second module has the same name, it is searched too, and its E wins over the
    // first one's Q.
    QTest::newRow("own module Q wins over E in a later module")
        << QList<Modulo>{{1, wash, {page(clientes, QStringLiteral("Q"))}},
                         {2, QStringLiteral("Outros"), {page(clientes, QStringLiteral("E"))}}}
        << wash << clientes << QStringLiteral("Q");
    QTest::newRow("a later module named Wash too can give E")
        << QList<Modulo>{{1, wash, {page(clientes, QStringLiteral("Q"))}}, {2, wash, {page(clientes, QStringLiteral("E"))}}}
        << wash << clientes << QStringLiteral("E");
    // Other modules are searched only when no module with the matching name gives the page.
    QTest::newRow("any module when the own one has nothing")
        << QList<Modulo>{{1, QStringLiteral("Outros"), {page(clientes, QStringLiteral("E"))}}} << wash << clientes
        << QStringLiteral("E");
    QTest::newRow("no such page") << QList<Modulo>{{1, wash, {page(QStringLiteral("Pedidos"), QStringLiteral("E"))}}}
                                  << wash << clientes << QStringLiteral("N");
}

void TestPagePermissions::pageAccess()
{
    QFETCH(QList<Modulo>, modules);
    QFETCH(QString, module);
    QFETCH(QString, pageName);
    QFETCH(QString, level);

    // A new fixture for each row, because the store keeps the user it was given.
    StoreFixture fixture;
    fixture.store.setUser(userWith(modules));
    const PageAccess access = usePagePermissions(fixture.store, module, pageName);
    QCOMPARE(access.accessLevel, level);
    // Any level except N can view; only E can add, edit and delete.
    QCOMPARE(access.canView, level != QLatin1String("N"));
    QCOMPARE(access.canAdd, level == QLatin1String("E"));
    QCOMPARE(access.canEdit, level == QLatin1String("E"));
    QCOMPARE(access.canDelete, level == QLatin1String("E"));
}

void TestPagePermissions::moduleOnlyPermissionIgnoresFlags()
{
    StoreFixture fixture;
    // With no user, the module check fails and the page access equals a default PageAccess.
    QVERIFY(!fixture.store.hasPermission(QStringLiteral("Wash")));
    QCOMPARE(usePagePermissions(fixture.store, QStringLiteral("Wash"), QStringLiteral("Clientes")), PageAccess());

    fixture.store.setUser(userWith({{1, QStringLiteral("Wash"), {page(QStringLiteral("Clientes"), QStringLiteral("N"))}}}));
    // Once the user has the module, the module-only check passes in any case of letters, even
    // though the module's only page has flag N. The page check fails, and so does an empty module
    // name.
    QVERIFY(fixture.store.hasPermission(QStringLiteral("wash")));
    QVERIFY(!fixture.store.hasPermission(QStringLiteral("Wash"), QStringLiteral("Clientes")));
    QVERIFY(!fixture.store.hasPermission(QString(), QStringLiteral("Clientes")));
    QVERIFY(fixture.store.canAccessModule(QStringLiteral("Wash")));
    // Clientes is a page name here and its flag is N, so it gives no module access.
    QVERIFY(!fixture.store.canAccessModule(QStringLiteral("Clientes")));
}

void TestPagePermissions::accessFollowsTheStore()
{
    StoreFixture fixture;
    // Created before any user exists, so it starts without view access.
    PagePermissions permissions(fixture.store, QStringLiteral("Wash"), QStringLiteral("Pagamentos"));
    QVERIFY(!permissions.access().canView);
    int changes = 0;
    // Counts accessChanged emissions: one when the user is set and one when the user is cleared.
    connect(&permissions, &PagePermissions::accessChanged, this, [&changes] { ++changes; });

    fixture.store.setUser(userWith({{1, QStringLiteral("Wash"), {page(QStringLiteral("Pagamentos"), QStringLiteral("E"))}}}));
    QVERIFY(permissions.access().canDelete);
    // A page name is accepted as a module here because that page grants E.
    QVERIFY(fixture.store.canAccessModule(QStringLiteral("Pagamentos")));
    fixture.store.setUser(std::nullopt);
    QVERIFY(!permissions.access().canView);
    QCOMPARE(changes, 2);
}

QTEST_GUILESS_MAIN(TestPagePermissions)
#include "tst_pagepermissions.moc"
