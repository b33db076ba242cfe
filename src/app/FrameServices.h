#pragma once

#include <functional>

class AuthStore;
class FrameNavigation;
class ListState;
class NotificationStore;
class PageRegistry;
class PermissionSync;
class Theme;
struct PageServices;

// What the frame's widgets share; all of it outlives the frame.
struct FrameServices
{
    AuthStore &auth;
    NotificationStore &notifications;
    Theme &theme;
    FrameNavigation &navigation;
    const PageRegistry &pages;
    PermissionSync &permissionSync;
    // Brings the whole interface back to its start state.
    std::function<void()> reloadInterface;
    PageServices &pageServices;
    std::function<ListState &(const QString &screen)> listState;
};
