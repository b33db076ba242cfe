#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

class AuthStore;
class ListState;
class NotificationStore;
class QWidget;
class Theme;
struct PageServices;

// What a screen is given when it is built.
struct PageContext
{
    // Switches pages; given to the screens that navigate themselves.
    std::function<void(const QString &)> navigate;
    AuthStore &auth;
    NotificationStore &notifications;
    Theme &theme;
    PageServices &services;
    // The list position of a screen, kept while the interface runs.
    std::function<ListState &(const QString &screen)> listState;
};

// Page name to screen, with the permission some pages require. A page whose
// screen is not built yet shows a placeholder.
class PageRegistry
{
public:
    using Factory = std::function<QWidget *(const PageContext &)>;

    struct Page
    {
        QString name;
        std::optional<std::pair<QString, QString>> requiredPermission; // module, page
        bool navigatesItself = false;
        Factory create;
    };

    PageRegistry();

    const Page *find(const QString &name) const;
    void setScreen(const QString &name, Factory create);

private:
    QList<Page> m_pages;
};
