/*
 * Downloads picture bytes over its own transport, which starts with a new cookie jar. Any ApiError
 * or non-ok status becomes a logged warning and an empty result.
 */
#include "services/PictureService.h"

#include "api/ApiError.h"
#include "services/ServiceCall.h"

#include <QNetworkCookieJar>

PictureService::PictureService(int timeoutMs)
    : m_transport(new QNetworkCookieJar, timeoutMs)
{
}

QCoro::Task<QByteArray> PictureService::fetch(QString url)
{
    const QUrl address(url);
    // Only valid http or https addresses are requested; anything else returns empty without a
    // request.
    if (!address.isValid() || (address.scheme() != u"http" && address.scheme() != u"https"))
        co_return QByteArray();
    try {
        const HttpReply reply = co_await m_transport.fetchWithTimeout(HttpRequest::make("GET", address));
        if (reply.ok())
            co_return reply.body;
        qCWarning(lcServices) << "Erro ao carregar imagem:" << reply.status;
    } catch (const ApiError &error) {
        qCWarning(lcServices) << "Erro ao carregar imagem:" << error.message();
    }
    co_return QByteArray();
}
