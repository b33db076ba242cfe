#pragma once

#include <functional>

class AuthStore;
class FrameNavigation;
class ListState;
class NotificationStore;
class PageIcons;
class PageRegistry;
class PermissionSync;
class ServerReach;
class Theme;
class Toaster;

// What the frame's widgets share; all of it outlives the frame.
struct FrameServices
{
    AuthStore &auth;
    NotificationStore &notifications;
    Theme &theme;
    FrameNavigation &navigation;
    const PageRegistry &pages;
    const PageIcons &icons;
    // The window's toasts, shared by every screen.
    Toaster &toaster;
    PermissionSync &permissionSync;
    // Whether the server answers, for the notice while it does not.
    ServerReach &reach;
    // Brings the whole interface back to its start state.
    std::function<void()> reloadInterface;
    std::function<ListState &(const QString &screen)> listState;
};
