/*
 * Registers the Clientes page, built from a page context alone, in the registry.
 */
#include "host/Screens.h"

#include "app/PageRegistry.h"
#include "pages/clientes/ClientesPage.h"

void registerScreens(PageRegistry &pages)
{
    pages.setScreen(QStringLiteral("Clientes"), [](const PageContext &context) { return new ClientesPage(context); });
}
