#pragma once

class PageRegistry;

// Puts every built screen in the page registry.
void registerScreens(PageRegistry &pages);
