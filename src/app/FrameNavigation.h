#pragma once

#include "app/Screen.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class AuthStore;

struct MenuEntry
{
    QString label; // also the page it opens
    QString module;
    QString page;
    bool operator==(const MenuEntry &) const = default;
};

struct MenuGroup
{
    QString title;
    QList<MenuEntry> entries; // the visible ones
    bool operator==(const MenuGroup &) const = default;
};

// Which page is current, what the menu shows for the signed-in user's
// permissions, and the page-switching shortcuts over the visible pages.
class FrameNavigation final : public QObject
{
    Q_OBJECT

public:
    static inline const QString dashboard = QStringLiteral("Dashboard");
    static inline const QString startPage = QStringLiteral("Início");
    static inline const QString settingsPage = QStringLiteral("Configurações");

    // The menu lists the screens of the table that have a menu entry, in table order.
    FrameNavigation(const AuthStore &store, const QList<Screen> &screens, QObject *parent = nullptr);

    const QString &currentPage() const { return m_currentPage; }
    const QList<MenuGroup> &menu() const { return m_menu; }
    // The visible menu entries in menu order; the numbered shortcuts use it.
    QStringList visiblePages() const;

    void navigate(const QString &page);
    // Ctrl+n: the n-th visible page, when there is one.
    bool openNumbered(int number);
    // Ctrl+Tab and Ctrl+Shift+Tab, wrapping around; nothing when the current
    // page is not in the visible list.
    bool openNext();
    bool openPrevious();

    bool sidebarCollapsed() const { return m_sidebarCollapsed; }
    void setSidebarCollapsed(bool collapsed);

Q_SIGNALS:
    void currentPageChanged(const QString &page);
    void menuChanged();
    void sidebarCollapsedChanged(bool collapsed);

private:
    void permissionsChanged();
    QList<MenuGroup> computeMenu() const;
    bool dashboardPermitted() const;
    bool step(int delta);

    const AuthStore &m_store;
    QList<Screen> m_menuScreens;
    QString m_currentPage;
    QList<MenuGroup> m_menu;
    bool m_dashboardPermitted = false;
    bool m_sidebarCollapsed = false;
};
