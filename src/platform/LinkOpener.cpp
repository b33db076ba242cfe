/*
 * Checks each address's scheme and passes only valid http, https, mailto and tel ones to the
 * opener, which is QDesktopServices::openUrl unless another was given.
 */
#include "platform/LinkOpener.h"

#include <QDesktopServices>

LinkOpener::LinkOpener(SystemOpener opener)
    : m_opener(opener ? std::move(opener) : SystemOpener(&QDesktopServices::openUrl))
{
}

bool LinkOpener::isOutsideLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto")
            || scheme == QLatin1String("tel"));
}

bool LinkOpener::open(const QUrl &url) const
{
    // The opener is never called for a refused address.
    return isOutsideLink(url) && m_opener(url);
}
