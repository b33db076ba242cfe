#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

class QWidget;

// What a screen is given when it is built.
struct PageContext
{
    // Switches pages; given to the screens that navigate themselves.
    std::function<void(const QString &)> navigate;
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
