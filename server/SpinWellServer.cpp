/*
 * Assembles the server from its parts and drives their start-up. The constructor builds every part
 * at once inside a Parts object, bind() opens the listener, and open() prepares the upload
 * directory and the database before having each resource register its routes with the router.
 * run() and stop() hand over to the HTTP server. The parts are each handed the one Database and
 * Clock, several share the session manager, and the router and HTTP server are both built on one
 * route table.
 */
#include "SpinWellServer.h"

#include "auth/AccessPolicy.h"
#include "auth/LoginThrottle.h"
#include "auth/PasswordHashPool.h"
#include "http/HttpServer.h"
#include "http/RouteTable.h"
#include "http/Router.h"
#include "platform/Database.h"
#include "resources/AuthRoutes.h"
#include "resources/CepRoutes.h"
#include "resources/ClientesRoutes.h"
#include "resources/CustomerCreditRoutes.h"
#include "resources/DashboardRoutes.h"
#include "resources/EmpresaConfigRoutes.h"
#include "resources/PagamentosRoutes.h"
#include "resources/PedidoChangesRoutes.h"
#include "resources/PedidoDraftsRoutes.h"
#include "resources/PedidosProdutosRoutes.h"
#include "resources/PedidosRoutes.h"
#include "resources/PermissoesRoutes.h"
#include "resources/ProdutosRoutes.h"
#include "resources/StorageRoutes.h"
#include "resources/TabelacoesRoutes.h"
#include "resources/UsuariosRoutes.h"

#include <QDir>

struct SpinWellServer::Parts
{
    // Members are built in their declaration order below, not the order of this list, so database,
    // hasher and sessions exist before the route parts that are given them; cep has no entry here
    // and is default-built.
    Parts(const ServerConfig &config, const Clock &clock)
        : database(config.databasePath)
        , hasher(config.passwordStrength)
        , sessions(database, clock, config.lifetimes)
        , throttle(database, clock, config.signIns)
        , policy(database)
        , http(routes, config.limits, config.trustedProxies)
        , router(routes, database, sessions)
        , auth(database, hasher, sessions, throttle, hashing, config.secureCookies)
        , clientes(database, clock)
        , credit(database, clock)
        , produtos(database)
        , tabelacoes(database)
        , usuarios(database, hasher, sessions)
        , permissoes(database, policy)
        , empresa(database)
        , storage(database, config.filesDirectory, config.publicUrl)
        , pedidos(database, clock)
        , pedidoChanges(database, clock, policy)
        , stages(database, clock)
        , pagamentos(database, clock, config.pixApprovalSeconds)
        , drafts(database, clock)
        , dashboard(database, clock)
        , hashing(config.signIns.hashThreads, config.signIns.hashWaiting)
    {
    }

    // Declared first, so it is destroyed after every part that was handed it.
    Database database;
    PasswordHasher hasher;
    SessionManager sessions;
    LoginThrottle throttle;
    AccessPolicy policy;
    // Declared before both http and router, which are each built from it.
    RouteTable routes;
    HttpServer http;
    Router router;
    AuthRoutes auth;
    ClientesRoutes clientes;
    CustomerCreditRoutes credit;
    ProdutosRoutes produtos;
    TabelacoesRoutes tabelacoes;
    UsuariosRoutes usuarios;
    PermissoesRoutes permissoes;
    EmpresaConfigRoutes empresa;
    StorageRoutes storage;
    CepRoutes cep;
    PedidosRoutes pedidos;
    PedidoChangesRoutes pedidoChanges;
    PedidosProdutosRoutes stages;
    PagamentosRoutes pagamentos;
    PedidoDraftsRoutes drafts;
    DashboardRoutes dashboard;
    // Last, so that it ends first: its work still running uses the parts
    // above, and answers through connections the HTTP server keeps.
    PasswordHashPool hashing;
};

// m_config is declared before m_parts, so Parts is built from the moved-in settings held here, not
// from the argument.
SpinWellServer::SpinWellServer(ServerConfig config, const Clock &clock)
    : m_config(std::move(config))
    , m_clock(clock)
    , m_parts(std::make_unique<Parts>(m_config, m_clock))
{
}

// Defined here rather than in the header because destroying the unique_ptr needs Parts to be a
// complete type.
SpinWellServer::~SpinWellServer() = default;

// m_port changes only on success, so port() gives 0 until bind() succeeds.
bool SpinWellServer::bind(QString *error)
{
    if (!m_parts->http.bind(m_config.host.toStdString(), m_config.port, error))
        return false;
    m_port = m_parts->http.port();
    return true;
}

bool SpinWellServer::open(QString *error)
{
    // An empty upload directory skips creation; mkpath also succeeds when the directory already
    // exists.
    if (!m_config.filesDirectory.isEmpty() && !QDir().mkpath(m_config.filesDirectory)) {
        *error = QStringLiteral("cannot create the upload directory %1").arg(m_config.filesDirectory);
        return false;
    }
    // On a database failure no routes are registered, so open() returns before touching the
    // router.
    if (!m_parts->database.open(error))
        return false;

    Router &router = m_parts->router;
    m_parts->auth.registerRoutes(router);
    m_parts->clientes.registerRoutes(router);
    m_parts->credit.registerRoutes(router);
    m_parts->produtos.registerRoutes(router);
    m_parts->tabelacoes.registerRoutes(router);
    m_parts->usuarios.registerRoutes(router);
    m_parts->permissoes.registerRoutes(router);
    m_parts->empresa.registerRoutes(router);
    m_parts->storage.registerRoutes(router);
    m_parts->cep.registerRoutes(router);
    m_parts->pedidos.registerRoutes(router);
    m_parts->pedidoChanges.registerRoutes(router);
    m_parts->stages.registerRoutes(router);
    m_parts->pagamentos.registerRoutes(router);
    m_parts->drafts.registerRoutes(router);
    m_parts->dashboard.registerRoutes(router);
    return true;
}

int SpinWellServer::port() const
{
    return m_port;
}

void SpinWellServer::run()
{
    m_parts->http.run();
}

void SpinWellServer::stop()
{
    m_parts->http.stop();
}

bool SpinWellServer::isRunning() const
{
    return m_parts->http.isRunning();
}

Database &SpinWellServer::database()
{
    return m_parts->database;
}

const PasswordHasher &SpinWellServer::passwordHasher() const
{
    return m_parts->hasher;
}

PasswordHashPool &SpinWellServer::passwordHashPool()
{
    return m_parts->hashing;
}
