#include "SpinWellServer.h"

#include "auth/AccessPolicy.h"
#include "auth/LoginThrottle.h"
#include "http/ApiReply.h"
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
#include <chrono>
#include <httplib.h>
#include <thread>

namespace {
// Room for a 5 MB picture and its multipart framing; JSON bodies have a
// tighter limit of their own.
constexpr size_t kMaxPayloadBytes = 6 * 1024 * 1024;
} // namespace

struct SpinWellServer::Parts
{
    Parts(const ServerConfig &config, const Clock &clock)
        : database(config.databasePath)
        , hasher(config.passwordStrength)
        , sessions(database, clock, config.lifetimes)
        , throttle(clock)
        , policy(database)
        , router(http, sessions, policy)
        , auth(database, hasher, sessions, throttle, config.secureCookies)
        , clientes(database)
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
    {
    }

    Database database;
    PasswordHasher hasher;
    SessionManager sessions;
    LoginThrottle throttle;
    AccessPolicy policy;
    httplib::Server http;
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
};

SpinWellServer::SpinWellServer(ServerConfig config, const Clock &clock)
    : m_config(std::move(config))
    , m_clock(clock)
{
}

SpinWellServer::~SpinWellServer() = default;

bool SpinWellServer::open(QString *error)
{
    if (!m_config.filesDirectory.isEmpty() && !QDir().mkpath(m_config.filesDirectory)) {
        *error = QStringLiteral("cannot create the upload directory %1").arg(m_config.filesDirectory);
        return false;
    }
    m_parts = std::make_unique<Parts>(m_config, m_clock);
    if (!m_parts->database.open(error))
        return false;

    httplib::Server &http = m_parts->http;
    const int threads = std::max(2, m_config.threads);
    http.new_task_queue = [threads] {
        return new httplib::ThreadPool(static_cast<size_t>(threads));
    };
    http.set_payload_max_length(kMaxPayloadBytes);
    // HTTP/1.1 gives a request without Content-Length and without chunked
    // framing no body, but cpp-httplib reads such a POST, PUT or PATCH until
    // the connection closes and then refuses it. Stating the empty length
    // before the body is read lets it through; the request object is the
    // server's own, handed here as const only by the callback's signature.
    http.set_pre_routing_handler([](const httplib::Request &req, httplib::Response &) {
        if (!req.has_header("Content-Length") && !req.has_header("Transfer-Encoding"))
            const_cast<httplib::Request &>(req).set_header("Content-Length", "0");
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Errors that cpp-httplib answers itself (unknown path, body too large,
    // unreadable request) get the envelope too; answers that already carry a
    // body are left as they are.
    http.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request &, httplib::Response &res) {
            if (!res.body.empty())
                return httplib::Server::HandlerResponse::Unhandled;
            switch (res.status) {
            case 404:
                ApiReply::error(res, 404, QStringLiteral("Recurso não encontrado."));
                break;
            case 413:
                ApiReply::error(res, 413,
                                QStringLiteral("O corpo da requisição excede o tamanho máximo permitido."));
                break;
            case 400:
                ApiReply::error(res, 400, QStringLiteral("Requisição inválida."));
                break;
            default:
                ApiReply::error(res, res.status, QStringLiteral("Erro ao processar a requisição."));
            }
            return httplib::Server::HandlerResponse::Handled;
        }));
    http.set_exception_handler(
        [](const httplib::Request &req, httplib::Response &res, std::exception_ptr ep) {
            try {
                std::rethrow_exception(ep);
            } catch (const std::exception &e) {
                qWarning("unexpected failure on %s %s: %s", req.method.c_str(), req.path.c_str(), e.what());
            } catch (...) {
                qWarning("unexpected failure on %s %s", req.method.c_str(), req.path.c_str());
            }
            ApiReply::error(res, 500,
                            QStringLiteral("Erro interno do servidor. Tente novamente em alguns instantes."));
        });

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

bool SpinWellServer::bind(QString *error)
{
    httplib::Server &http = m_parts->http;
    const std::string host = m_config.host.toStdString();
    m_port = m_config.port == 0 ? http.bind_to_any_port(host)
                                : (http.bind_to_port(host, m_config.port) ? m_config.port : -1);
    if (m_port <= 0) {
        *error = QStringLiteral("cannot listen on %1:%2").arg(m_config.host).arg(m_config.port);
        return false;
    }
    return true;
}

int SpinWellServer::port() const
{
    return m_port;
}

void SpinWellServer::run()
{
    m_parts->http.listen_after_bind();
    m_finished = true;
}

void SpinWellServer::stop()
{
    // cpp-httplib ignores a stop that comes before the listener runs.
    while (!m_parts->http.is_running() && !m_finished)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    m_parts->http.stop();
}

bool SpinWellServer::isRunning() const
{
    return m_parts->http.is_running();
}

Database &SpinWellServer::database()
{
    return m_parts->database;
}

const PasswordHasher &SpinWellServer::passwordHasher() const
{
    return m_parts->hasher;
}
