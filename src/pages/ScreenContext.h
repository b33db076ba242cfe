#pragma once

#include <QString>
#include <functional>

class AuthStore;
class ListState;
class NotificationStore;
class PageIcons;
class Theme;
class Toaster;

// What the frame gives every screen it builds. The services a screen reads
// and writes through are not here: each screen's factory hands it only its own.
struct ScreenContext
{
    // Switches pages; screens that navigate themselves use it.
    std::function<void(const QString &)> navigate;
    AuthStore &auth;
    NotificationStore &notifications;
    Theme &theme;
    // The window's toasts; they outlive the screen that raised them.
    Toaster &toaster;
    // The screen's own list position, kept while the interface runs.
    ListState &listState;
    const PageIcons &icons;
};
