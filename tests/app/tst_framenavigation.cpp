/*
 * Checks how FrameNavigation turns a session store's user permissions and a screen table into
 * visible pages, menu groups and a current page. Each test builds a fixed table with menuScreens
 * and users with userWith, and sets the user on the store directly. The fixture points at port 1,
 * so no server takes part. The tests cover which access flags list a page, and how the start page
 * follows the Dashboard permission when the store's user changes after the navigation is built.
 * They also cover the numbered and cycling shortcuts over the visible list.
 */
#include "SessionFixture.h"
#include "app/FrameNavigation.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Only the page name and its access flag matter here; the other fields stay zero or empty.
Pagina page(const QString &name, const QString &flag = QStringLiteral("E"))
{
    return {0, 0, QString(), name, flag};
}

// Only page, module and menu are set; the rest of the Screen keeps its defaults.
Screen entry(const QString &page, const QString &module, Screen::Menu menu)
{
    Screen screen;
    screen.page = page;
    screen.module = module;
    screen.menu = menu;
    return screen;
}

// The menu part of a screen table: the navigation reads nothing else.
QList<Screen> menuScreens()
{
    const QString accessControl = QStringLiteral("Access Control");
    const QString wash = QStringLiteral("Wash");
    // Dashboard may be listed or be the start page, while Início and Configurações are hidden from
    // the menu but still reachable with navigate.
    QList<Screen> screens{entry(QStringLiteral("Dashboard"), accessControl, Screen::Menu::ListedOrStart),
                          entry(QStringLiteral("Início"), accessControl, Screen::Menu::Hidden),
                          entry(QStringLiteral("Usuários"), accessControl, Screen::Menu::Listed)};
    // The eight Wash pages, in the order the administrator row expects them in the visible list.
    for (const char *page : {"Clientes", "Novo Pedido", "Pedidos", "Produtos", "Tabelas de Preço",
                             "Painel de Produção", "Conferência", "Pagamentos"})
        screens.append(entry(QString::fromUtf8(page), wash, Screen::Menu::Listed));
    screens.append(entry(QStringLiteral("Configurações"), accessControl, Screen::Menu::Hidden));
    return screens;
}

// The module names match the screens' module strings: Access Control with code 1, Wash with code
// 2.
SessionUser userWith(const QList<Pagina> &accessControl, const QList<Pagina> &wash)
{
    return {QJsonValue(1),
            QStringLiteral("Ana"),
            QStringLiteral("ana"),
            QString(),
            {{1, QStringLiteral("Access Control"), accessControl}, {2, QStringLiteral("Wash"), wash}}};
}

} // namespace

// The menu, start page and page shortcuts for several permission trees. The
// store is fed directly; its server is never called.
class TestFrameNavigation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void menuFollowsPermissions_data();
    void menuFollowsPermissions();
    void startPageFollowsTheDashboardPermission();
    void numberedAndCyclingShortcuts();
};

void TestFrameNavigation::menuFollowsPermissions_data()
{
    QTest::addColumn<SessionUser>("user");
    QTest::addColumn<QStringList>("visible");
    QTest::addColumn<QString>("start");

    QTest::newRow("administrator")
        << userWith({page(QStringLiteral("Dashboard")), page(QStringLiteral("Usuários"))},
                    {page(QStringLiteral("Clientes")), page(QStringLiteral("Novo Pedido")),
                     page(QStringLiteral("Pedidos")), page(QStringLiteral("Produtos")),
                     page(QStringLiteral("Tabelas de Preço")), page(QStringLiteral("Painel de Produção")),
                     page(QStringLiteral("Conferência")), page(QStringLiteral("Pagamentos"))})
        << QStringList{QStringLiteral("Dashboard"),        QStringLiteral("Usuários"),
                       QStringLiteral("Clientes"),         QStringLiteral("Novo Pedido"),
                       QStringLiteral("Pedidos"),          QStringLiteral("Produtos"),
                       QStringLiteral("Tabelas de Preço"), QStringLiteral("Painel de Produção"),
                       QStringLiteral("Conferência"),      QStringLiteral("Pagamentos")}
        << QStringLiteral("Dashboard");
    // Flags "Q" and lowercase "y" still list a page, while "N" hides Usuários and Produtos; Wash
    // pages missing from the user are not listed either, and with no Dashboard, Início is listed
    // and becomes the start page.
    QTest::newRow("no dashboard falls back to Início, N pages hidden")
        << userWith({page(QStringLiteral("Usuários"), QStringLiteral("N"))},
                    {page(QStringLiteral("Clientes"), QStringLiteral("Q")),
                     page(QStringLiteral("Pedidos"), QStringLiteral("y")),
                     page(QStringLiteral("Produtos"), QStringLiteral("N"))})
        << QStringList{QStringLiteral("Início"), QStringLiteral("Clientes"), QStringLiteral("Pedidos")}
        << QStringLiteral("Início");
    // A default user has no modules, so only Início is listed and it is the start page.
    QTest::newRow("signed out") << SessionUser() << QStringList{QStringLiteral("Início")}
                                << QStringLiteral("Início");
}

