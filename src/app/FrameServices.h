#pragma once

#include "app/Question.h"

#include <QByteArray>

#include <functional>

class AuthStore;
class FrameNavigation;
class ListState;
class NotificationStore;
class LocalCatalog;
class Outbox;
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
    // The signed-in user's writes kept for the server, shown in the header.
    Outbox &outbox;
    // Brings the whole interface back to its start state.
    std::function<void()> reloadInterface;
    std::function<ListState &(const QString &screen)> listState;
    // Opens the order entry on a refused order kept for the server, for the
    // user to correct it.
    std::function<void(const QByteArray &key)> correctWrite;
    // Puts a yes-or-no question to the user (a dialog in the program).
    Question::Ask ask;
    // The counter's copy of what orders need, when there is one: the notice
    // says how old it is while the server is away.
    const LocalCatalog *localCopy = nullptr;
};
