#include "host/ClientServices.h"

#include "api/ApiError.h"
#include "api/FirstRecord.h"
#include "app/AppLog.h"
#include "host/ScreenTable.h"
#include "services/OutboxRecords.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QNetworkCookieJar>
#include <QNetworkInformation>
#include <QPalette>
#include <QUrl>
#include <QWindow>

namespace {

// Qt 6.4 has no colour-scheme query; the desktop's own palette, read before
// the theme replaces it, tells whether the user runs a dark desktop.
bool systemPrefersDark()
{
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

// Any answer at all says the server is there.
QCoro::Task<bool> probeServer(HttpTransport &transport, QUrl address)
{
    try {
        co_await transport.fetchWithTimeout(HttpRequest::make("GET", address), 5000);
        co_return true;
    } catch (const ApiError &) {
        co_return false;
    }
}

} // namespace

ClientServices::ClientServices(KeyValueStore &localStorage, HttpTransport &transport,
                               QApplication &application, const Settings &settings,
                               std::function<void()> restart)
    : m_restartInterface(std::move(restart))
    , m_outboxDirectory(settings.outboxDirectory)
    , m_keepCopy(settings.counterCopy)
    , localStore(localStorage)
    , config(settings.baseUrl)
    , authService(transport, config, localStorage, settings.sessionTimeoutMs)
    , auth(authService, localStorage)
    , renewal(authService, auth, [this] { restartInterface(); })
    , http(transport, renewal, config.getUrl(QString()))
    , storage(http, config)
    , outbox(http)
    , counterCopy(http, config)
    , reach(transport, [&transport, address = QUrl(config.getUrl(QString()))] { return probeServer(transport, address); })
    , notifications(localStorage)
    , themeStore(localStorage, systemPrefersDark)
    , theme(themeStore, application)
    , plainLabels(application)
    , accessibleNames(application)
    , dialogBackdrop(application)
    , permissionSync(auth, authService, settings.syncTiming)
    , clientes(http, config, cache, outbox)
    , clienteCache(clientes)
    , produtos(http, config, cache)
    , tabelasPreco(http, config, cache)
    , empresaConfig(http, config)
    , pagamentos(http, config, outbox)
    , pedidos(http, config, cache, outbox)
    , etapas(http, config, cache)
    , pedidoDrafts(http, config)
    , dashboard(http, config)
    , pictures(settings.sessionTimeoutMs)
    , usuarios(http, config, cache)
    , permissoes(http, config)
    , cepTransport(new QNetworkCookieJar, settings.sessionTimeoutMs)
    , cep(cepTransport, settings.cepUrl.isEmpty() ? settings.baseUrl : settings.cepUrl)
    , pages(screenTable(*this))
    , icons(screenIcons(pages.screens()))
{
    // Signing out takes the notifications and every cached answer with it.
    QObject::connect(&auth, &AuthStore::signedOut, &notifications, &NotificationStore::endOwner);
    QObject::connect(&auth, &AuthStore::signedOut, &cache, &RequestCache::clear);
    // The company's record and its customers are the signed-in company's:
    // the next sign-in may be to another.
    QObject::connect(&auth, &AuthStore::signedOut, &cache, [this] {
        empresaConfig.clearCache();
        clienteCache.clear();
    });
    // A read still on its way when the user signs out is answered 401; it must
    // not force a second sign-out and a restart that forgets the current page.
    QObject::connect(&auth, &AuthStore::signedOut, &cache, [this] { http.resetForcedSignOut(); });
    // Back at the window, or back online: what screens show is refreshed.
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, &cache, [this](QWindow *window) {
        if (window)
            cache.refetchStaleOnScreen();
    });
    QObject::connect(&reach, &ServerReach::backOnline, &cache, &RequestCache::refetchStaleOnScreen);
    // Writes whose outcome was left unknown go again as soon as the server answers.
    QObject::connect(&reach, &ServerReach::backOnline, &outbox, [this] { outbox.flush(); });
    QObject::connect(&auth, &AuthStore::changed, &outbox, [this] { followOutbox(); });
    // What a write done in the background changed is read again where shown.
    QObject::connect(&outbox, &Outbox::settled, &cache, [this](const OutboxEntry &entry, const QJsonValue &answer) {
        if (entry.kind == QLatin1String("cliente") || entry.kind == QLatin1String("saldo"))
            cache.invalidate(ClienteService::listsKey());
        else
            pedidos.invalidateLists();
        // A customer made from this counter is found in its copy at once.
        if (entry.kind == QLatin1String("cliente") && counterCopy.isOpen()) {
            try {
                counterCopy.keep(Cliente::fromJson(firstRecord(answer).toObject()));
            } catch (const ApiError &) {
            }
        }
    });
    // Orders and payments kept while the server was away take the ids of the
    // customers and orders made before them.
    outbox.setRecordId(&outboxRecordId);
    const OfflineReads offline{&reach, &counterCopy};
    // The copy follows the server while it answers: at sign-in, now and
    // then, and as soon as it is back.
    m_copyRefresh.setInterval(std::chrono::minutes(10));
    QObject::connect(&m_copyRefresh, &QTimer::timeout, &cache, [this] {
        if (reach.isReachable())
            refreshCopy();
    });
    QObject::connect(&reach, &ServerReach::backOnline, &cache, [this] { refreshCopy(); });
    clientes.setOfflineReads(offline);
    produtos.setOfflineReads(offline);
    tabelasPreco.setOfflineReads(offline);
    pedidos.setOfflineReads(offline);
    followOutbox();
    // The system's word that the network is back matters once the server was
    // found away. Its backend is a plugin that brings GLib, GIO and D-Bus with
    // it (a few megabytes), so it is loaded then, not at start.
    QObject::connect(&reach, &ServerReach::changed, &cache, [this] {
        if (!reach.isReachable())
            watchNetwork();
    });
}