void TestFrameNavigation::menuFollowsPermissions()
{
    QFETCH(SessionUser, user);
    QFETCH(QStringList, visible);
    QFETCH(QString, start);

    SessionFixture session(QStringLiteral("http://127.0.0.1:1"));
    // The signed-out row never sets a user, so the store keeps its initial empty state.
    if (!user.lstModulos.isEmpty())
        session.store.setUser(user);
    FrameNavigation navigation(session.store, menuScreens());
    QCOMPARE(navigation.visiblePages(), visible);
    QCOMPARE(navigation.currentPage(), start);
    // Group titles stay even when all their entries are hidden.
    QCOMPARE(navigation.menu().size(), 2);
    QCOMPARE(navigation.menu()[0].title, QStringLiteral("Access Control"));
    QCOMPARE(navigation.menu()[1].title, QStringLiteral("Wash"));
}

void TestFrameNavigation::startPageFollowsTheDashboardPermission()
{
    SessionFixture session(QStringLiteral("http://127.0.0.1:1"));
    const SessionUser withDashboard =
        userWith({page(QStringLiteral("Dashboard"))}, {page(QStringLiteral("Clientes"))});
    session.store.setUser(withDashboard);
    FrameNavigation navigation(session.store, menuScreens());
    QCOMPARE(navigation.currentPage(), QStringLiteral("Dashboard"));

    // A sync takes the permission away: Dashboard becomes Início, and back.
    session.store.setUser(userWith({page(QStringLiteral("Dashboard"), QStringLiteral("N"))},
                                   {page(QStringLiteral("Clientes"))}));
    // The same navigation object follows each setUser without being rebuilt: with a current
    // Dashboard and an "N" flag, it falls back to Início, which then heads the visible list.
    QCOMPARE(navigation.currentPage(), QStringLiteral("Início"));
    QCOMPARE(navigation.visiblePages().constFirst(), QStringLiteral("Início"));
    session.store.setUser(withDashboard);
    QCOMPARE(navigation.currentPage(), QStringLiteral("Dashboard"));

    // Other pages stay whatever happens to the permission.
    navigation.navigate(QStringLiteral("Clientes"));
    // With Clientes current, dropping the Dashboard entry altogether leaves the current page
    // alone; only a current Dashboard falls back.
    session.store.setUser(userWith({}, {page(QStringLiteral("Clientes"))}));
    QCOMPARE(navigation.currentPage(), QStringLiteral("Clientes"));
}

void TestFrameNavigation::numberedAndCyclingShortcuts()
{
    SessionFixture session(QStringLiteral("http://127.0.0.1:1"));
    session.store.setUser(userWith({page(QStringLiteral("Dashboard"))},
                                   {page(QStringLiteral("Clientes")), page(QStringLiteral("Pedidos")),
                                    page(QStringLiteral("Pagamentos"))}));
    FrameNavigation navigation(session.store, menuScreens());
    // The four pages are Dashboard, Clientes, Pedidos and Pagamentos, in that order.
    QCOMPARE(navigation.visiblePages().size(), 4);

    // Numbers count from 1 over the visible list: 5 is past the four pages, so the call fails and
    // Dashboard stays; 4 opens Pagamentos.
    QVERIFY(!navigation.openNumbered(5));
    QCOMPARE(navigation.currentPage(), QStringLiteral("Dashboard"));
    QVERIFY(navigation.openNumbered(4));
    QCOMPARE(navigation.currentPage(), QStringLiteral("Pagamentos"));
    // Next from the last page wraps to the first, and previous from the first wraps back to the
    // last.
    QVERIFY(navigation.openNext());
    QCOMPARE(navigation.currentPage(), QStringLiteral("Dashboard"));
    QVERIFY(navigation.openPrevious());
    QCOMPARE(navigation.currentPage(), QStringLiteral("Pagamentos"));

    navigation.navigate(QStringLiteral("Configurações"));
    // The spy starts after navigate, so it counts only what openNext emits: Configurações is
    // hidden, so cycling from it fails and emits nothing.
    QSignalSpy changes(&navigation, &FrameNavigation::currentPageChanged);
    QVERIFY(!navigation.openNext());
    QCOMPARE(changes.size(), 0);
}

// No application window or widgets are needed, so a GUI-less main is enough.
QTEST_GUILESS_MAIN(TestFrameNavigation)
#include "tst_framenavigation.moc"
