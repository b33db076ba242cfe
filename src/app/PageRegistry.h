#pragma once

#include "app/Screen.h"

#include <QList>

// Page name to screen, from the screen table.
class PageRegistry
{
public:
    explicit PageRegistry(QList<Screen> screens);

    const Screen *find(const QString &name) const;
    const QList<Screen> &screens() const { return m_screens; }
    // Builds a page with another factory: where a test stands in a screen of its own.
    void setFactory(const QString &name, Screen::Factory create);

private:
    QList<Screen> m_screens;
};
