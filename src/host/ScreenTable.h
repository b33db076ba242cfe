#pragma once

#include "app/Screen.h"

#include <QHash>
#include <QList>

class ClientServices;

// Every screen of the program, one row each: page name, menu group, icon,
// menu placement (the menu order gives the Ctrl+n position), the permission
// checked before showing it, and the factory that hands the screen only the
// services it uses. Adding a screen is a row here and a folder in pages/.
QList<Screen> screenTable(ClientServices &services);

// The icon of each screen by page name.
QHash<QString, QString> screenIcons(const QList<Screen> &screens);
