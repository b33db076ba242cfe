/*
 * Holds the current page and a menu built from the signed-in user's permissions in AuthStore. The
 * constructor keeps only screens that have a menu entry, builds the menu, and opens the dashboard
 * or the start page depending on whether the dashboard is permitted. Each AuthStore change
 * recomputes the menu and, when dashboard access flips, moves between those two pages. The
 * numbered and next/previous shortcuts all work over the flattened list from visiblePages.
 */
#include "app/FrameNavigation.h"

#include "session/AuthStore.h"

namespace {
const QString kAccessControl = QStringLiteral("Access Control");
} // namespace

FrameNavigation::FrameNavigation(const AuthStore &store, const QList<Screen> &screens, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_dashboardPermitted(dashboardPermitted())
{
    for (const Screen &screen : screens) {
        if (screen.menu != Screen::Menu::Hidden)
            m_menuScreens.append(screen);
    }
    m_currentPage = m_dashboardPermitted ? dashboard : startPage;
    m_menu = computeMenu();
    connect(&m_store, &AuthStore::changed, this, &FrameNavigation::permissionsChanged);
}

QStringList FrameNavigation::visiblePages() const
{
    QStringList pages;
    for (const MenuGroup &group : m_menu) {
        for (const MenuEntry &entry : group.entries)
            pages.append(entry.label);
    }
    return pages;
}

void FrameNavigation::navigate(const QString &page)
{
    m_currentPage = page;
    Q_EMIT currentPageChanged(page);
}

bool FrameNavigation::openNumbered(int number)
{
    const QStringList pages = visiblePages();
    if (number < 1 || number > pages.size())
        return false;
    navigate(pages.at(number - 1));
    return true;
}

bool FrameNavigation::openNext()
{
    return step(1);
}

bool FrameNavigation::openPrevious()
{
    return step(-1);
}

void FrameNavigation::setSidebarCollapsed(bool collapsed)
{
    if (m_sidebarCollapsed == collapsed)
        return;
    m_sidebarCollapsed = collapsed;
    Q_EMIT sidebarCollapsedChanged(collapsed);
}

void FrameNavigation::permissionsChanged()
{
    const QList<MenuGroup> menu = computeMenu();
    // MenuGroup's defaulted == compares titles and entries, so menuChanged fires only on a real
    // difference.
    if (menu != m_menu) {
        m_menu = menu;
        Q_EMIT menuChanged();
    }
    const bool permitted = dashboardPermitted();
    if (permitted == m_dashboardPermitted)
        return;
    m_dashboardPermitted = permitted;
    // Only the dashboard and the start page swap; any other current page is left alone.
    if (!permitted && m_currentPage == dashboard)
        navigate(startPage);
    else if (permitted && m_currentPage == startPage)
        navigate(dashboard);
}

QList<MenuGroup> FrameNavigation::computeMenu() const
{
    QList<MenuGroup> groups;
    for (const Screen &screen : m_menuScreens) {
        // A new group starts whenever the module differs from the previous screen's. Modules A, A,
        // B, A give three groups titled A, B, A. A group can also end up with no entries.
        if (groups.isEmpty() || groups.constLast().title != screen.module)
            groups.append(MenuGroup{screen.module, {}});
        if (m_store.hasPermission(screen.module, screen.page))
            groups.last().entries.append({screen.page, screen.module, screen.page});
        else if (screen.menu == Screen::Menu::ListedOrStart)
            groups.last().entries.append({startPage, screen.module, screen.page});
    }
    return groups;
}

bool FrameNavigation::dashboardPermitted() const
{
    return m_store.hasPermission(kAccessControl, dashboard);
}

bool FrameNavigation::step(int delta)
{
    const QStringList pages = visiblePages();
    const qsizetype index = pages.indexOf(m_currentPage);
    if (index < 0 || pages.isEmpty())
        return false;
    // Adding the size before the modulo keeps the index non-negative. With 4 pages, index 0 and
    // delta -1 give (0 - 1 + 4) % 4 = 3, the last page.
    navigate(pages.at((index + delta + pages.size()) % pages.size()));
    return true;
}
