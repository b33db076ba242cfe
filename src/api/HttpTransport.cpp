/*
 * Turns an HttpRequest into a Qt network request, runs it under a single-shot timer, and reports
 * the outcome as an HttpReply or one ApiError. The access manager holds the cookie jar and does
 * not delete replies itself. Each reply is owned by a unique_ptr that releases it with
 * deleteLater() when the coroutine ends. m_inFlight counts coroutines between sending and
 * finishing. The answered() and unanswered() signals tell listeners whether the server was
 * reached. Certificate errors are only recorded, so Qt ends the handshake and the recorded list
 * chooses the message.
 */
#include "api/HttpTransport.h"

#include "api/ApiError.h"

#include <QCoroNetworkReply>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QPointer>
#include <QScopeGuard>
#include <QSslError>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

// Deleter that defers destruction to the event loop instead of deleting the reply inside its own
// signal handling.
struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

// Builds a one-part form with the file under the field name file; the caller parents it to the
// reply, so it lives until the upload ends.
QHttpMultiPart *multipartFor(const UploadFile &file)
{
    auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    QString name = file.name;
    // Quotes and line breaks are stripped so the name cannot end the quoted filename or start a
    // new header line. Example: a"b.txt becomes ab.txt.
    name.remove(QLatin1Char('"')).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"file\"; filename=\"%1\"").arg(name));
    // A file without a type is sent as generic binary data.
    part.setHeader(QNetworkRequest::ContentTypeHeader,
                   file.type.isEmpty() ? QStringLiteral("application/octet-stream") : file.type);
    part.setBody(file.bytes);
    multipart->append(part);
    return multipart;
}

// What the user is told when the server's certificate is refused. A
// certificate may fail several checks at once; the one the user can act on
// (or report) first is told: its dates, then its host, then its issuer.
QString certificateMessage(const QList<QSslError> &errors, const QString &host)
{
    // has() is true when any reported error is one of the listed kinds.
    const auto has = [&errors](std::initializer_list<QSslError::SslError> kinds) {
        return std::any_of(errors.cbegin(), errors.cend(), [&kinds](const QSslError &error) {
            return std::find(kinds.begin(), kinds.end(), error.error()) != kinds.end();
        });
    };
    const QString refused = QStringLiteral(" A conexão foi recusada para proteger seus dados.");
    if (has({QSslError::CertificateExpired}))
        return QStringLiteral("O certificado de segurança do servidor expirou.") + refused;
    if (has({QSslError::CertificateNotYetValid}))
        return QStringLiteral("O certificado de segurança do servidor ainda não é válido.") + refused;
    if (has({QSslError::HostNameMismatch}))
        return QStringLiteral("O certificado de segurança não pertence a este servidor (%1).").arg(host) + refused;
    // Every reason the chain cannot be traced to a trusted root shares one message.
    if (has({QSslError::SelfSignedCertificate, QSslError::SelfSignedCertificateInChain,
             QSslError::UnableToGetLocalIssuerCertificate, QSslError::UnableToVerifyFirstCertificate,
             QSslError::CertificateUntrusted}))
        return QStringLiteral("O certificado de segurança do servidor não vem de uma autoridade confiável.") +
               refused;
    // Any other refusal, such as a revoked certificate, gets the general message.
    return QStringLiteral("O certificado de segurança do servidor é inválido.") + refused;
}

} // namespace

HttpHeaders jsonHeaders()
{
    return {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
}

// With auto-delete off, each reply stays readable after it finishes and is freed once, by the
// unique_ptr in fetchWithTimeout.
HttpTransport::HttpTransport(QNetworkCookieJar *cookieJar, int defaultTimeoutMs, QObject *parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
    , m_defaultTimeoutMs(defaultTimeoutMs)
{
    m_manager->setCookieJar(cookieJar);
    m_manager->setAutoDeleteReplies(false);
}

QCoro::Task<HttpReply> HttpTransport::fetchWithTimeout(HttpRequest request, int timeoutMs)
{
    QUrl url = request.url;
    // Credentials never travel in the address: the session is the cookies alone.
    url.setUserInfo({});
    QNetworkRequest networkRequest(url);
    for (const auto &[name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    // AlwaysNetwork keeps Qt's cache from answering, so each call reaches the server.
    networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);

    QNetworkReply *raw = nullptr;
    // A file wins over a body: with both set, only the multipart form is sent.
    if (request.file) {
        QHttpMultiPart *multipart = multipartFor(*request.file);
        raw = m_manager->sendCustomRequest(networkRequest, request.method, multipart);
        // Parenting the form to the reply frees it together with the reply.
        multipart->setParent(raw);
    } else if (request.body) {
        raw = m_manager->sendCustomRequest(networkRequest, request.method, *request.body);
    } else {
        // Methods that may carry a body announce an empty one, as HTTP/1.1 asks
        // of user agents; some servers refuse such requests otherwise.
        if (request.method == "POST" || request.method == "PUT" || request.method == "PATCH")
            networkRequest.setHeader(QNetworkRequest::ContentLengthHeader, 0);
        raw = m_manager->sendCustomRequest(networkRequest, request.method);
    }
    // From here the reply is freed with deleteLater() on every exit, including the throws below.
    std::unique_ptr<QNetworkReply, DeleteLater> reply(raw);
    ++m_inFlight;
    // The guard lowers the count on every exit, so inFlight() stays exact after failures and
    // time-outs too.
    const auto ended = qScopeGuard([this] { --m_inFlight; });
    // The errors are only noted: never ignored, so the handshake fails and
    // the request is not sent.
    QList<QSslError> certificateErrors;
    QObject::connect(raw, &QNetworkReply::sslErrors, raw,
                     [&certificateErrors](const QList<QSslError> &errors) { certificateErrors = errors; });

    bool timedOut = false;
    QTimer timer;
    timer.setSingleShot(true);
    // Aborting makes the reply finish at once, which resumes the coroutine; the flag tells this
    // apart from a network failure, since an aborted reply has no status either.
    QObject::connect(&timer, &QTimer::timeout, raw, [&timedOut, raw] {
        timedOut = true;
        raw->abort();
    });
    // The timer starts once the request is handed to Qt, so it covers connecting, the handshake
    // and the whole answer.
    timer.start(timeoutMs);

    co_await qCoro(raw).waitForFinished();
    // Stopped so it cannot abort a reply that has already finished.
    timer.stop();

    // The time-out is checked first: its aborted reply also has no status and would otherwise be
    // reported as a transport failure.
    if (timedOut) {
        Q_EMIT unanswered();
        throw ApiError(ApiError::Kind::Timeout,
                       QStringLiteral("Timeout: A requisição demorou mais de %1ms").arg(timeoutMs));
    }

    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status plus recorded certificate errors means the handshake was refused; this case emits
    // neither signal.
    if (!status.isValid() && !certificateErrors.isEmpty())
        throw ApiError(ApiError::Kind::Certificate, certificateMessage(certificateErrors, url.host()));
    // No status and no certificate errors, as with a refused or dropped connection: Qt's
    // errorString() becomes the message, which HttpClient then replaces.
    if (!status.isValid()) {
        Q_EMIT unanswered();
        throw ApiError(ApiError::Kind::Transport, raw->errorString());
    }
    // Any HTTP status counts as answered, even 500; judging the status is left to HttpClient.
    Q_EMIT answered();

    // The whole body is read in one piece after the reply finishes.
    co_return HttpReply{status.toInt(), raw->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray(),
                        raw->readAll()};
}
