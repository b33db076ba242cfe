/*
 * Holds the screen table and looks pages up by exact name with a linear scan.
 */
#include "app/PageRegistry.h"

PageRegistry::PageRegistry(QList<Screen> screens)
    : m_screens(std::move(screens))
{
}

const Screen *PageRegistry::find(const QString &name) const
{
    for (const Screen &screen : m_screens) {
        // The first match wins, and the pointer returned points into m_screens.
        if (screen.page == name)
            return &screen;
    }
    return nullptr;
}

void PageRegistry::setFactory(const QString &name, Screen::Factory create)
{
    for (Screen &screen : m_screens) {
        // An unknown name changes nothing.
        if (screen.page == name)
            screen.create = std::move(create);
    }
}
