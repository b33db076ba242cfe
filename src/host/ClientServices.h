#pragma once

#include "api/ApiConfig.h"
#include "api/HttpClient.h"
#include "api/HttpTransport.h"
#include "api/Outbox.h"
#include "api/ServerReach.h"
#include "api/StorageService.h"
#include "app/PageRegistry.h"
#include "components/NotificationStore.h"
#include "components/RequestCache.h"
#include "services/CepService.h"
#include "services/ClienteCache.h"
#include "services/ClienteService.h"
#include "services/CounterCopy.h"
#include "services/DashboardService.h"
#include "services/EmpresaConfigService.h"
#include "services/EtapaService.h"
#include "services/PagamentoService.h"
#include "services/PedidoDraftService.h"
#include "services/PedidoService.h"
#include "services/PermissaoService.h"
#include "services/PictureService.h"
#include "services/ProdutoService.h"
#include "services/TabelaPrecoService.h"
#include "services/UsuarioService.h"
#include "session/AuthService.h"
#include "session/AuthStore.h"
#include "session/PermissionSync.h"
#include "session/SessionRenewal.h"
#include "ui/AccessibleNames.h"
#include "ui/DialogBackdrop.h"
#include "ui/PageIcons.h"
#include "ui/PlainTextLabels.h"
#include "ui/Theme.h"
#include "ui/ThemeStore.h"

#include <QTimer>
#include <functional>

class HttpTransport;
class KeyValueStore;
class QApplication;

// Every service of the interface, made once and handed to the screens: the
// request pipeline, the session, notifications, theme and the page registry.
class ClientServices
{
public:
    struct Settings
    {
        QString baseUrl;
        int sessionTimeoutMs = 10000;
        QString cepUrl;
        PermissionSyncTiming syncTiming;
        // Where each company's and user's writes wait for the server; empty
        // keeps them in memory.
        QString outboxDirectory;
        // Whether the counter keeps its copy of customers and prices for
        // when the server is away (read in the background while it answers).
        bool counterCopy = true;
    };

    // restartInterface brings the interface back to its start state; the
    // request pipeline calls it after a forced sign-out.
    ClientServices(KeyValueStore &localStorage, HttpTransport &transport, QApplication &application,
                   const Settings &settings, std::function<void()> restart);

    // Drops what the interface keeps in memory and reads the stored state
    // again, as at start; the window then draws the interface anew.
    void resetToStart();
    void restartInterface() { m_restartInterface(); }

private:
    void watchNetwork();
    // The signed-in user's outbox is the open one.
    void followOutbox();
    // Brings the counter's copy up to date; quietly when it cannot.
    QCoro::Task<> refreshCopy();

    std::function<void()> m_restartInterface;
    bool m_watchingNetwork = false;
    QString m_outboxDirectory;
    QString m_outboxOwner;
    bool m_keepCopy;
    QTimer m_copyRefresh;

public:
    // What survives a restart on this machine: the session, theme, notifications, drafts.
    KeyValueStore &localStore;
    ApiConfig config;
    AuthService authService;
    AuthStore auth;
    SessionRenewal renewal;
    HttpClient http;
    StorageService storage;
    Outbox outbox;
    // What orders need, kept on this machine for when the server is away.
    CounterCopy counterCopy;
    RequestCache cache;
    ServerReach reach;
    NotificationStore notifications;
    ThemeStore themeStore;
    Theme theme;
    PlainTextLabels plainLabels;
    AccessibleNames accessibleNames;
    DialogBackdrop dialogBackdrop;
    PermissionSync permissionSync;

    ClienteService clientes;
    ClienteCache clienteCache;
    ProdutoService produtos;
    TabelaPrecoService tabelasPreco;
    EmpresaConfigService empresaConfig;
    PagamentoService pagamentos;
    PedidoService pedidos;
    EtapaService etapas;
    PedidoDraftService pedidoDrafts;
    DashboardService dashboard;
    PictureService pictures;
    UsuarioService usuarios;
    PermissaoService permissoes;
    // The postal-code service is outside: it never gets the session's cookies.
    HttpTransport cepTransport;
    CepService cep;
    // The screens, built over the services above.
    PageRegistry pages;
    PageIcons icons;
};
