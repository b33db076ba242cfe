#pragma once

#include <QUrl>

#include <functional>

// Hands outside links (web, e-mail and phone addresses) to the system, which
// opens them with the user's default application. Other addresses are refused,
// so that a link in a record can never start a program or open a local file.
class LinkOpener
{
public:
    using SystemOpener = std::function<bool(const QUrl &)>;

    // The opener defaults to QDesktopServices; tests pass their own.
    explicit LinkOpener(SystemOpener opener = {});

    static bool isOutsideLink(const QUrl &url);
    // True when the address was handed to the system.
    bool open(const QUrl &url) const;

private:
    SystemOpener m_opener;
};