void ClientServices::watchNetwork()
{
    if (m_watchingNetwork)
        return;
    m_watchingNetwork = true;
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return;
    QObject::connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, &cache,
                     [this](QNetworkInformation::Reachability reachability) {
                         if (reachability == QNetworkInformation::Reachability::Online)
                             cache.refetchStaleOnScreen();
                     });
}

void ClientServices::followOutbox()
{
    const std::optional<SessionUser> &user = auth.user();
    if (!auth.isAuthenticated() || !user) {
        // Kept in its file for the same user's next sign-in.
        outbox.close();
        counterCopy.close();
        m_copyRefresh.stop();
        m_outboxOwner.clear();
        return;
    }
    const QString owner = auth.codigoEmpresa().trimmed().toLower() + QLatin1Char('\n') + user->username.trimmed().toLower();
    if (owner == m_outboxOwner && outbox.isOpen())
        return;
    m_outboxOwner = owner;
    QString file;
    if (!m_outboxDirectory.isEmpty() && QDir().mkpath(m_outboxDirectory)) {
        // Named by a digest: company codes and user names never make a path.
        const QByteArray digest = QCryptographicHash::hash(owner.toUtf8(), QCryptographicHash::Sha256).toHex();
        file = QDir(m_outboxDirectory).filePath(QStringLiteral("envios-%1.sqlite").arg(QString::fromLatin1(digest)));
    }
    if (!outbox.open(file))
        qCWarning(lcApp).noquote() << "Não foi possível abrir os envios guardados em" << file;
    if (!m_keepCopy)
        return;
    if (!counterCopy.open(file.isEmpty() ? QStringLiteral(":memory:") : file))
        qCWarning(lcApp).noquote() << "Não foi possível abrir a cópia local em" << file;
    m_copyRefresh.start();
    refreshCopy();
}

QCoro::Task<> ClientServices::refreshCopy()
{
    if (!counterCopy.isOpen())
        co_return;
    try {
        co_await counterCopy.refresh();
    } catch (const ApiError &error) {
        qCWarning(lcApp).noquote() << "Cópia local não atualizada:" << error.message();
    }
}

void ClientServices::resetToStart()
{
    http.resetForcedSignOut();
    cache.clear();
    empresaConfig.clearCache();
    auth.reloadFromStorage();
    notifications.reloadFromStorage();
}
